#pragma once

#include <list>
#include <string>

#include "Framework/T_Singleton.h"

// The recently used projects, most recent first, at most five, kept in the setting "MRULIST" (one
// path per line). GUI thread.
class MRUList : public T_Singleton<MRUList>
{
public:
    static constexpr std::size_t kMaxEntries = 5;

    void Restore();
    bool Save();
    // Puts the path first, removing an equal entry and dropping the oldest beyond five.
    void Add(const std::wstring& path);
    void Delete(const std::wstring& path);
    const std::list<std::wstring>& GetEntries() const { return entries_; }
    void Close() {}

private:
    std::list<std::wstring> entries_;
};
