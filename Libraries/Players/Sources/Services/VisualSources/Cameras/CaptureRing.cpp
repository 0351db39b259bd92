/*
 * Passes frames from a capture thread to a reader through slots claimed by an atomic state. Write
 * fills the slot of the current frame count and then publishes the count; TakeLatest reads the
 * count, moves its hold to that slot and lends the pixels.
 */
#include "Services/VisualSources/Cameras/CaptureRing.h"

#include <cstring>
#include <thread>

bool CaptureRing::Write(const unsigned char* pixels, int width, int height, int rowBytes)
{
    if (!pixels || width <= 0 || height <= 0 || rowBytes < width * 4)
        return false;
    const int count = written_.load(std::memory_order_relaxed);
    Slot& slot = slots_[count % kSlots];
    int expected = Free;
    // A held slot leaves written_ as it is, so the next frame tries the same slot: while the
    // reader holds frame 3 in slot 0, frames 4 and 5 go in and later ones are dropped until it
    // lets go.
    if (!slot.state.compare_exchange_strong(expected, Writing, std::memory_order_acquire))
    {
        dropped_.fetch_add(1, std::memory_order_relaxed);
        return false;
    }
    // Row padding is dropped, so a slot's rows are width * 4 bytes long.
    const int packed = width * 4;
    slot.pixels.resize(static_cast<std::size_t>(packed) * static_cast<std::size_t>(height));
    for (int y = 0; y < height; ++y)
        std::memcpy(slot.pixels.data() + static_cast<std::size_t>(y) * packed,
                    pixels + static_cast<std::size_t>(y) * rowBytes, packed);
    slot.width = width;
    slot.height = height;
    slot.rowBytes = packed;
    slot.count = count;
    if (count == 0 || firstWidth_.load(std::memory_order_relaxed) == 0)
    {
        firstWidth_.store(width, std::memory_order_release);
        firstHeight_.store(height, std::memory_order_release);
    }
    // The slot is freed before the count is published, so a reader that sees the new count does
    // not wait on this write.
    slot.state.store(Free, std::memory_order_release);
    written_.store(count + 1, std::memory_order_release);
    return true;
}

bool CaptureRing::hold(Slot& slot)
{
    // The writer holds a slot only while it copies one picture in.
    for (;;)
    {
        int expected = Free;
        if (slot.state.compare_exchange_weak(expected, Held, std::memory_order_acquire))
            return true;
        std::this_thread::yield();
    }
}

bool CaptureRing::TakeLatest(Frame& frame)
{
    frame = Frame();
    const int written = written_.load(std::memory_order_acquire);
    if (written == 0)
        return false;
    if (read_ < written - 1 || heldSlot_ < 0)
    {
        // The old hold goes first: with written at 6 and read_ at 3, slot 0 is freed and slot 5 %
        // 3 = 2 is taken.
        Release();
        read_ = written - 1;
        heldSlot_ = read_ % kSlots;
        hold(slots_[heldSlot_]);
        ++holds_;
    }
    const Slot& slot = slots_[heldSlot_];
    if (slot.count < 0 || slot.pixels.empty())
        return false;
    frame.pixels = const_cast<unsigned char*>(slot.pixels.data());
    frame.width = slot.width;
    frame.height = slot.height;
    frame.rowBytes = slot.rowBytes;
    return true;
}

void CaptureRing::Release()
{
    if (heldSlot_ >= 0)
        slots_[heldSlot_].state.store(Free, std::memory_order_release);
    heldSlot_ = -1;
}

void CaptureRing::Reset()
{
    Release();
    for (Slot& slot : slots_)
    {
        slot.count = -1;
        slot.width = slot.height = slot.rowBytes = 0;
    }
    written_.store(0, std::memory_order_release);
    dropped_.store(0, std::memory_order_relaxed);
    firstWidth_.store(0, std::memory_order_release);
    firstHeight_.store(0, std::memory_order_release);
    read_ = -1;
    holds_ = 0;
}
