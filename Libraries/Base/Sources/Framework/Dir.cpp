/*
 * Refills the list from the resource archives for a resource folder, and from the file system
 * otherwise.
 */
#include "Framework/Dir.h"

#include "Framework/T_Installable.h"
#include "Framework/ZelResourcesService.h"
#include "System/SysFileSystem.h"

int Dir::GetContent(const wchar_t* filter)
{
    // Emptied before the checks, so each early return leaves an empty list and not the previous
    // content.
    Empty();
    if (!folder_.IsDirectory())
        return 0;
    int added = 0;
    if (folder_.IsResource())
    {
        ZelResourcesService* resources = T_Installable<ZelResourcesService>::Instance();
        if (resources == nullptr)
            return 0;
        for (const Path& p : resources->GetDirContent(folder_, filter != nullptr ? filter : L""))
        {
            Insert(new Path(p));
            ++added;
        }
        return added;
    }
    SysFileSystem* fs = T_Installable<SysFileSystem>::Instance();
    if (fs == nullptr)
        return 0;
    T_SimpleListIterator<Path>* it = fs->GetDirContent(folder_.GetPath(), filter);
    if (it == nullptr)
        return 0;
    for (; !it->IsDone(); it->Next())
    {
        // A new Path is made from the text, so the list does not depend on the iterator deleted
        // below.
        Insert(new Path(it->CurrentItem()->GetText().c_str(), false));
        ++added;
    }
    delete it;
    return added;
}
