#pragma once

#include "Framework/ObservableBase.h"
#include "Framework/T_SimpleList.h"

// What an observable list tells its observers, before the change happens.
template <class T> class TSimpleListObsData : public ObservableData
{
public:
    enum Kind
    {
        Inserting = 0,
        Removing = 1,
        Changed = 3 // sent by owners that change an item in place
    };
    TSimpleListObsData(int kind, T* item) : kind_(kind), item_(item) {}
    int GetKind() const { return kind_; }
    T* GetItem() const { return item_; }

private:
    int kind_;
    T* item_;
};

// A T_SimpleList that notifies its observers before every insertion and removal.
template <class T>
class T_ObservableSimpleList : public T_SimpleList<T>, public ObservableBase<ObserverSmallVector>
{
public:
    explicit T_ObservableSimpleList(bool ownsElements = true, bool threadSafe = false)
        : T_SimpleList<T>(ownsElements, threadSafe)
    {
    }
    ~T_ObservableSimpleList() override { Empty(false); }

    void Insert(T& element) override
    {
        notify(TSimpleListObsData<T>::Inserting, &element);
        T_SimpleList<T>::Insert(element);
    }
    void Insert(T* element) override { Insert(*element); }

    void Remove(T& element) override
    {
        if (!T_SimpleList<T>::Contains(element))
            return;
        notify(TSimpleListObsData<T>::Removing, &element);
        T_SimpleList<T>::Remove(element);
    }

    void Empty() override { Empty(false); }
    // Removes the first item repeatedly, announcing each removal before it happens.
    void Empty(bool) override
    {
        for (;;)
        {
            I_Iterator<T>* it = T_SimpleList<T>::GetIterator();
            T* first = it->IsDone() ? nullptr : it->CurrentItem();
            delete it;
            if (!first)
                break;
            Remove(*first);
        }
    }

    // Lets an owner announce an in-place change of one item.
    void NotifyItemChanged(T& element) { notify(TSimpleListObsData<T>::Changed, &element); }

private:
    void notify(int kind, T* item)
    {
        TSimpleListObsData<T> data(kind, item);
        SetChanged();
        NotifyObservers(&data);
    }
};
