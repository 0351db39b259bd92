/*
 * Keeps the list in memory and carries it to and from one settings string; Restore replaces the
 * entries held, and changes reach the setting only through Save.
 */
#include "UI/MRUList.h"

#include "Framework/SetupData.h"

void MRUList::Restore()
{
    entries_.clear();
    std::wstring text;
    if (!SetupData::Instance()->ReadString(L"MRULIST", text))
        return;
    std::size_t start = 0;
    while (start < text.size() && entries_.size() < kMaxEntries)
    {
        std::size_t end = text.find(L'\n', start);
        if (end == std::wstring::npos)
            end = text.size();
        // An empty line adds no entry: "a\n\nb" gives a and b.
        if (end > start)
            entries_.push_back(text.substr(start, end - start));
        start = end + 1;
    }
}

bool MRUList::Save()
{
    std::wstring text;
    for (const std::wstring& entry : entries_)
        text += entry + L"\n";
    return SetupData::Instance()->SaveString(L"MRULIST", text);
}

void MRUList::Add(const std::wstring& path)
{
    // A path with a line break cannot be stored one per line.
    if (path.empty() || path.find(L'\n') != std::wstring::npos)
        return;
    // Removing first keeps the path unique: adding b to a, b gives b, a.
    entries_.remove(path);
    entries_.push_front(path);
    while (entries_.size() > kMaxEntries)
        entries_.pop_back();
}

void MRUList::Delete(const std::wstring& path)
{
    entries_.remove(path);
}
