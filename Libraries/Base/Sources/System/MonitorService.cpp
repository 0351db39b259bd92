/*
 * Looks monitors up by walking the service's own list from the front, with a new iterator for each
 * lookup that the unique_ptr deletes.
 */
#include "System/MonitorService.h"

#include <memory>

void MonitorService::FillInWindowProps(DisplayProperties*, wxWindow&) {}

// A null name matches nothing and so gives the last monitor too.
Monitor* MonitorService::GetByName(const wchar_t* name)
{
    Monitor* last = nullptr;
    std::unique_ptr<I_Iterator<Monitor>> it(GetIterator());
    for (; !it->IsDone(); it->Next())
    {
        last = it->CurrentItem();
        if (name && last->GetName() == name)
            return last;
    }
    return last;
}

Monitor* MonitorService::GetAt(int x, int y)
{
    std::unique_ptr<I_Iterator<Monitor>> it(GetIterator());
    for (; !it->IsDone(); it->Next())
        if (it->CurrentItem()->GetInfo().Contains(x, y))
            return it->CurrentItem();
    return nullptr;
}

// Counts from 0 in list order; a negative index or one past the end gives null.
Monitor* MonitorService::GetMonitor(int index)
{
    std::unique_ptr<I_Iterator<Monitor>> it(GetIterator());
    for (int i = 0; !it->IsDone(); it->Next(), ++i)
        if (i == index)
            return it->CurrentItem();
    return nullptr;
}
