#pragma once

#include <cstdint>

// The second movie reader: one movie file read sequentially through FFmpeg (libavformat,
// libavcodec, libswscale, libswresample) for the "AV  " movie players. It decodes the first video
// track forward into two frame slots, hands out the frame that covers a requested time either as
// pixels (the slot's converted picture, borrowed) or uploaded into a caller's OpenGL texture,
// seeks by restarting its decoding at a time, and delivers the first audio track as interleaved
// 16-bit PCM at the rate and channel count asked for.
//
// The players hold an opaque handle and call the plain functions below; a null handle gives
// false, 0 or nothing. One handle is used by one thread at a time (the player's worker, or the
// thread that takes a snapshot while the player is stopped): the reader has no lock of its own.
// Handed-out pixels stay valid until the caller returns them (AV_ReleaseBitmap) and the reader
// empties the slot; a slot with pixels out is never refilled.

// A time as a count of units and the units per second.
struct Zel_AV_time
{
    int64_t time_ = 0;
    int64_t scale_ = 1000;
    double Seconds() const { return scale_ ? static_cast<double>(time_) / static_cast<double>(scale_) : 0.0; }
};

// The pixel format asked of the decoder.
enum Zel_AV_Format : int32_t
{
    AV_FORMAT_BGRA = 1, // 32-bit B,G,R,A
    AV_FORMAT_2VUY = 2, // 8-bit 4:2:2, bytes U,Y,V,Y
};

struct ZEL_AV_AudioSetUp
{
    bool do_audio_ = false;
    int32_t sample_rate_ = 0;
    int32_t channels_ = 0;
};

// A frame handed out as pixels.
struct ZEL_AVF_Bitmap
{
    int32_t slot_ = -1; // 0 or 1; -1 when no frame was handed out
    unsigned char* pixels_ = nullptr;
    int32_t width_ = 0;
    int32_t height_ = 0;
    int32_t row_bytes_ = 0;
    int32_t pixel_format_ = AV_FORMAT_BGRA;
    Zel_AV_time time_; // presentation time of the frame
};

// Where texture frames go: the caller's GPU side uploads the frame's pixels into one of its
// textures (the stand-in for attaching the decoder's surface). Runs on the reader's thread.
class AV_TextureContext
{
public:
    virtual bool Upload(uint32_t texture, const unsigned char* pixels, int width, int height, int rowBytes,
                        Zel_AV_Format format) = 0;

protected:
    ~AV_TextureContext() = default;
};

// A frame handed out in a texture: the caller names the context and the texture to upload into.
struct ZEL_AVF_Texture
{
    int32_t slot_ = -1;
    AV_TextureContext* context_ = nullptr;
    uint32_t texture_ = 0;
    int32_t width_ = 0;
    int32_t height_ = 0;
    int32_t row_bytes_ = 0;
    int32_t pixel_format_ = AV_FORMAT_BGRA;
    Zel_AV_time time_;
};

// Audio samples the reader fills; it allocates and grows the bytes (malloc), ReleaseAudioBuffer
// frees them.
struct AVF_Audio_Frame_Buffer
{
    int16_t* samples_ = nullptr;
    int32_t size_ = 0;     // bytes valid
    int32_t capacity_ = 0; // bytes allocated
    Zel_AV_time time_;     // presentation time of the first sample
};

class ZEL_AV_Player;

// Opens the file (UTF-8 path) and starts reading at its beginning; null when it cannot be opened.
ZEL_AV_Player* OpenAVFile(const char* path, Zel_AV_Format format, ZEL_AV_AudioSetUp& audio);
void DeleteAVFile(ZEL_AV_Player* player);
// "Video %s %d bits %s - " (codec, depth, format name) when there is a video format name, then
// "Audio %s %.1f" (codec, sample rate).
void AV_GetFormatString(ZEL_AV_Player* player, char* buffer, int size);
void AV_SetVerbose(ZEL_AV_Player* player, bool verbose);
// Moves to the time: true with the frame handed out in the record, or true with slot -1 when the
// frame last handed out still covers the time (the caller keeps it); false when no frame covers it
// (read ahead, passed, or the end).
bool AV_MoveToTime(ZEL_AV_Player* player, Zel_AV_time time, ZEL_AVF_Bitmap& bitmap);
bool AV_MoveToTime(ZEL_AV_Player* player, Zel_AV_time time, ZEL_AVF_Texture& texture);
void AV_Seek(ZEL_AV_Player* player, Zel_AV_time time);
void AV_GetMediaSize(ZEL_AV_Player* player, int& width, int& height);
bool AV_SupportAlpha(ZEL_AV_Player* player);
// True when the file was opened for sound and its first audio track decodes.
bool AV_HasAudio(ZEL_AV_Player* player);
double AV_GetMediaDuation(ZEL_AV_Player* player);
double AF_GetFrameRate(ZEL_AV_Player* player);
// Hands the frame last handed out again (one more pixel reference), for a caller whose frame does
// not hold it; false when there is none.
bool AV_RetainLastFrame(ZEL_AV_Player* player, ZEL_AVF_Bitmap& bitmap);
// Returns the pixels of a record's slot.
void AV_ReleaseBitmap(ZEL_AV_Player* player, ZEL_AVF_Bitmap& bitmap);
// Textures are uploads: nothing to return.
void AV_ReleaseTexture(ZEL_AV_Player* player, ZEL_AVF_Texture& texture);
// Empties both slots and closes the decoding; the next move starts it again.
void AV_Purge(ZEL_AV_Player* player);
// The next decoded block of audio, converted; false when there is none.
bool AV_GetNextAudioSamples(ZEL_AV_Player* player, AVF_Audio_Frame_Buffer& buffer);
void ReleaseAudioBuffer(ZEL_AV_Player* player, AVF_Audio_Frame_Buffer& buffer);

// What the tests and the probe tool read of a reader.
struct AV_ReaderCounts
{
    int samplesRead = 0;   // video frames decoded into a slot
    int droppedFrames = 0; // read and thrown away as already too old
    int seeks = 0;
    int lastSlotRead = -1;
};
AV_ReaderCounts AV_GetCounts(ZEL_AV_Player* player);
