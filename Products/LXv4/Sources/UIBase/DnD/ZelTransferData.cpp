/*
 * Turns a kind and its text into the flat bytes of an item and back: EncodedSize gives the buffer
 * length, Encode fills it, and Decode walks it one 32-bit unit at a time.
 */
#include "UIBase/DnD/ZelTransferData.h"

#include <cstring>

static_assert(sizeof(wchar_t) == 4, "the transfer format carries 32-bit characters");

namespace ZelTransferCodec
{
namespace
{
constexpr std::size_t kUnit = 4;

// Surrogates, D800 to DFFF, are no characters of their own.
bool isCodePoint(uint32_t c)
{
    return c <= 0x10FFFF && (c < 0xD800 || c > 0xDFFF);
}
} // namespace

std::size_t EncodedSize(const std::wstring& text)
{
    return kUnit * text.size() + 2 * kUnit;
}

// For "AB" the type sits at byte 0, the characters at 4 and 8 and the zero at 12: 16 bytes.
void Encode(ZelTransferDataType type, const std::wstring& text, void* buffer)
{
    auto* out = static_cast<unsigned char*>(buffer);
    const int32_t value = type;
    std::memcpy(out, &value, kUnit);
    std::memcpy(out + kUnit, text.data(), kUnit * text.size());
    const uint32_t zero = 0;
    std::memcpy(out + kUnit + kUnit * text.size(), &zero, kUnit);
}

bool Decode(const void* data, std::size_t size, ZelTransferDataType& type, std::wstring& text)
{
    if (!data || size < 2 * kUnit)
        return false;
    const auto* in = static_cast<const unsigned char*>(data);
    // Collected apart, so that the caller's text changes only once the terminator is found.
    std::wstring read;
    // Whole characters only: a last partial one is never read.
    for (std::size_t at = kUnit; at + kUnit <= size; at += kUnit)
    {
        uint32_t c = 0;
        std::memcpy(&c, in + at, kUnit);
        if (c == 0)
        {
            int32_t value = 0;
            std::memcpy(&value, in, kUnit);
            type = static_cast<ZelTransferDataType>(value);
            text = std::move(read);
            return true;
        }
        read.push_back(static_cast<wchar_t>(isCodePoint(c) ? c : 0xFFFD));
    }
    return false;
}
} // namespace ZelTransferCodec
