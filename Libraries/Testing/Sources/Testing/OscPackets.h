/*
 * Builds OSC packets byte by byte. Small makers encode one argument each into an Arg, Message
 * joins address, type tags and argument bytes, and Bundle wraps finished messages or other
 * bundles. Every piece is a multiple of four bytes long, which the padding in PutString relies on.
 */
#pragma once

// OSC packets made by hand for tests (messages, bundles, every argument type) and a loopback sender.

#include <arpa/inet.h>
#include <cstdint>
#include <cstring>
#include <string>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace osctest
{
using Bytes = std::vector<char>;

// The terminating zero is always written, then zeros up to a multiple of four: "/junk" (5) takes 8
// bytes, and so does "/abc" (4). The padding is measured on the whole buffer, so b must be aligned
// on entry.
inline void PutString(Bytes& b, const std::string& s)
{
    b.insert(b.end(), s.begin(), s.end());
    b.push_back(0);
    while (b.size() % 4)
        b.push_back(0);
}

inline void PutBE32(Bytes& b, std::uint32_t v)
{
    // The highest byte goes first: 0x01020304 is written as 01 02 03 04.
    for (int s = 24; s >= 0; s -= 8)
        b.push_back(static_cast<char>((v >> s) & 0xFF));
}

inline void PutBE64(Bytes& b, std::uint64_t v)
{
    // High word first, so all eight bytes are in big-endian order.
    PutBE32(b, static_cast<std::uint32_t>(v >> 32));
    PutBE32(b, static_cast<std::uint32_t>(v));
}

// One argument: its type tag and its encoded bytes.
struct Arg
{
    // Message puts the tag into the tag string and the bytes after it, so the two must describe
    // the same type.
    char tag;
    Bytes bytes;
};

inline Arg F(float f)
{
    Arg a{'f', {}};
    std::uint32_t u;
    // Copies the bit pattern without converting the value: 1.0f is sent as 3F 80 00 00.
    std::memcpy(&u, &f, 4);
    PutBE32(a.bytes, u);
    return a;
}
inline Arg D(double d)
{
    Arg a{'d', {}};
    std::uint64_t u;
    std::memcpy(&u, &d, 8);
    PutBE64(a.bytes, u);
    return a;
}
inline Arg I(std::int32_t i)
{
    Arg a{'i', {}};
    // The cast keeps the two's complement bits: -1 becomes FF FF FF FF.
    PutBE32(a.bytes, static_cast<std::uint32_t>(i));
    return a;
}
inline Arg H(std::int64_t i)
{
    Arg a{'h', {}};
    PutBE64(a.bytes, static_cast<std::uint64_t>(i));
    return a;
}
inline Arg M(std::uint32_t m)
{
    Arg a{'m', {}};
    PutBE32(a.bytes, m);
    return a;
}
inline Arg S(const std::string& s)
{
    Arg a{'s', {}};
    PutString(a.bytes, s);
    return a;
}
// For true and false the tag is the whole value, so no bytes follow.
inline Arg T()
{
    return Arg{'T', {}};
}
inline Arg False()
{
    return Arg{'F', {}};
}

inline Bytes Message(const std::string& address, const std::vector<Arg>& args)
{
    Bytes b;
    PutString(b, address);
    // The comma is there even without arguments; the tag string then takes four bytes, the comma
    // and three zeros.
    std::string tags = ",";
    for (const Arg& a : args)
        tags += a.tag;
    PutString(b, tags);
    // Argument bytes follow in the same order as their tags, since a reader finds each value only
    // by walking the tags.
    for (const Arg& a : args)
        b.insert(b.end(), a.bytes.begin(), a.bytes.end());
    return b;
}

inline Bytes Bundle(const std::vector<Bytes>& elements)
{
    Bytes b;
    PutString(b, "#bundle");
    PutBE64(b, 1); // "immediately"
    for (const Bytes& e : elements)
    {
        // Each element is preceded by its size, which is how a reader finds the next one. An empty
        // list leaves the 16-byte header alone.
        PutBE32(b, static_cast<std::uint32_t>(e.size()));
        b.insert(b.end(), e.begin(), e.end());
    }
    return b;
}

// Sends one datagram to 127.0.0.1 from a socket of its own.
inline bool SendToLoopback(unsigned port, const Bytes& b)
{
    int s = socket(AF_INET, SOCK_DGRAM, 0);
    if (s < 0)
        return false;
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    to.sin_port = htons(static_cast<std::uint16_t>(port));
    ssize_t n = sendto(s, b.data(), b.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof(to));
    close(s);
    // True means the system took the whole datagram, not that anything received it: UDP gives no
    // such answer.
    return n == static_cast<ssize_t>(b.size());
}
} // namespace osctest
