#pragma once

#include <cstdint>

namespace TQ
{

enum ETHM_CATEGORY : int32_t
{
    ETHM_CATEGORY_GENERAL = 1,
    ETHM_CATEGORY_VIRTUALSCREEN = 2,
    ETHM_CATEGORY_OUTPUTEDITOR = 3,
    ETHM_CATEGORY_SAMPLINGEDITOR = 4,
    ETHM_CATEGORY_SOURCE = 5,
    ETHM_CATEGORY_CANVAS = 6,
};

enum ETHM_GENERAL : uint16_t
{
    ETHM_GENERAL_OUTPUTUPDATE = 0,
    ETHM_GENERAL_OUTPUTGROUPDISPLAYSETTINGSUPDATE = 2,
    ETHM_GENERAL_GROUPPROPERTY = 3,
    ETHM_GENERAL_RUBBERBAND = 4,
    ETHM_GENERAL_SELECTIONBOX = 5,
    ETHM_GENERAL_EDITORSPACE = 6,
    ETHM_GENERAL_OUTPUTMOUSE = 7,
    ETHM_GENERAL_OPTIONS = 8,
    ETHM_GENERAL_OUTPUTGROUPUPDATE = 9,
};

// A model change on its way to the engine. Made on the heap by the glue, counted by hand (one
// thread); the last Release runs Destroy and deletes it.
class ThreadMessage
{
public:
    ThreadMessage(ETHM_CATEGORY category, unsigned int type, bool mergeable)
        : category(category), type(static_cast<uint16_t>(type)), mergeable(mergeable)
    {
    }
    ThreadMessage(const ThreadMessage&) = delete;
    ThreadMessage& operator=(const ThreadMessage&) = delete;
    virtual ~ThreadMessage() = default;
    // Frees what the payload owns.
    virtual void Destroy() {}
    virtual void Print() {}

    void AddRef() { ++refCount; }
    int Release()
    {
        const int left = --refCount;
        if (left == 0)
        {
            Destroy();
            delete this;
        }
        return left;
    }
    // Category in the high 16 bits, type in the low ones: the order merged messages go out in.
    uint32_t MergeKey() const { return (static_cast<uint32_t>(category) << 16) | type; }

    ETHM_CATEGORY category;
    uint16_t type;
    bool mergeable;
    int32_t refCount = 1;
};

// A receiver of messages of the categories it registered for.
class ThreadMessageDispatcher
{
public:
    virtual ~ThreadMessageDispatcher() = default;
    virtual void DispatchMessage(ThreadMessage* message) = 0;
};

} // namespace TQ
