/*
 * Gives a video decoder its picture memory through FFmpeg's get_buffer2 callback and recycles that
 * memory as pictures are let go. getBuffer works out the plane layout, takes one block for all
 * planes and wraps it in a buffer whose free callback is giveBack, so dropping the last reference
 * to a picture brings its block back. The pool counts references, one for the decoder and one per
 * block in use, and deletes itself when the count reaches zero.
 */
#include "Services/VisualSources/MoviePlayers/FFMPEGPicturePool.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

extern "C"
{
#include <libavcodec/avcodec.h>
#include <libavutil/buffer.h>
#include <libavutil/frame.h>
#include <libavutil/imgutils.h>
#include <libavutil/pixdesc.h>
}

namespace
{
// Planes start on this boundary, as FFmpeg's own buffers do (the widest SIMD loads need it).
constexpr size_t PlaneAlign = 64;
// Each block starts with its size, in front of the first plane.
constexpr size_t Header = PlaneAlign;

// Rounds up to a multiple of PlaneAlign, which must be a power of two for the mask to work: 100
// gives 163 & ~63 = 128, and 128 stays 128.
size_t AlignUp(size_t value)
{
    return (value + PlaneAlign - 1) & ~(PlaneAlign - 1);
}

unsigned char* BlockStart(unsigned char* data)
{
    return data - Header;
}

// Reads the size that take wrote into the header. The pointer must be one that take returned,
// since the header is found by stepping back from it.
size_t BlockSize(unsigned char* data)
{
    size_t size = 0;
    std::memcpy(&size, BlockStart(data), sizeof(size));
    return size;
}
} // namespace

FFMPEGPicturePool* FFMPEGPicturePool::Install(AVCodecContext& context)
{
    // AV_CODEC_CAP_DR1 marks the codecs that accept buffers from their user.
    if (!context.codec || !(context.codec->capabilities & AV_CODEC_CAP_DR1) ||
        context.codec->type != AVMEDIA_TYPE_VIDEO)
        return nullptr;
    auto* pool = new FFMPEGPicturePool();
    // getBuffer finds the pool through this field, so nothing else may use the context's opaque
    // pointer.
    context.opaque = pool;
    context.get_buffer2 = &FFMPEGPicturePool::getBuffer;
    return pool;
}

void FFMPEGPicturePool::Release()
{
    unref();
}

size_t FFMPEGPicturePool::GetBlockCount() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return blocks_;
}

size_t FFMPEGPicturePool::GetBytes() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return bytes_;
}

int FFMPEGPicturePool::getBuffer(AVCodecContext* context, AVFrame* frame, int flags)
{
    auto* pool = static_cast<FFMPEGPicturePool*>(context->opaque);
    const auto format = static_cast<AVPixelFormat>(frame->format);
    const AVPixFmtDescriptor* descriptor = av_pix_fmt_desc_get(format);
    // These formats have no plain layout of planes that the code below could compute. A frame left
    // to FFmpeg here takes no block and no pool reference.
    if (!pool || !descriptor ||
        (descriptor->flags & (AV_PIX_FMT_FLAG_PAL | AV_PIX_FMT_FLAG_HWACCEL | AV_PIX_FMT_FLAG_BITSTREAM)) ||
        frame->width <= 0 || frame->height <= 0)
        return avcodec_default_get_buffer2(context, frame, flags);

    // The sizes FFmpeg's own pool gives: the codec's padded dimensions, lines widened until every
    // plane's line meets the codec's stride alignment.
    int width = frame->width;
    int height = frame->height;
    int strideAlign[AV_NUM_DATA_POINTERS] = {};
    avcodec_align_dimensions2(context, &width, &height, strideAlign);
    int lines[4] = {};
    // Each round adds the lowest set bit of the width, so the width gains trailing zero bits until
    // all lines are aligned: 1920 has lowest bit 128 and becomes 2048.
    for (int w = width;; w += w & ~(w - 1))
    {
        if (av_image_fill_linesizes(lines, format, w) < 0)
            return AVERROR(EINVAL);
        bool aligned = true;
        for (int i = 0; i < 4; ++i)
            if (strideAlign[i] > 0 && lines[i] % strideAlign[i] != 0)
                aligned = false;
        if (aligned)
            break;
    }
    const ptrdiff_t strides[4] = {lines[0], lines[1], lines[2], lines[3]};
    size_t planes[4] = {};
    if (av_image_fill_plane_sizes(planes, format, height, strides) < 0)
        return AVERROR(EINVAL);
    // Each plane with FFmpeg's margin behind it: decoders read a little past a plane's last line.
    size_t offsets[4] = {};
    size_t total = 0;
    for (int i = 0; i < 4; ++i)
    {
        offsets[i] = total;
        // A plane of 1000 bytes takes AlignUp(1079) = 1088. Every term is a multiple of 64, so
        // each offset keeps its plane on the boundary.
        if (planes[i] > 0)
            total += AlignUp(planes[i] + 16 + PlaneAlign - 1);
    }
    unsigned char* data = pool->take(total);
    if (!data)
        return AVERROR(ENOMEM);
    // One buffer covers all planes, so a single reference keeps the whole picture alive. The pool
    // pointer travels with it because the decoder may be gone when the buffer is freed.
    frame->buf[0] = av_buffer_create(data, total, &FFMPEGPicturePool::giveBack, pool, 0);
    if (!frame->buf[0])
    {
        // Without a buffer FFmpeg will not call giveBack, so the block and the reference taken
        // with it are returned by hand.
        giveBack(pool, data);
        return AVERROR(ENOMEM);
    }
    for (int i = 0; i < 4; ++i)
    {
        frame->data[i] = planes[i] > 0 ? data + offsets[i] : nullptr;
        frame->linesize[i] = planes[i] > 0 ? lines[i] : 0;
    }
    frame->extended_data = frame->data;
    return 0;
}

void FFMPEGPicturePool::giveBack(void* opaque, unsigned char* data)
{
    auto* pool = static_cast<FFMPEGPicturePool*>(opaque);
    // put comes first: unref may delete the pool.
    pool->put(data);
    pool->unref();
}

// Returns a block with one pool reference added for it, or null with the counters restored. A
// spare block is handed out with its former contents; only a new one is zeroed.
unsigned char* FFMPEGPicturePool::take(size_t size)
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (size != blockSize_)
        {
            // New pictures of another size: the spare blocks fit none of them.
            for (unsigned char* block : spare_)
            {
                bytes_ -= BlockSize(block);
                --blocks_;
                std::free(BlockStart(block));
            }
            spare_.clear();
            blockSize_ = size;
        }
        ++references_;
        if (!spare_.empty())
        {
            unsigned char* block = spare_.back();
            spare_.pop_back();
            return block;
        }
        // Counted before the allocation, which runs outside the lock so that other threads can
        // give blocks back meanwhile. The failure path below undoes all three counters.
        ++blocks_;
        bytes_ += size;
    }
    // Zeroed when made, as FFmpeg's own pool makes its buffers.
    void* block = nullptr;
    if (posix_memalign(&block, PlaneAlign, Header + size) != 0)
        block = nullptr;
    if (!block)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        --blocks_;
        bytes_ -= size;
        --references_;
        return nullptr;
    }
    auto* start = static_cast<unsigned char*>(block);
    std::memset(start + Header, 0, size);
    std::memcpy(start, &size, sizeof(size));
    return start + Header;
}

void FFMPEGPicturePool::put(unsigned char* data)
{
    const size_t size = BlockSize(data);
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // A block of an earlier picture size fails the first test and is freed, even when there is
        // room among the spares.
        if (size == blockSize_ && spare_.size() < SpareBlocks)
        {
            spare_.push_back(data);
            return;
        }
        --blocks_;
        bytes_ -= size;
    }
    std::free(BlockStart(data));
}

void FFMPEGPicturePool::unref()
{
    bool last = false;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        last = --references_ == 0;
    }
    if (!last)
        return;
    // No lock is needed: with the count at zero, neither the decoder nor a picture refers to the
    // pool. The mutex was released above because it is destroyed with the object.
    for (unsigned char* block : spare_)
        std::free(BlockStart(block));
    delete this;
}
