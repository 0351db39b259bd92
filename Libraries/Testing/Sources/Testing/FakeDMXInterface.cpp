/*
 * Plays the device end of a serial DMX link. The static builders frame bytes as either kind of
 * interface sends them, and run(), on a thread of its own, collects what arrives from the
 * pseudo-terminal, looks for the one request its kind knows and writes the reply. Tests see the
 * collected bytes only as copies taken under mutex_, which the thread also holds while it appends.
 */
#include "Testing/FakeDMXInterface.h"

#include <algorithm>
#include <chrono>

FakeDMXInterface::Bytes FakeDMXInterface::EnttecMessage(int label, const Bytes& data)
{
    // The length goes low byte first: 300 data bytes give 0x2C, 0x01.
    Bytes m = {0x7E, static_cast<unsigned char>(label), static_cast<unsigned char>(data.size() & 0xFF),
               static_cast<unsigned char>(data.size() >> 8)};
    m.insert(m.end(), data.begin(), data.end());
    m.push_back(0xE7);
    return m;
}

FakeDMXInterface::Bytes FakeDMXInterface::RobePacket(int command, const Bytes& data)
{
    Bytes p = {0xA5, static_cast<unsigned char>(command), static_cast<unsigned char>(data.size() & 0xFF),
               static_cast<unsigned char>(data.size() >> 8)};
    // The header has a check byte of its own, the low 8 bits of the four bytes before it. Command
    // 20 without data gives 0xA5 + 0x14 = 0xB9.
    p.push_back(static_cast<unsigned char>(p[0] + p[1] + p[2] + p[3]));
    p.insert(p.end(), data.begin(), data.end());
    // The closing check covers the whole packet so far, header check included: for the same empty
    // command 20, 0xB9 + 0xB9 = 0x172, cut to 0x72.
    unsigned sum = 0;
    for (unsigned char b : p)
        sum += b;
    p.push_back(static_cast<unsigned char>(sum));
    return p;
}

FakeDMXInterface::Bytes FakeDMXInterface::EnttecChange(int block, const Bytes& mask, const Bytes& values)
{
    Bytes data = {static_cast<unsigned char>(block)};
    data.insert(data.end(), mask.begin(), mask.end());
    data.insert(data.end(), values.begin(), values.end());
    return EnttecMessage(9, data);
}

bool ContainsBytes(const FakeDMXInterface::Bytes& haystack, const FakeDMXInterface::Bytes& needle)
{
    return std::search(haystack.begin(), haystack.end(), needle.begin(), needle.end()) != haystack.end();
}

FakeDMXInterface::FakeDMXInterface(Kind kind, Bytes robeInformation)
    : kind_(kind), information_(robeInformation)
{
    // Without a pseudo-terminal no thread starts, which is why the destructor asks joinable()
    // before it joins.
    if (pty_.Ok())
        thread_ = std::thread([this] { run(); });
}

FakeDMXInterface::~FakeDMXInterface()
{
    // run() tests the flag once a pass, so the join lasts until the current pass ends. It must
    // finish before the members the thread uses are destroyed.
    stop_ = true;
    if (thread_.joinable())
        thread_.join();
}

FakeDMXInterface::Bytes FakeDMXInterface::Received() const
{
    std::lock_guard<std::mutex> hold(mutex_);
    return received_;
}

bool FakeDMXInterface::WaitForReceived(const Bytes& pattern, int milliseconds) const
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    // The bytes are searched before the deadline is tested, so even a wait of 0 ms looks once.
    while (!ContainsBytes(Received(), pattern))
    {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

void FakeDMXInterface::run()
{
    const Bytes enttecRequest = EnttecMessage(3, {0, 0});
    const Bytes robeRequest = RobePacket(20, {});
    while (!stop_)
    {
        const Bytes got = pty_.Read(1, 20);
        if (got.empty())
            continue;
        Bytes unanswered;
        {
            std::lock_guard<std::mutex> hold(mutex_);
            received_.insert(received_.end(), got.begin(), got.end());
            // The search takes all bytes since the last answer, not just this read, so a request
            // split over two reads is still found.
            unanswered.assign(received_.begin() + static_cast<long>(answered_), received_.end());
        }
        const Bytes& request = kind_ == Kind::EnttecPro ? enttecRequest : robeRequest;
        if (kind_ == Kind::Silent || !ContainsBytes(unanswered, request))
            continue;
        {
            std::lock_guard<std::mutex> hold(mutex_);
            // Only this thread appends, so the size is still that of the copy just searched.
            // Everything up to here counts as answered: two requests found together get one reply.
            answered_ = received_.size();
        }
        // Firmware 1.44, break 9, mark-after-break 1, 40 frames a second.
        pty_.Write(kind_ == Kind::EnttecPro ? EnttecMessage(3, {0x44, 0x01, 9, 1, 40})
                                            : RobePacket(21, information_));
    }
}
