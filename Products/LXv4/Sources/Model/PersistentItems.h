#pragma once

#include "Framework/T_SimpleList.h"

#include <tinyxml.h>

#include <memory>

// A list of persistent items stores each item as one child element of its own, in list order.
namespace PersistentItems
{
// Appends the element of every item to element.
template <class T> void Save(const T_SimpleList<T>& list, TiXmlElement& element)
{
    std::unique_ptr<I_Iterator<T>> it(const_cast<T_SimpleList<T>&>(list).GetIterator());
    for (; !it->IsDone(); it->Next())
        it->CurrentItem()->Save(element);
}

// Restores an item made by make() from each child named name and inserts it; an item whose
// element cannot be read is dropped.
template <class T, class Make>
void Restore(T_SimpleList<T>& list, TiXmlElement& element, const char* name, Make make)
{
    for (TiXmlElement* child = element.FirstChildElement(name); child;
         child = child->NextSiblingElement(name))
    {
        std::unique_ptr<T> item = make();
        if (item->Restore(*child))
            list.Insert(item.release());
    }
}
} // namespace PersistentItems
