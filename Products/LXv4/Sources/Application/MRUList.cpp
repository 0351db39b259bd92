/*
 * Keeps the recent project paths in a list and converts it to and from a single settings string.
 * Add works on the list in memory only; Save writes it and Restore replaces it with what is
 * stored. Join and Split must agree on the escape rule, or paths would come back changed.
 */
#include "Application/MRUList.h"

#include "Framework/SetupData.h"

namespace
{
constexpr wchar_t kSeparator = L'|';
constexpr wchar_t kEscape = L'\\';

bool special(wchar_t c)
{
    return c == kSeparator || c == kEscape || c == L'\n';
}
} // namespace

// The path C:\a|b is written as C:\\a\|b, and the separator between two paths stays bare.
std::wstring MRUList::Join(const std::vector<std::wstring>& paths)
{
    std::wstring text;
    for (std::size_t i = 0; i < paths.size(); ++i)
    {
        if (i > 0)
            text += kSeparator;
        for (wchar_t c : paths[i])
        {
            if (special(c))
                text += kEscape;
            text += c;
        }
    }
    return text;
}

std::vector<std::wstring> MRUList::Split(const std::wstring& text)
{
    std::vector<std::wstring> pieces;
    std::wstring piece;
    for (std::size_t i = 0; i < text.size(); ++i)
    {
        const wchar_t c = text[i];
        // An escape counts only before a special character. In C:\x, or at the very end of the
        // text, the backslash is kept as part of the path.
        if (c == kEscape && i + 1 < text.size() && special(text[i + 1]))
            piece += text[++i];
        else if (c == kSeparator || c == L'\n')
        {
            if (!piece.empty())
                pieces.push_back(piece);
            piece.clear();
        }
        else
            piece += c;
    }
    if (!piece.empty())
        pieces.push_back(piece);
    return pieces;
}

void MRUList::Add(const wchar_t* path)
{
    if (!path || !*path)
        return;
    // Removing the path first means that opening a known project moves it to the newest place and
    // does not push out another entry.
    Delete(path);
    Insert(new std::wstring(path));
    if (GetCount() > kMaxEntries)
        delete Pop(true);
}

void MRUList::Delete(const wchar_t* path)
{
    if (!path)
        return;
    T_SimpleListIterator<std::wstring> it(*this);
    for (it.Begin(); !it.IsDone(); it.Next())
        if (*it.CurrentItem() == path)
            Remove(*it.CurrentItem());
}

// The iterator is already at its first item when returned, so the caller need not call Begin.
I_Iterator<std::wstring>* MRUList::GetIterator(bool backward)
{
    auto* it = new T_SimpleListIterator<std::wstring>(*this, backward);
    it->Begin();
    return it;
}

std::vector<std::wstring> MRUList::GetEntries()
{
    std::vector<std::wstring> entries;
    T_SimpleListIterator<std::wstring> it(*this, true);
    for (it.Begin(); !it.IsDone(); it.Next())
        entries.push_back(*it.CurrentItem());
    return entries;
}

void MRUList::Restore()
{
    // The list is read afresh: restoring twice in a run (first start, then the main window) must
    // not list every project twice.
    Empty();
    std::wstring text;
    // A failed read is treated as an empty setting, which leaves the list empty.
    if (!SetupData::Instance()->ReadString(L"MRULIST", text))
        text.clear();
    for (const std::wstring& piece : Split(text))
        Insert(new std::wstring(piece));
    // A longer list (made by hand) keeps its newest five, as the menu has room for five.
    while (GetCount() > kMaxEntries)
        delete Pop(true);
}

bool MRUList::Save()
{
    // Stored oldest first, as every earlier version stored and reads it.
    std::vector<std::wstring> newestFive = GetEntries();
    // The entries are newest first here, so the cut drops the oldest; the reverse iterators then
    // restore the stored order.
    if (newestFive.size() > static_cast<std::size_t>(kMaxEntries))
        newestFive.resize(kMaxEntries);
    return SetupData::Instance()->SaveString(
        L"MRULIST", Join(std::vector<std::wstring>(newestFive.rbegin(), newestFive.rend())));
}
