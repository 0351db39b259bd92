/*
 * Exercises the self-registering singletons, the slot for an installed service and the pointer
 * list. The helper classes append to a shared name log or raise static counters in their
 * destructors, so the tests can see when and in which order objects are freed. The registry is
 * shared by the process, so the singleton tests empty it before they start, and those that compare
 * names clear the log after that emptying. The list tests build their own lists and read them back
 * through iterators.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "Framework/SingletonRegistry.h"
#include "Framework/T_Installable.h"
#include "Framework/T_SimpleList.h"
#include "Framework/T_Singleton.h"

namespace
{
// Function-local static, so the log is built at the first call, whichever destructor or test makes
// it.
std::vector<std::string>& destroyed()
{
    static std::vector<std::string> names;
    return names;
}

class First : public T_Singleton<First>
{
public:
    ~First() override { destroyed().push_back("First"); }
    // First::Shutdown() is expected to reach this; the flag shows it while the object is still
    // alive.
    void Close() { closed = true; }
    bool closed = false;
};
class Second : public T_Singleton<Second>
{
public:
    ~Second() override { destroyed().push_back("Second"); }
};
class Third : public T_Singleton<Third>
{
public:
    ~Third() override { destroyed().push_back("Third"); }
};

// Read at every construction of Fragile, so it has to be false again before a test asks for an
// instance that works.
bool throwOnConstruction = false;
class Fragile : public T_Singleton<Fragile>
{
public:
    Fragile()
    {
        if (throwOnConstruction)
            throw std::runtime_error("no");
    }
};

struct Item
{
    explicit Item(int v) : value(v) {}
    // Virtual, because a Logged deleted through an Item pointer must run its own destructor as
    // well.
    virtual ~Item() { ++deletions; }
    int value;
    static inline int deletions = 0;
};

struct Service
{
    virtual ~Service() { ++gone; }
    static inline int gone = 0;
};

std::vector<int> walk(T_SimpleList<Item>& list)
{
    std::vector<int> out;
    // The iterator comes from the heap and belongs to the caller, hence the delete after the loop.
    I_Iterator<Item>* it = list.GetIterator();
    for (; !it->IsDone(); it->Next())
        out.push_back(it->CurrentItem()->value);
    delete it;
    return out;
}
} // namespace

TEST(SingletonRegistryTest, EmptyingBackwardsFreesMostRecentFirstAndClearsInstances)
{
    SingletonRegistry::Instance().Empty(true);
    destroyed().clear();
    First* first = First::Instance();
    Second::Instance();
    Third::Instance();
    // A repeated Instance() returns the same object and adds no entry: four calls so far, but a
    // count of 3.
    EXPECT_EQ(First::Instance(), first);
    EXPECT_EQ(SingletonRegistry::Instance().GetCount(), 3);

    SingletonRegistry::Instance().Empty(true);
    EXPECT_EQ(destroyed(), (std::vector<std::string>{"Third", "Second", "First"}));
    EXPECT_FALSE(First::Exists());
    EXPECT_FALSE(Third::Exists());
    EXPECT_EQ(SingletonRegistry::Instance().GetCount(), 0);
}

TEST(SingletonRegistryTest, ResetFreesNowAndNextInstanceRegistersAgainAtTheTail)
{
    SingletonRegistry::Instance().Empty(true);
    destroyed().clear();
    First::Instance();
    Second::Instance();
    First::Reset();
    EXPECT_EQ(destroyed(), (std::vector<std::string>{"First"}));
    EXPECT_FALSE(First::Exists());
    // First now stands behind Second, so emptying from the tail frees First before Second.
    First::Instance();
    destroyed().clear();
    SingletonRegistry::Instance().Empty(true);
    EXPECT_EQ(destroyed(), (std::vector<std::string>{"First", "Second"}));
}

TEST(SingletonRegistryTest, ShutdownClosesButKeepsTheInstance)
{
    SingletonRegistry::Instance().Empty(true);
    First* first = First::Instance();
    First::Shutdown();
    EXPECT_TRUE(first->closed);
    EXPECT_EQ(First::Instance(), first);
    EXPECT_EQ(SingletonRegistry::Instance().GetCount(), 1);
    SingletonRegistry::Instance().Empty(true);
}

TEST(SingletonRegistryTest, ConstructorThatThrowsLeavesNoInstanceAndNoRegistration)
{
    SingletonRegistry::Instance().Empty(true);
    throwOnConstruction = true;
    // The exception must leave neither an instance nor an entry behind, so that the later call
    // constructs afresh.
    EXPECT_THROW(Fragile::Instance(), std::runtime_error);
    EXPECT_FALSE(Fragile::Exists());
    EXPECT_EQ(SingletonRegistry::Instance().GetCount(), 0);
    throwOnConstruction = false;
    EXPECT_NE(Fragile::Instance(), nullptr);
    SingletonRegistry::Instance().Empty(true);
}

TEST(InstallableTest, ReplacingTheInstalledObjectFreesTheOldOne)
{
    EXPECT_EQ(T_Installable<Service>::Instance(), nullptr);
    T_Installable<Service>::Install(new Service);
    Service* installed = T_Installable<Service>::Instance();
    EXPECT_NE(installed, nullptr);
    T_Installable<Service>::Install(new Service);
    // The counter starts at 0 and only this test creates a Service: replacing frees the first one,
    // uninstalling the second.
    EXPECT_EQ(Service::gone, 1);
    T_Installable<Service>::Uninstall();
    EXPECT_EQ(Service::gone, 2);
    EXPECT_EQ(T_Installable<Service>::Instance(), nullptr);
}

TEST(SimpleListTest, IteratorToleratesRemovalOfTheCurrentElement)
{
    for (bool threadSafe : {false, true})
    {
        // With true as first argument the list owns its items and Remove deletes them; the lists
        // of stack objects below pass false.
        T_SimpleList<Item> list(true, threadSafe);
        for (int i = 1; i <= 4; ++i)
            list.Insert(new Item(i));
        Item::deletions = 0;
        I_Iterator<Item>* it = list.GetIterator();
        // Remove frees the very item the iterator stands on, so Next() must not depend on it.
        // Items 2 and 4 go, which covers one in the middle and the last one.
        for (; !it->IsDone(); it->Next())
            if (it->CurrentItem()->value % 2 == 0)
                list.Remove(*it->CurrentItem());
        delete it;
        EXPECT_EQ(Item::deletions, 2);
        EXPECT_EQ(walk(list), (std::vector<int>{1, 3}));
        EXPECT_EQ(list.GetCount(), 2);
    }
}

TEST(SimpleListTest, RemoveTakesOutOnlyTheFirstNodeOfThatObject)
{
    T_SimpleList<Item> list(false, false);
    Item a(1), b(2);
    list.Insert(a);
    list.Insert(&b);
    list.Insert(a);
    Item other(1);
    list.Remove(other); // equal value, different object: ignored
    EXPECT_EQ(list.GetCount(), 3);
    // The list holds a, b, a. Only the first a goes, which leaves b, a and reads as 2, 1.
    list.Remove(a);
    EXPECT_EQ(walk(list), (std::vector<int>{2, 1}));
    EXPECT_TRUE(list.Contains(a));
    EXPECT_FALSE(list.Contains(other));
}

TEST(SimpleListTest, ReverseIteratorAndEmptyOrder)
{
    // Declared before the list and so destroyed after it, since the Logged destructors write here
    // through a reference.
    std::vector<int> order;
    struct Logged : Item
    {
        Logged(int v, std::vector<int>& o) : Item(v), order(o) {}
        ~Logged() override { order.push_back(value); }
        std::vector<int>& order;
    };
    T_SimpleList<Item> list(true, false);
    for (int i = 1; i <= 3; ++i)
        list.Insert(new Logged(i, order));
    // The argument true makes this iterator run from tail to head.
    T_SimpleListIterator<Item> backwards(list, true);
    std::vector<int> seen;
    for (backwards.Begin(); !backwards.IsDone(); backwards.Next())
        seen.push_back(backwards.CurrentItem()->value);
    EXPECT_EQ(seen, (std::vector<int>{3, 2, 1}));
    list.Empty(true);
    EXPECT_EQ(order, (std::vector<int>{3, 2, 1}));
    EXPECT_EQ(list.GetCount(), 0);
}
