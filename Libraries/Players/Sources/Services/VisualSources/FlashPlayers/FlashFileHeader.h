#pragma once

#include <cstddef>
#include <cstdint>

// What the fixed header of a Flash movie (.swf) says: version, declared length, frame rectangle in
// twips, frame rate (integer part) and frame count. A zlib-compressed movie ("CWS") is not
// decompressed: it gets fixed defaults (rate 24, everything else 0). Other signatures, the
// LZMA-compressed "ZWS" among them, are refused.
//
// Thread: any. Each read works on its own state.
struct FlashFileHeader
{
    uint8_t version = 0;
    uint32_t fileSize = 0;
    int16_t frameTop = 0;    // Ymin
    int16_t frameLeft = 0;   // Xmin
    int16_t frameBottom = 0; // Ymax
    int16_t frameRight = 0;  // Xmax
    uint16_t frameRate = 0;
    uint16_t frameCount = 0;
};

// Four signed values, as the header's RECT holds them.
struct SRECT
{
    int32_t Xmin = 0;
    int32_t Xmax = 0;
    int32_t Ymin = 0;
    int32_t Ymax = 0;
};

// Reads the header fields from bytes already in memory, most significant bit first for bit
// fields, little-endian for whole values. Every read is checked against the end of the bytes: a
// read past it gives 0 and marks the reader as overrun, so a cut header is refused rather than
// read from memory beyond it.
class SWFBitReader
{
public:
    SWFBitReader(const uint8_t* bytes, size_t size, size_t position)
        : bytes_(bytes), size_(size), position_(position)
    {
    }

    void InitBits() { bitsLeft_ = 0; }
    uint8_t GetByte();
    uint16_t GetWord();
    uint32_t GetDWord();
    uint32_t GetBits(int n);
    int32_t GetSBits(int n);
    void GetRect(SRECT* rect);

    size_t GetPosition() const { return position_; }
    bool Overrun() const { return overrun_; }

private:
    bool nextByte(uint8_t& byte);

    const uint8_t* bytes_; // not owned
    size_t size_;
    size_t position_;
    uint32_t bitBuffer_ = 0;
    int bitsLeft_ = 0;
    bool overrun_ = false;
};

// 0 on success, -1 when the file cannot be opened, is too short, is not a movie this reader knows,
// or declares a length of 20 bytes or less.
int ReadSWFHeader(const wchar_t* path, FlashFileHeader* header);
// The same on the first bytes of a file (at least the 8-byte fixed part).
int ReadSWFHeaderBytes(const uint8_t* bytes, size_t size, FlashFileHeader* header);
