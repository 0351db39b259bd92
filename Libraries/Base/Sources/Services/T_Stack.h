#pragma once

#include "Framework/T_SimpleList.h"

// A T_SimpleList that can also take out its first or last element without deleting it.
template <class T> class T_Stack : public T_SimpleList<T>
{
public:
    explicit T_Stack(bool ownsElements = false, bool threadSafe = false)
        : T_SimpleList<T>(ownsElements, threadSafe)
    {
    }

    // Unlinks and returns the first element (first true) or the last one; null when empty.
    // Callers that pop from several threads serialise the pops themselves.
    T* Pop(bool first)
    {
        T_SimpleListIterator<T> it(*this, !first);
        it.Begin();
        T* element = it.CurrentItem();
        if (element)
            this->Unlink(*element);
        return element;
    }
};
