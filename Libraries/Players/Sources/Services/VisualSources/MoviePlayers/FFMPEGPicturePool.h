#pragma once

#include <cstddef>
#include <mutex>
#include <vector>

struct AVCodecContext;
struct AVFrame;

// The picture buffers of one video decoder. FFmpeg's own pool keeps every buffer it ever made
// until the decoder closes, so a run of pictures held for a while (kept for playing backwards,
// decoded ahead) stays in memory for as long as the movie plays. This pool hands the decoder one
// block per picture and keeps at most `SpareBlocks` blocks that no picture uses; the others are
// freed as soon as the last reference to their picture goes, and a block of another size than
// the current pictures' is never kept.
//
// The pool lives as long as its decoder or any picture made from it, whichever is longer
// (pictures kept by the player may outlive the decoder). Threads: blocks are taken on the thread
// that decodes and given back on whichever thread lets the last reference go, under the mutex.
class FFMPEGPicturePool
{
public:
    static constexpr size_t SpareBlocks = 2;

    // Makes the decoder take its pictures from a new pool (before avcodec_open2) and returns it,
    // or null where FFmpeg's own allocation stays: codecs that cannot decode into their user's
    // buffers. Picture formats with a palette or of hardware decoders are left to FFmpeg too.
    static FFMPEGPicturePool* Install(AVCodecContext& context);
    // The decoder's reference, let go once the decoder is freed.
    void Release();

    // Blocks made and not yet freed (used by pictures or spare), and their bytes.
    size_t GetBlockCount() const;
    size_t GetBytes() const;

private:
    FFMPEGPicturePool() = default;
    static int getBuffer(AVCodecContext* context, AVFrame* frame, int flags);
    static void giveBack(void* opaque, unsigned char* data);
    unsigned char* take(size_t size);
    void put(unsigned char* data);
    void unref();

    mutable std::mutex mutex_;
    size_t blockSize_ = 0;              // the size of the blocks of the current pictures
    std::vector<unsigned char*> spare_; // blocks of blockSize_ no picture uses
    size_t blocks_ = 0;                 // blocks made and not freed
    size_t bytes_ = 0;
    size_t references_ = 1; // the decoder's, and one per block in use
};
