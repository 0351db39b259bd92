#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <sys/mman.h>
#include <unistd.h>

#include "Testing/OscPackets.h"
#include "Services/OscPacketValidator.h"
#include "Services/OscPort.h"

using namespace osctest;

namespace
{
// Places a packet so that it ends exactly at an inaccessible page: any read past the datagram,
// by our code or by the decoding library, faults at once.
class GuardedBuffer
{
public:
    GuardedBuffer()
    {
        page_ = static_cast<size_t>(sysconf(_SC_PAGESIZE));
        size_ = page_ * 18; // 17 pages of data (more than the 65536-byte datagram), one guard page
        base_ = static_cast<char*>(
            mmap(nullptr, size_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
        mprotect(base_ + size_ - page_, page_, PROT_NONE);
    }
    ~GuardedBuffer() { munmap(base_, size_); }
    const char* Place(const Bytes& b)
    {
        char* end = base_ + size_ - page_;
        char* p = end - b.size();
        if (!b.empty())
            std::memcpy(p, b.data(), b.size());
        return p;
    }

private:
    size_t page_;
    size_t size_;
    char* base_;
};

Bytes Corpus(int i)
{
    switch (i % 6)
    {
    case 0:
        return Message("/fader", {F(0.25f)});
    case 1:
        return Message("/xy/pad",
                       {F(0.2f), F(0.8f), S("label"), I(3), H(7), D(0.5), T(), False(), M(0x00904010)});
    case 2:
        return Bundle({Message("/a", {F(0.1f)}), Message("/b", {I(1)})});
    case 3:
        return Bundle({Bundle({Message("/deep", {F(1)}), Bundle({})}), Message("/c", {S("str"), F(0)})});
    case 4:
    {
        Bytes b = Message("/blob", {});
        b.resize(b.size() - 4);
        PutString(b, ",bf");
        PutBE32(b, 5);
        for (char c : std::string("hello"))
            b.push_back(c);
        b.resize(b.size() + 3, 0);
        Bytes f = F(0.5f).bytes;
        b.insert(b.end(), f.begin(), f.end());
        return b;
    }
    default:
        return Message("/noargs", {});
    }
}

class OscFuzzTest : public ::testing::Test
{
protected:
    OscPort port{0, L"fuzz"}; // never started: packets are handed to it directly
    GuardedBuffer guarded;
};
} // namespace

TEST_F(OscFuzzTest, CorpusIsWellFormed)
{
    for (int i = 0; i < 6; ++i)
    {
        Bytes b = Corpus(i);
        EXPECT_TRUE(OscPacketValidator::IsWellFormed(guarded.Place(b), b.size())) << i;
        EXPECT_TRUE(port.TreatPacket(guarded.Place(b), b.size())) << i;
    }
}

TEST_F(OscFuzzTest, RejectsMalformedPacketsAndAppliesNothingFromThem)
{
    Channel* fader = port.GetChannel(L"/fader:");
    Bytes good = Message("/fader", {F(0.25f)});

    Bytes badPadding = good;
    badPadding[7] = 'x'; // the byte after "/fader\0" must be padding
    Bytes unterminated = {'/', 'f', 'a', 'd', 'e', 'r', 'x', 'y'};
    Bytes truncatedArg(good.begin(), good.end() - 4);
    Bytes oddSize(good.begin(), good.end() - 1);
    Bytes noComma = good;
    noComma[8] = 'f';
    Bytes unknownTag = Message("/fader", {F(0.25f)});
    unknownTag[9] = 'Q';
    Bytes bundlePast = Bundle({good});
    bundlePast[19] = static_cast<char>(good.size() + 4); // element size past the datagram
    Bytes bundleNegative = Bundle({good});
    bundleNegative[16] = static_cast<char>(0xFF);
    Bytes bundleZero = Bundle({good});
    bundleZero[19] = 0;
    Bytes badBundleName = Bundle({good});
    badBundleName[1] = 'B';
    Bytes shortBundle(good.begin(), good.begin() + 8);
    shortBundle[0] = '#';
    Bytes blobPast = Message("/fader", {});
    blobPast.resize(blobPast.size() - 4);
    PutString(blobPast, ",b");
    PutBE32(blobPast, 1000);
    Bytes empty;
    Bytes deep = good;
    for (int i = 0; i < OscPacketValidator::kMaxBundleDepth + 1; ++i)
        deep = Bundle({deep});

    const std::pair<const char*, Bytes*> cases[] = {
        {"bad padding", &badPadding},
        {"string without terminator", &unterminated},
        {"truncated argument", &truncatedArg},
        {"size not a multiple of 4", &oddSize},
        {"type tags without ','", &noComma},
        {"unknown type tag", &unknownTag},
        {"bundle element past datagram", &bundlePast},
        {"negative bundle element", &bundleNegative},
        {"empty bundle element", &bundleZero},
        {"not #bundle", &badBundleName},
        {"bundle shorter than its header", &shortBundle},
        {"blob past datagram", &blobPast},
        {"empty datagram", &empty},
        {"bundles nested too deep", &deep},
    };
    for (auto& [what, bytes] : cases)
    {
        EXPECT_FALSE(port.TreatPacket(guarded.Place(*bytes), bytes->size())) << what;
        EXPECT_EQ(fader->GetValue(), 0.0f) << what;
    }
    EXPECT_TRUE(port.TreatPacket(guarded.Place(good), good.size()));
    EXPECT_FLOAT_EQ(fader->GetValue(), 0.25f);
}

// Thousands of cut and mutated packets from a fixed seed: none may crash or read past its end.
TEST_F(OscFuzzTest, SurvivesCutAndMutatedPackets)
{
    for (const wchar_t* selector : {L"/fader:", L"/xy/pad:", L"/xy/pad:y", L"/a:+*", L"/deep:", L"/c:y"})
        port.GetChannel(selector);
    std::mt19937 rng(20261216);
    int accepted = 0;
    const int rounds = 30000;
    for (int round = 0; round < rounds; ++round)
    {
        Bytes b = Corpus(round);
        const int mutations = 1 + static_cast<int>(rng() % 4);
        for (int m = 0; m < mutations && !b.empty(); ++m)
        {
            const size_t at = rng() % b.size();
            switch (rng() % 6)
            {
            case 0: // cut
                b.resize(at);
                break;
            case 1: // flip a byte
                b[at] = static_cast<char>(rng());
                break;
            case 2: // zero or all ones
                b[at] = (rng() & 1) ? 0 : static_cast<char>(0xFF);
                break;
            case 3: // a random 32-bit word on a word boundary (sizes, lengths)
            {
                size_t w = at & ~size_t(3);
                std::uint32_t v = rng();
                for (int k = 0; k < 4 && w + k < b.size(); ++k)
                    b[w + k] = static_cast<char>(v >> (24 - 8 * k));
                break;
            }
            case 4: // insert a word
                b.insert(b.begin() + static_cast<long>(at & ~size_t(3)), 4, static_cast<char>(rng()));
                break;
            default: // cut to a multiple of 4
                b.resize(at & ~size_t(3));
                break;
            }
        }
        if (port.TreatPacket(guarded.Place(b), b.size()))
            ++accepted;
        for (int k = 0; k < 3; ++k)
            port.Trigger(round * 0.03);
    }
    // Some mutations keep a packet valid (a changed float, a cut after the last argument).
    EXPECT_GT(accepted, 0);
    EXPECT_LT(accepted, rounds);
}
