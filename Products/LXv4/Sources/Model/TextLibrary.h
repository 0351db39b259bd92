#pragma once

#include "Framework/Path.h"
#include "Framework/T_SimpleList.h"
#include "Framework/T_Singleton.h"

// The built-in Flash text animations: the ".swf" files of "res:texts", in listing order.
// UI thread only.
class TextLibrary : public T_Singleton<TextLibrary>, public T_SimpleList<Path>
{
public:
    TextLibrary();
    ~TextLibrary() override;

    // Refills the list with the folder's ".swf" files; always true.
    bool Init();
    // The first file whose name (the last path component, extension included) equals name
    // exactly: file systems here tell letter cases apart.
    Path* FindByName(const wchar_t* name);
    void Close() {}
};
