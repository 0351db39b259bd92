/*
 * Writes wide text to a C stream as UTF-16LE and reads a whole stream back as wide text. Printf
 * formats into a bounded buffer and Puts takes the text as it is; both then go through WriteUtf16,
 * which converts in memory before a single fwrite. Reading picks the decoder by the byte-order
 * mark and treats text without one as UTF-8. A failed allocation is reported through the return
 * value and does not leave as an exception.
 */
#include "SystemAdapters/WXW/WXZelFile.h"

#include "Framework/T_Installable.h"
#include "Framework/Trace.h"
#include "System/StringService.h"

#include <cstdarg>
#include <cstring>
#include <cwchar>
#include <new>
#include <vector>

namespace
{
const size_t kPrintfChars = 16384;

// Writes wide text as UTF-16LE; false when the conversion or the write fails.
bool WriteUtf16(FILE* stream, const wchar_t* text, size_t chars)
{
    if (stream == nullptr)
        return false;
    if (chars == 0)
        return true;
    StringService* strings = T_Installable<StringService>::Instance();
    if (strings == nullptr)
        return false;
    std::vector<unsigned char> bytes;
    try
    {
        // Four bytes per wchar_t are enough for either width: a character outside the basic plane
        // takes two UTF-16 units, and no character takes more.
        bytes.resize(chars * 4);
    }
    catch (const std::bad_alloc&)
    {
        return false;
    }
    unsigned long inBytes = chars * sizeof(wchar_t);
    unsigned long outBytes = bytes.size();
    const bool converted = strings->Native_to_UTF16LE(text, inBytes, bytes.data(), outBytes);
    // Whatever was converted is written before the conversion result is returned, so a false
    // result can still leave text in the stream.
    if (outBytes > 0 && fwrite(bytes.data(), 1, outBytes, stream) != outBytes)
        return false;
    return converted;
}
} // namespace

int WXZelFile::Printf(const wchar_t* format, ...)
{
    std::vector<wchar_t> buffer;
    try
    {
        buffer.assign(kPrintfChars, 0);
    }
    catch (const std::bad_alloc&)
    {
        return 0;
    }
    va_list args;
    va_start(args, format);
    vswprintf(buffer.data(), kPrintfChars, format != nullptr ? format : L"", args);
    va_end(args);
    // Keeps wcslen inside the buffer when the formatted text reaches its end.
    buffer[kPrintfChars - 1] = 0;
    return WriteUtf16(stream_, buffer.data(), wcslen(buffer.data())) ? 1 : 0;
}

// Whole documents go through here, so the text is not cut to the format buffer.
int WXZelFile::Puts(const wchar_t* text)
{
    // Null text counts as written, even without a stream.
    if (text == nullptr)
        return 1;
    return WriteUtf16(stream_, text, wcslen(text)) ? 1 : 0;
}

bool WXZelFile::GetTextContent(std::wstring& text)
{
    if (stream_ == nullptr)
        return false;
    if (fseek(stream_, 0, SEEK_END) != 0)
        return false;
    const long size = ftell(stream_);
    if (size < 0 || fseek(stream_, 0, SEEK_SET) != 0)
        return false;
    if (size == 0)
    {
        text.clear();
        return true;
    }
    std::vector<unsigned char> bytes;
    try
    {
        // The four extra zero bytes end the text for the std::string built from this buffer below,
        // which has no length of its own.
        bytes.assign(static_cast<size_t>(size) + 4, 0);
    }
    catch (const std::bad_alloc&)
    {
        return false;
    }
    if (fread(bytes.data(), 1, static_cast<size_t>(size), stream_) != static_cast<size_t>(size))
        return false;

    const bool bigEndian = size >= 2 && bytes[0] == 0xFE && bytes[1] == 0xFF;
    const bool littleEndian = size >= 2 && bytes[0] == 0xFF && bytes[1] == 0xFE;
    if (bigEndian || littleEndian)
    {
        // Like bad UTF-8, a broken character costs that character only, not the whole text.
        size_t bad = std::wstring::npos;
        text = StringService::DecodeUtf16(bytes.data() + 2, static_cast<size_t>(size) - 2, bigEndian, &bad);
        if (bad != std::wstring::npos)
            Trace::UserLog(__FILE_NAME__, __LINE__,
                           L"Unpaired UTF-16 surrogate at byte %lu replaced by U+FFFD (and any later ones)",
                           static_cast<unsigned long>(bad + 2));
        // Cuts at the first zero character, as the UTF-8 path does by reading up to the first zero
        // byte.
        const size_t end = text.find(L'\0');
        if (end != std::wstring::npos)
            text.resize(end);
        return true;
    }
    text = StringService::Convert(std::string(reinterpret_cast<const char*>(bytes.data())));
    return true;
}
