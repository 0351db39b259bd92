/*
 * Computes an MD5 digest step by step: init sets the state, update feeds bytes through a 64-byte
 * buffer into transform, finalize pads the message and stores the digest, and hexdigest prints it.
 * The text constructor and md5() run that sequence in one call. Once finalized, an object ignores
 * further updates until init is called again.
 */
#include "Framework/MD5.h"

#include <cstdio>
#include <cstring>
#include <ostream>

namespace
{
// n must lie between 1 and 31, as a shift by 32 is undefined; the values in kShift do.
inline uint32_t Rotl(uint32_t x, int n)
{
    return (x << n) | (x >> (32 - n));
}

// One added constant for each of the 64 steps, from RFC 1321, indexed by the same i as kShift.
const uint32_t kSine[64] = {
    0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613, 0xfd469501,
    0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821,
    0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
    0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a,
    0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70,
    0x289b7ec6, 0xeaa127fa, 0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
    0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
    0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391};

const int kShift[64] = {7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22,
                        5, 9,  14, 20, 5, 9,  14, 20, 5, 9,  14, 20, 5, 9,  14, 20,
                        4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23,
                        6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21};
} // namespace

MD5::MD5()
{
    init();
}

MD5::MD5(const std::string& text)
{
    init();
    update(text.data(), static_cast<unsigned>(text.size()));
    finalize();
}

void MD5::init()
{
    finalized_ = false;
    std::memset(buffer_, 0, sizeof buffer_);
    count_[0] = count_[1] = 0;
    state_[0] = 0x67452301;
    state_[1] = 0xefcdab89;
    state_[2] = 0x98badcfe;
    state_[3] = 0x10325476;
    std::memset(digest_, 0, sizeof digest_);
}

void MD5::transform(const uint8_t block[64])
{
    uint32_t x[16];
    // Words are built byte by byte, lowest first, so the byte order of the machine does not
    // matter: 01 02 00 00 gives 0x0201.
    for (int i = 0; i < 16; ++i)
        x[i] = uint32_t(block[i * 4]) | (uint32_t(block[i * 4 + 1]) << 8) |
               (uint32_t(block[i * 4 + 2]) << 16) | (uint32_t(block[i * 4 + 3]) << 24);
    uint32_t a = state_[0], b = state_[1], c = state_[2], d = state_[3];
    for (int i = 0; i < 64; ++i)
    {
        uint32_t f;
        int g;
        // Each round of 16 steps has its own mixing function and word order: step 16 reads word 81
        // % 16 = 1, step 17 word 86 % 16 = 6.
        if (i < 16)
        {
            f = (b & c) | (~b & d);
            g = i;
        }
        else if (i < 32)
        {
            f = (d & b) | (~d & c);
            g = (5 * i + 1) % 16;
        }
        else if (i < 48)
        {
            f = b ^ c ^ d;
            g = (3 * i + 5) % 16;
        }
        else
        {
            f = c ^ (b | ~d);
            g = (7 * i) % 16;
        }
        // Computed before the values move along, because it needs the old a and b.
        const uint32_t next = b + Rotl(a + f + kSine[i] + x[g], kShift[i]);
        a = d;
        d = c;
        c = b;
        b = next;
    }
    state_[0] += a;
    state_[1] += b;
    state_[2] += c;
    state_[3] += d;
}

void MD5::update(const unsigned char* bytes, unsigned length)
{
    if (finalized_ || bytes == nullptr)
        return;
    // Bytes already waiting in the buffer: after 70 bytes the count is 560 bits, 560 >> 3 is 70,
    // and 70 & 0x3F is 6.
    unsigned index = (count_[0] >> 3) & 0x3F;
    const uint32_t bits = uint32_t(length) << 3;
    // A sum smaller than what was added means the low word wrapped, so one is carried into the
    // high word.
    if ((count_[0] += bits) < bits)
        ++count_[1];
    // Adds the top three bits of the length, which the shift by 3 dropped from the low word.
    count_[1] += uint32_t(length) >> 29;

    const unsigned room = 64 - index;
    unsigned i = 0;
    // With 6 bytes waiting and 130 new ones, room is 58: the buffer is completed, the loop takes
    // one block at 58, and the 8 bytes from 122 on are kept.
    if (length >= room)
    {
        std::memcpy(&buffer_[index], bytes, room);
        transform(buffer_);
        for (i = room; i + 63 < length; i += 64)
            transform(&bytes[i]);
        index = 0;
    }
    std::memcpy(&buffer_[index], &bytes[i], length - i);
}

void MD5::update(const char* bytes, unsigned length)
{
    update(reinterpret_cast<const unsigned char*>(bytes), length);
}

MD5& MD5::finalize()
{
    if (finalized_)
        return *this;
    // The length is saved first, because the padding also goes through update and changes the
    // count.
    uint8_t bits[8];
    for (int i = 0; i < 4; ++i)
    {
        bits[i] = uint8_t(count_[0] >> (8 * i));
        bits[i + 4] = uint8_t(count_[1] >> (8 * i));
    }
    static const uint8_t padding[64] = {0x80};
    const unsigned index = (count_[0] >> 3) & 0x3F;
    // Fills up to 56 modulo 64, leaving 8 bytes for the length. Index 10 adds 46 bytes; index 60
    // adds 60 and runs into another block.
    const unsigned padLen = index < 56 ? 56 - index : 120 - index;
    update(padding, padLen);
    update(bits, 8);
    for (int i = 0; i < 4; ++i)
        for (int k = 0; k < 4; ++k)
            digest_[i * 4 + k] = uint8_t(state_[i] >> (8 * k));
    std::memset(buffer_, 0, sizeof buffer_);
    count_[0] = count_[1] = 0;
    finalized_ = true;
    return *this;
}

std::string MD5::hexdigest() const
{
    if (!finalized_)
        return std::string();
    // Room for 32 digits and a terminator; each pair overwrites the terminator of the pair before
    // it.
    char text[33];
    for (int i = 0; i < 16; ++i)
        std::snprintf(text + i * 2, 3, "%02x", digest_[i]);
    return std::string(text, 32);
}

std::ostream& operator<<(std::ostream& out, const MD5& md5)
{
    return out << md5.hexdigest();
}

std::string md5(const std::string& text)
{
    return MD5(text).hexdigest();
}
