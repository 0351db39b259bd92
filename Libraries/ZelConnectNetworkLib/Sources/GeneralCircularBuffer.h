#pragma once

#include <atomic>
#include <cstdlib>
#include <cstring>

// A ring of elements of one type. A new or reset ring reads from 0 and writes from the half-even
// position (half the element count, rounded up to an even number), so it starts half full of
// zeros; a push that reaches the read position, or a pop that reaches the write position, resets
// it. The positions are atomic so that a writer and a reader on two threads each see the other's
// position; a reset moves both and needs both sides held by the caller.
template <class T> class GeneralCircularBuffer
{
public:
    GeneralCircularBuffer() = default;
    explicit GeneralCircularBuffer(int count) : count_(count) {}
    ~GeneralCircularBuffer() { std::free(data_); }
    GeneralCircularBuffer(const GeneralCircularBuffer&) = delete;
    GeneralCircularBuffer& operator=(const GeneralCircularBuffer&) = delete;

    // Allocates the elements, zeroed; false when that fails (the ring then holds nothing).
    bool Init()
    {
        std::free(data_);
        data_ = nullptr;
        length_ = 0;
        if (count_ <= 0)
            return false;
        data_ = static_cast<T*>(std::calloc(static_cast<std::size_t>(count_), sizeof(T)));
        if (!data_)
            return false;
        length_ = static_cast<long>(count_) * static_cast<long>(sizeof(T));
        lastIndex_ = count_ - 1;
        Reset();
        return true;
    }
    bool Init(int count)
    {
        count_ = count;
        return Init();
    }

    static int HalfEven(int count)
    {
        int h = count / 2;
        return (h % 2) ? h + 1 : h;
    }

    void Reset()
    {
        readIndex_ = 0;
        writeIndex_ = count_ > 0 ? HalfEven(count_) % count_ : 0;
        counter_ = 0;
    }

    void Push(T value)
    {
        int w = writeIndex_.load(std::memory_order_relaxed);
        data_[w] = value;
        writeIndex_.store((w + 1) % count_, std::memory_order_release);
        if (writeIndex_ == readIndex_)
            Reset();
    }

    T Pop()
    {
        int r = readIndex_.load(std::memory_order_relaxed);
        T value = data_[r];
        readIndex_.store((r + 1) % count_, std::memory_order_release);
        if (readIndex_ == writeIndex_)
            Reset();
        return value;
    }

    bool IsAllocated() const { return data_ != nullptr; }
    int GetCount() const { return count_; }
    long GetLength() const { return length_; }
    int GetReadIndex() const { return readIndex_; }
    int GetWriteIndex() const { return writeIndex_; }
    void SetReadIndex(int i) { readIndex_ = i; }
    void SetWriteIndex(int i) { writeIndex_ = i; }
    T* GetData() { return data_; }
    // Fills every element with the same byte.
    void Fill(int byte)
    {
        if (data_)
            std::memset(data_, byte, static_cast<std::size_t>(length_));
    }

private:
    T* data_ = nullptr;
    int lastIndex_ = -1;
    std::atomic<int> readIndex_{0};
    int counter_ = 0;
    std::atomic<int> writeIndex_{0};
    long length_ = 0;
    int count_ = 0;
};
