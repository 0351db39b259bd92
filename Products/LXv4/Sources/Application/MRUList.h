#pragma once

#include <string>
#include <vector>

#include "Framework/T_Singleton.h"
#include "Services/T_Stack.h"

// The recently opened or saved projects, oldest at the head and newest at the tail, the newest five
// kept, in the setting "MRULIST": the paths joined with "|", oldest first. A path may
// hold any character: "|", "\" and line breaks inside a path are written after a "\", so that no
// path is ever split (a "\" before any other character reads as itself, so older lists read
// unchanged; a line break that is not escaped also separates, as lists written one per line did).
// GUI thread.
class MRUList : public T_Singleton<MRUList>, public T_Stack<std::wstring>
{
public:
    static constexpr int kMaxEntries = 5;

    MRUList() : T_Stack<std::wstring>(true) {}

    // Every equal entry (exact comparison) goes, the path is appended, and the oldest entry goes
    // when the list then holds more than five.
    void Add(const wchar_t* path);
    void Add(const std::wstring& path) { Add(path.c_str()); }
    void Delete(const wchar_t* path);
    void Delete(const std::wstring& path) { Delete(path.c_str()); }
    // From the head (oldest first) or, with backward, from the tail; the caller destroys it.
    I_Iterator<std::wstring>* GetIterator(bool backward);
    using T_SimpleList<std::wstring>::GetIterator;
    // The entries newest first, as the File menu lists them.
    std::vector<std::wstring> GetEntries();

    // Replaces the entries with the non-empty stored pieces in order; of more than five, the
    // newest five (the last pieces) are kept.
    void Restore();
    // Writes the newest five entries, oldest first.
    bool Save();
    void Close() {}

    // The stored text of entries, and the entries of a stored text.
    static std::wstring Join(const std::vector<std::wstring>& paths);
    static std::vector<std::wstring> Split(const std::wstring& text);
};
