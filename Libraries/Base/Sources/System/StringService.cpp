/*
 * Converts text between wide, UTF-8 and UTF-16 forms, and offers case mapping and replacement.
 * Some conversions are done here in full; the others go to the installed StringService and fail
 * when there is none. The big-endian ones reuse the service's little-endian conversions and swap
 * the bytes before or after. Byte counts passed by reference carry a size in and a result out.
 */
#include "System/StringService.h"

#include "Files/Utf8.h"
#include "Framework/T_Installable.h"

#include <cwctype>
#include <vector>

namespace
{
StringService* Installed()
{
    return T_Installable<StringService>::Instance();
}

// Swaps in place; the bound i + 1 < bytes leaves an odd last byte alone.
void SwapUnits(unsigned char* data, unsigned long bytes)
{
    for (unsigned long i = 0; i + 1 < bytes; i += 2)
        std::swap(data[i], data[i + 1]);
}
} // namespace

// ASCII only: each other wchar_t becomes one '?', so the result has as many characters as the
// input.
std::string StringService::Convert(const std::wstring& text)
{
    std::string out(text.size(), '?');
    for (size_t i = 0; i < text.size(); ++i)
        if (static_cast<unsigned long>(text[i]) < 128)
            out[i] = static_cast<char>(text[i]);
    return out;
}

// Decodes UTF-8, one wchar_t for each code point.
std::wstring StringService::Convert(const std::string& text)
{
    std::wstring out;
    out.reserve(text.size());
    size_t i = 0;
    while (i < text.size())
    {
        char32_t cp = 0;
        const size_t len =
            Utf8::Decode(reinterpret_cast<const unsigned char*>(text.data()) + i, text.size() - i, cp);
        // A length of 0 means nothing could be decoded here. Stepping one byte on keeps the loop
        // moving and lets it pick up again at the next good sequence.
        if (len == 0)
        {
            out.push_back(L'?');
            ++i;
        }
        else
        {
            out.push_back(static_cast<wchar_t>(cp));
            i += len;
        }
    }
    return out;
}

bool StringService::Native_to_MultiByte(const std::wstring& text, std::string& out)
{
    StringService* service = Installed();
    if (service == nullptr)
        return false;
    // Stops at the first NUL, so text after an embedded one is not converted.
    const size_t chars = wcsnlen(text.c_str(), text.size());
    // Room for six bytes a character and one spare: 10 characters get 61 bytes.
    std::vector<char> buffer(chars * 6 + 1);
    unsigned long inBytes = chars * sizeof(wchar_t);
    // Goes in as the buffer's capacity; afterwards it is taken as the number of bytes written,
    // which sets the length of `out`.
    unsigned long outBytes = buffer.size();
    if (!service->Native_to_MultiByte(text.c_str(), inBytes, buffer.data(), outBytes))
        return false;
    out.assign(buffer.data(), outBytes);
    return true;
}

bool StringService::UTF16BE_to_Native(const void* input, unsigned long& inputBytes, void* output,
                                      unsigned long& outputBytes)
{
    StringService* service = Installed();
    if (service == nullptr)
        return false;
    // Only whole two-byte units are converted; an odd last byte is counted as left over below.
    const unsigned long even = inputBytes & ~1UL;
    std::vector<unsigned char> swapped;
    try
    {
        // The swap needs a copy because the caller's input is const.
        swapped.assign(static_cast<const unsigned char*>(input),
                       static_cast<const unsigned char*>(input) + even);
    }
    catch (const std::bad_alloc&)
    {
        return false;
    }
    SwapUnits(swapped.data(), even);
    unsigned long left = even;
    const bool ok = service->UTF16LE_to_Native(swapped.data(), left, output, outputBytes);
    // Reports the bytes not consumed: what the service left in `left` plus the odd byte. For 7
    // bytes in, with 0 left by the service, that is 1.
    inputBytes = left + (inputBytes - even);
    return ok;
}

bool StringService::Native_to_UTF16BE(const void* input, unsigned long& inputBytes, void* output,
                                      unsigned long& outputBytes)
{
    StringService* service = Installed();
    if (service == nullptr)
        return false;
    const bool ok = service->Native_to_UTF16LE(input, inputBytes, output, outputBytes);
    // Swaps the service's output where it lies, whether or not the call succeeded, over the count
    // it left in outputBytes.
    SwapUnits(static_cast<unsigned char*>(output), outputBytes);
    return ok;
}

std::wstring StringService::DecodeUtf16(const unsigned char* bytes, size_t size, bool bigEndian,
                                        size_t* firstBad)
{
    const size_t none = std::wstring::npos;
    size_t bad = none;
    auto unit = [bytes, bigEndian](size_t at)
    {
        return bigEndian ? static_cast<unsigned>(bytes[at] << 8 | bytes[at + 1])
                         : static_cast<unsigned>(bytes[at + 1] << 8 | bytes[at]);
    };
    std::wstring text;
    text.reserve(size / 2);
    size_t at = 0;
    for (; at + 1 < size; at += 2)
    {
        const unsigned u = unit(at);
        // A high surrogate counts as a pair only when a whole low one follows. D83D DE00 gives
        // 0x10000 + (0x3D << 10) + 0x200 = 0x1F600, and the second unit is then skipped.
        if (u >= 0xD800 && u <= 0xDBFF && at + 3 < size && unit(at + 2) >= 0xDC00 && unit(at + 2) <= 0xDFFF)
        {
            text += static_cast<wchar_t>(0x10000 + ((u - 0xD800) << 10) + (unit(at + 2) - 0xDC00));
            at += 2;
        }
        else if (u >= 0xD800 && u <= 0xDFFF)
        {
            // A surrogate without its partner becomes the replacement character, and decoding goes
            // on with the next unit. Only the first such byte offset is kept.
            text += static_cast<wchar_t>(0xFFFD);
            if (bad == none)
                bad = at;
        }
        else
            text += static_cast<wchar_t>(u);
    }
    // True only for an odd size: with 5 bytes the loop ends at 4 and the lone byte becomes one
    // replacement character.
    if (at < size)
    {
        text += static_cast<wchar_t>(0xFFFD);
        if (bad == none)
            bad = at;
    }
    // npos here tells the caller that nothing had to be replaced.
    if (firstBad != nullptr)
        *firstBad = bad;
    return text;
}

void StringService::ToUpper(std::wstring& text)
{
    // Maps one character to one character by the C locale in force, so the length never changes.
    for (wchar_t& c : text)
        c = static_cast<wchar_t>(std::towupper(static_cast<wint_t>(c)));
}

void StringService::ToUpper(wchar_t* text)
{
    // A null pointer is accepted and does nothing.
    for (; text != nullptr && *text != 0; ++text)
        *text = static_cast<wchar_t>(std::towupper(static_cast<wint_t>(*text)));
}

void StringService::ToLower(std::wstring& text)
{
    for (wchar_t& c : text)
        c = static_cast<wchar_t>(std::towlower(static_cast<wint_t>(c)));
}

void StringService::ToLower(wchar_t* text)
{
    for (; text != nullptr && *text != 0; ++text)
        *text = static_cast<wchar_t>(std::towlower(static_cast<wint_t>(*text)));
}

void StringService::replace(std::string& text, const std::string& from, const std::string& to)
{
    // An empty `from` would match at every position and the loop would not end.
    if (from.empty() || from == to)
        return;
    size_t pos = 0;
    while ((pos = text.find(from, pos)) != std::string::npos)
    {
        text.replace(pos, from.size(), to);
        // Continues after the inserted text, so `to` may contain `from`: "a" to "aa" turns "aab"
        // into "aaaab" and stops.
        pos += to.size();
    }
}
