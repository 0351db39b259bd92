#pragma once

#include <atomic>
#include <cstdint>
#include <vector>

// The newest frames of a capture device, in three slots of 32-bit BGRA pixels. The capture thread
// writes slot (count mod 3); the reading thread takes the newest complete frame and holds its slot
// until it takes a newer one or lets go, so the pixels it was lent stay whole while it uploads
// them. A slot held by the reader is never refilled: the writer drops that frame instead.
// One writer thread and one reader thread at a time; the indexes are atomic and each slot has its
// own hold, so neither side takes a lock the other waits on for long.
class CaptureRing
{
public:
    struct Frame
    {
        unsigned char* pixels = nullptr; // borrowed from the held slot
        int width = 0;
        int height = 0;
        int rowBytes = 0;
    };

    static constexpr int kSlots = 3;

    // Writer: copies one BGRA picture in; false when the slot to fill is held (the frame is dropped).
    bool Write(const unsigned char* pixels, int width, int height, int rowBytes);
    // Reader: the newest frame. A newer one than the last taken moves the hold to its slot;
    // otherwise the held slot is described again and nothing is held anew. False without any frame.
    bool TakeLatest(Frame& frame);
    // Reader: lets go of the held slot (stop, close).
    void Release();
    // Forgets every frame (a new session); the reader must not hold a slot.
    void Reset();

    int Written() const { return written_.load(std::memory_order_acquire); }
    int Dropped() const { return dropped_.load(std::memory_order_relaxed); }
    // Holds taken since the last Reset (the reader's count of slot locks).
    int Holds() const { return holds_; }
    // The size of the first frame since the last Reset; 0 x 0 before it.
    int FirstWidth() const { return firstWidth_.load(std::memory_order_acquire); }
    int FirstHeight() const { return firstHeight_.load(std::memory_order_acquire); }

private:
    enum SlotState : int
    {
        Free = 0,
        Writing = 1,
        Held = 2
    };
    struct Slot
    {
        std::atomic<int> state{Free};
        std::vector<unsigned char> pixels;
        int width = 0;
        int height = 0;
        int rowBytes = 0;
        int count = -1; // the frame count it holds
    };

    bool hold(Slot& slot);

    Slot slots_[kSlots];
    std::atomic<int> written_{0};
    std::atomic<int> dropped_{0};
    std::atomic<int> firstWidth_{0};
    std::atomic<int> firstHeight_{0};
    int read_ = -1;     // reader: count of the frame last taken
    int heldSlot_ = -1; // reader: the slot it holds, -1 for none
    int holds_ = 0;     // reader
};
