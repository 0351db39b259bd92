#pragma once

#include "Framework/Path.h"
#include "Framework/T_SimpleList.h"

// The content of one folder, from the file system or from the resource archives; owns its paths.
class Dir : public T_SimpleList<Path>
{
public:
    explicit Dir(const Path& folder) : T_SimpleList<Path>(true, false), folder_(folder) {}

    const Path& GetPath() const { return folder_; }
    // Replaces the list with the entries matching the wildcard filter; returns their number.
    int GetContent(const wchar_t* filter);

private:
    Path folder_;
};
