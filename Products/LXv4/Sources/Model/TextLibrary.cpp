/*
 * Fills a list with the paths of the built-in text animations and finds one by file name; a lookup
 * before Init has run finds nothing, and pointers handed out earlier should not be used after a
 * refill.
 */
#include "Model/TextLibrary.h"

#include "Framework/Dir.h"

#include <cwchar>
#include <memory>

TextLibrary::TextLibrary() : T_SimpleList<Path>(true, false) {}

TextLibrary::~TextLibrary()
{
    Empty();
}

bool TextLibrary::Init()
{
    // Refills: the source browser collects the texts again each time it is built.
    Empty();
    Dir folder(Path(L"res:texts"));
    folder.GetContent(L"*.swf");
    std::unique_ptr<I_Iterator<Path>> it(folder.GetIterator());
    for (; !it->IsDone(); it->Next())
        Insert(new Path(*it->CurrentItem()));
    return true;
}

Path* TextLibrary::FindByName(const wchar_t* name)
{
    // A null name matches nothing; wcscmp must not be given one.
    if (!name)
        return nullptr;
    std::unique_ptr<I_Iterator<Path>> it(GetIterator());
    for (; !it->IsDone(); it->Next())
        if (std::wcscmp(it->CurrentItem()->GetName(), name) == 0)
            return it->CurrentItem();
    return nullptr;
}
