#pragma once

#include <cstdint>
#include <cstring>

// Framing shared by the plug-in (server) and Morvane (client). Every integer on the wire is
// big-endian except the PCM samples, which are little-endian signed 16-bit.

enum ZentilStreamerMessageID : std::uint32_t
{
    kZentilDiscovery = 0x001,
    kZentilClose = 0x103,
    kZentilAcknowledgement = 0x104,
    kZentilKeepAlive = 0x105,
    kZentilMIDI = 0x110,
    kZentilAudio = 0x111,
};

// Byte layout of the 32-byte header that starts every stream message.
struct ZentilStreamerHeader
{
    static constexpr int kSize = 32;
    static constexpr int kId = 0;
    static constexpr int kLength = 4;
    static constexpr int kTimeStamp = 8;
    static constexpr int kAckRequest = 16;
};

// Offsets of the MIDI and audio bodies, right after the header.
struct ZentilStreamerMIDI
{
    static constexpr int kHeaderSize = 48;
};
struct ZentilStreamerAudio
{
    static constexpr int kHeaderSize = 72;
};

// The discovery announcement sent by UDP to port 3001: a 128-byte header, then optional
// 96-byte track records and 88-byte client records.
struct ZentilStreamerDiscovery
{
    static constexpr int kPort = 3001;
    static constexpr int kHeaderSize = 128;
    static constexpr int kTrackRecordSize = 96;
    static constexpr int kClientRecordSize = 88;
    static constexpr int kId = 0;
    static constexpr int kLength = 4;
    static constexpr int kSenderTag = 24;
    static constexpr int kServerName = 32;
    static constexpr int kServerNameSize = 64;
    static constexpr int kNameEnd = 96;
    static constexpr int kDestination = 100;
    static constexpr int kStreamPort = 104;
    static constexpr int kTrackCount = 108;
    static constexpr int kClientCount = 112;
    static constexpr int kNetmask = 116;
    static constexpr int kReserved = 120;
};

inline std::uint32_t ZentilReadBE32(const unsigned char* p)
{
    return (std::uint32_t(p[0]) << 24) | (std::uint32_t(p[1]) << 16) | (std::uint32_t(p[2]) << 8) |
           std::uint32_t(p[3]);
}

inline void ZentilWriteBE32(unsigned char* p, std::uint32_t v)
{
    p[0] = static_cast<unsigned char>(v >> 24);
    p[1] = static_cast<unsigned char>(v >> 16);
    p[2] = static_cast<unsigned char>(v >> 8);
    p[3] = static_cast<unsigned char>(v);
}

inline void ZentilWriteBE64(unsigned char* p, std::uint64_t v)
{
    ZentilWriteBE32(p, static_cast<std::uint32_t>(v >> 32));
    ZentilWriteBE32(p + 4, static_cast<std::uint32_t>(v));
}

inline std::uint64_t ZentilReadBE64(const unsigned char* p)
{
    return (std::uint64_t(ZentilReadBE32(p)) << 32) | ZentilReadBE32(p + 4);
}
