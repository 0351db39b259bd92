/*
 * Parses the start of a Flash movie into a FlashFileHeader, from a file or from bytes in memory.
 * The file version reads only as many bytes as the header can need and passes them to the memory
 * version, which checks the signature and walks the fields in order with SWFBitReader. The reader
 * does not stop at the end of its bytes: it supplies zeros and sets a flag, so callers have to
 * test Overrun before using the values.
 */
#include "Services/VisualSources/FlashPlayers/FlashFileHeader.h"

#include <cstdio>
#include <memory>

#include "System/SysFileSystem.h"
#include "System/ZelFile.h"

namespace
{
// The fixed part (signature, version, length) and what follows it: the widest RECT (5 + 4 × 31
// bits, 17 bytes), the rate and the count.
constexpr size_t kFixedBytes = 8;
constexpr size_t kVariableBytes = 21;
} // namespace

bool SWFBitReader::nextByte(uint8_t& byte)
{
    if (position_ >= size_)
    {
        overrun_ = true;
        byte = 0;
        return false;
    }
    byte = bytes_[position_++];
    return true;
}

uint8_t SWFBitReader::GetByte()
{
    // Whole values start on a byte boundary, so the unused bits of the last byte read are dropped
    // first.
    InitBits();
    uint8_t byte;
    nextByte(byte);
    return byte;
}

uint16_t SWFBitReader::GetWord()
{
    InitBits();
    uint8_t low, high;
    // The low byte comes first and must be read first: 0x2C then 0x01 gives 300.
    nextByte(low);
    nextByte(high);
    return static_cast<uint16_t>(low | (high << 8));
}

uint32_t SWFBitReader::GetDWord()
{
    InitBits();
    uint32_t value = 0;
    for (int i = 0; i < 4; ++i)
    {
        uint8_t byte;
        nextByte(byte);
        value |= static_cast<uint32_t>(byte) << (8 * i);
    }
    return value;
}

uint32_t SWFBitReader::GetBits(int n)
{
    // A width outside 1 to 32 consumes nothing and gives 0, so a RECT whose width field is 0 gets
    // four zero coordinates.
    if (n <= 0 || n > 32)
        return 0;
    uint32_t value = 0;
    while (n > 0)
    {
        if (bitsLeft_ == 0)
        {
            uint8_t byte;
            if (!nextByte(byte))
                return 0;
            bitBuffer_ = byte;
            bitsLeft_ = 8;
        }
        // Takes what the current byte still holds, highest bits first. After the 5-bit width of a
        // RECT three bits remain, so a 15-bit value is put together from 3, 8 and 4 bits.
        const int take = n < bitsLeft_ ? n : bitsLeft_;
        const uint32_t bits = (bitBuffer_ >> (bitsLeft_ - take)) & ((1u << take) - 1u);
        value = take == 32 ? bits : (value << take) | bits;
        bitsLeft_ -= take;
        n -= take;
    }
    return value;
}

int32_t SWFBitReader::GetSBits(int n)
{
    if (n <= 0 || n > 32)
        return 0;
    const uint32_t value = GetBits(n);
    // A set top bit means a negative number, and the bits above it are filled with ones: the 5-bit
    // value 11101 is 29 unsigned and becomes -3.
    if (n < 32 && (value & (1u << (n - 1))))
        return static_cast<int32_t>(value | ~((1u << n) - 1u));
    return static_cast<int32_t>(value);
}

void SWFBitReader::GetRect(SRECT* rect)
{
    InitBits();
    const int n = static_cast<int>(GetBits(5));
    rect->Xmin = GetSBits(n);
    rect->Xmax = GetSBits(n);
    rect->Ymin = GetSBits(n);
    rect->Ymax = GetSBits(n);
}

int ReadSWFHeaderBytes(const uint8_t* bytes, size_t size, FlashFileHeader* header)
{
    if (!bytes || !header || size < kFixedBytes)
        return -1;
    if ((bytes[0] != 'F' && bytes[0] != 'C') || bytes[1] != 'W' || bytes[2] != 'S')
        return -1;
    // The fields after the fixed part are compressed here, so this returns before the reader would
    // take them for plain values.
    if (bytes[0] == 'C')
    {
        *header = FlashFileHeader();
        header->frameRate = 24;
        return 0;
    }
    // Position 3 is the first byte after the signature, which was checked above.
    SWFBitReader reader(bytes, size, 3);
    header->version = reader.GetByte();
    header->fileSize = reader.GetDWord();
    if (header->fileSize <= 20)
    {
        std::printf("ERROR: file size is too short\n");
        return -1;
    }
    SRECT rect;
    reader.GetRect(&rect);
    reader.GetByte(); // the fraction of the 8.8 rate
    const uint16_t rate = reader.GetByte();
    const uint16_t count = reader.GetWord();
    // One test covers all the reads above. The frame fields are stored only after it, though
    // version and fileSize are already written when this fails.
    if (reader.Overrun())
        return -1;
    header->frameTop = static_cast<int16_t>(rect.Ymin);
    header->frameLeft = static_cast<int16_t>(rect.Xmin);
    header->frameBottom = static_cast<int16_t>(rect.Ymax);
    header->frameRight = static_cast<int16_t>(rect.Xmax);
    header->frameRate = rate;
    header->frameCount = count;
    return 0;
}

int ReadSWFHeader(const wchar_t* path, FlashFileHeader* header)
{
    SysFileSystem* fs = T_Installable<SysFileSystem>::Instance();
    if (!fs || !header)
        return -1;
    std::unique_ptr<ZelFile> file(fs->CreateZelFile(path, L"rb"));
    if (!file)
        return -1;
    uint8_t bytes[kFixedBytes + kVariableBytes];
    if (file->Read(bytes, 1, kFixedBytes) != kFixedBytes)
        return -1;
    // The compressed and the refused kinds need nothing more; an uncompressed header may end
    // before the widest RECT would, so what is there is read and every bit read is checked.
    size_t size = kFixedBytes;
    // With 15-bit coordinates the RECT takes 9 bytes and the header ends after 21 of the 29 bytes;
    // the reader ignores the rest.
    if (bytes[0] == 'F')
        size += file->Read(bytes + kFixedBytes, 1, kVariableBytes);
    return ReadSWFHeaderBytes(bytes, size, header);
}
