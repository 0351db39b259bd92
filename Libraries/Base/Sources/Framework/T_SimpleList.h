#pragma once

#include <mutex>

template <class T> class T_SimpleListIterator;

template <class T> class I_Iterator
{
public:
    virtual ~I_Iterator() = default;
    virtual void Begin() = 0;
    virtual void Next() = 0;
    virtual bool IsDone() = 0;
    virtual T* CurrentItem() = 0;
};

template <class T> class I_List
{
public:
    virtual ~I_List() = default;
    virtual void Insert(T& element) = 0;
    virtual void Insert(T* element) = 0;
    virtual void Remove(T& element) = 0;
    virtual I_Iterator<T>* GetIterator() = 0;
    virtual bool Contains(T& element) = 0;
    virtual void Empty() = 0;
    virtual void Empty(bool reverse) = 0;
};

// Doubly linked list of element pointers. Optionally owns its elements (removing deletes them) and
// optionally guards every operation with its own mutex; walks between iterator calls are not guarded.
template <class T> class T_SimpleList : public I_List<T>
{
public:
    struct Node
    {
        T* element;
        Node* previous;
        Node* next;
    };

    explicit T_SimpleList(bool ownsElements = false, bool threadSafe = false)
        : ownsElements_(ownsElements), threadSafe_(threadSafe), mutex_(threadSafe ? new std::mutex : nullptr),
          deleter_([](T* element) { delete element; })
    {
    }
    ~T_SimpleList() override
    {
        Empty(false);
        delete mutex_;
    }
    T_SimpleList(const T_SimpleList&) = delete;
    T_SimpleList& operator=(const T_SimpleList&) = delete;

    void Insert(T& element) override
    {
        Lock lock(mutex_);
        Node* node = new Node{&element, last_, nullptr};
        if (last_)
            last_->next = node;
        else
            first_ = node;
        last_ = node;
        ++count_;
    }
    void Insert(T* element) override { Insert(*element); }

    void Remove(T& element) override
    {
        T* removed = nullptr;
        {
            Lock lock(mutex_);
            removed = unlinkFirst(&element);
        }
        if (removed && ownsElements_)
            deleter_(removed);
    }

    I_Iterator<T>* GetIterator() override;

    bool Contains(T& element) override
    {
        Lock lock(mutex_);
        for (Node* n = first_; n; n = n->next)
            if (n->element == &element)
                return true;
        return false;
    }

    void Empty() override { Empty(false); }

    // Elements are deleted one by one after their node is unlinked, so a destructor that looks at
    // the list (a singleton taking itself out) sees a consistent list.
    void Empty(bool reverse) override
    {
        for (;;)
        {
            T* element = nullptr;
            {
                Lock lock(mutex_);
                Node* node = reverse ? last_ : first_;
                if (!node)
                    break;
                element = node->element;
                unlinkNode(node);
            }
            if (ownsElements_)
                deleter_(element);
        }
        Lock lock(mutex_);
        count_ = 0;
    }

    // Takes the first node holding this object out without deleting the object.
    bool Unlink(T& element)
    {
        Lock lock(mutex_);
        return unlinkFirst(&element) != nullptr;
    }

    int GetCount() const { return count_; }
    bool OwnsElements() const { return ownsElements_; }
    bool IsThreadSafe() const { return threadSafe_; }

private:
    friend class T_SimpleListIterator<T>;

    struct Lock
    {
        explicit Lock(std::mutex* m) : m_(m)
        {
            if (m_)
                m_->lock();
        }
        ~Lock()
        {
            if (m_)
                m_->unlock();
        }
        std::mutex* m_;
    };

    T* unlinkFirst(T* element)
    {
        for (Node* n = first_; n; n = n->next)
            if (n->element == element)
            {
                unlinkNode(n);
                return element;
            }
        return nullptr;
    }
    void unlinkNode(Node* n)
    {
        if (n->previous)
            n->previous->next = n->next;
        else
            first_ = n->next;
        if (n->next)
            n->next->previous = n->previous;
        else
            last_ = n->previous;
        delete n;
        --count_;
    }

    Node* first_ = nullptr;
    Node* last_ = nullptr;
    bool ownsElements_;
    int count_ = 0;
    bool threadSafe_;
    std::mutex* mutex_;
    // Made where the list is built, so the element type need only be complete there.
    void (*deleter_)(T*);
};

// Remembers the next node before the caller acts on the current one, so the current element may
// be removed during the walk.
template <class T> class T_SimpleListIterator : public I_Iterator<T>
{
public:
    explicit T_SimpleListIterator(T_SimpleList<T>& list, bool reverse = false)
        : list_(list), reverse_(reverse)
    {
    }

    void Begin() override
    {
        typename T_SimpleList<T>::Lock lock(list_.mutex_);
        current_ = reverse_ ? list_.last_ : list_.first_;
        next_ = current_ ? step(current_) : nullptr;
    }
    void Next() override
    {
        typename T_SimpleList<T>::Lock lock(list_.mutex_);
        current_ = next_;
        next_ = current_ ? step(current_) : nullptr;
    }
    bool IsDone() override { return current_ == nullptr; }
    T* CurrentItem() override { return current_ ? current_->element : nullptr; }

private:
    typename T_SimpleList<T>::Node* step(typename T_SimpleList<T>::Node* n) const
    {
        return reverse_ ? n->previous : n->next;
    }

    T_SimpleList<T>& list_;
    typename T_SimpleList<T>::Node* current_ = nullptr;
    typename T_SimpleList<T>::Node* next_ = nullptr;
    bool reverse_;
};

template <class T> I_Iterator<T>* T_SimpleList<T>::GetIterator()
{
    auto* it = new T_SimpleListIterator<T>(*this);
    it->Begin();
    return it;
}
