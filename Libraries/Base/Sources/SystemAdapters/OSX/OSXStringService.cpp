#include "SystemAdapters/OSX/OSXStringService.h"

#include "Files/Utf8.h"

#include <cstring>
#include <iconv.h>

namespace
{
// glibc's name for wchar_t text in native byte order (UTF-32 here).
const char* const kWide = "WCHAR_T";

// Opening a converter loads the C library's conversion module, which costs far more than a
// conversion of a short text; each thread keeps the few it has used open until it ends.
class Converters
{
public:
    ~Converters()
    {
        for (int i = 0; i < count_; ++i)
            iconv_close(entries_[i].cd);
    }

    // A converter in its initial state, or (iconv_t)-1 when the pair is unknown.
    iconv_t Get(const char* to, const char* from)
    {
        for (int i = 0; i < count_; ++i)
            if (std::strcmp(entries_[i].to, to) == 0 && std::strcmp(entries_[i].from, from) == 0)
            {
                iconv(entries_[i].cd, nullptr, nullptr, nullptr, nullptr);
                return entries_[i].cd;
            }
        iconv_t cd = iconv_open(to, from);
        if (cd == reinterpret_cast<iconv_t>(-1) || count_ == kMax)
            return cd;
        entries_[count_++] = {to, from, cd};
        return cd;
    }

    // Closes a converter Get did not keep.
    void Release(iconv_t cd)
    {
        for (int i = 0; i < count_; ++i)
            if (entries_[i].cd == cd)
                return;
        iconv_close(cd);
    }

private:
    struct Entry
    {
        const char* to;
        const char* from;
        iconv_t cd;
    };
    static constexpr int kMax = 8;
    Entry entries_[kMax] = {};
    int count_ = 0;
};

thread_local Converters t_converters;
} // namespace

bool OSXStringService::Run(const char* to, const char* from, const void* input, unsigned long& inputBytes,
                           void* output, unsigned long& outputBytes)
{
    const unsigned long capacity = outputBytes;
    if (output != nullptr && capacity > 0)
        std::memset(output, 0, capacity);
    outputBytes = 0;

    iconv_t cd = t_converters.Get(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1))
        return false;

    char* in = const_cast<char*>(static_cast<const char*>(input));
    size_t inLeft = input != nullptr ? inputBytes : 0;
    // glibc takes any 32-bit value and some ill-formed UTF-8; only well-formed code points are
    // text, so the conversion stops where they end.
    size_t held = 0;
    if (std::strcmp(from, kWide) == 0 && input != nullptr)
    {
        const auto* wide = static_cast<const wchar_t*>(input);
        const size_t count = inLeft / sizeof(wchar_t);
        for (size_t i = 0; i < count; ++i)
        {
            const auto c = static_cast<unsigned long>(wide[i]);
            if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
            {
                held = inLeft - i * sizeof(wchar_t);
                inLeft = i * sizeof(wchar_t);
                break;
            }
        }
    }
    else if (std::strcmp(from, "UTF-8") == 0 && input != nullptr)
    {
        const auto* bytes = static_cast<const unsigned char*>(input);
        size_t i = 0;
        char32_t cp;
        while (i < inLeft)
        {
            const size_t len = Utf8::Decode(bytes + i, inLeft - i, cp);
            if (len == 0)
                break;
            i += len;
        }
        held = inLeft - i;
        inLeft = i;
    }
    char* out = static_cast<char*>(output);
    size_t outLeft = output != nullptr ? capacity : 0;

    const size_t rc = iconv(cd, &in, &inLeft, &out, &outLeft);
    t_converters.Release(cd);

    inputBytes = inLeft + held;
    outputBytes = capacity - (output != nullptr ? outLeft : capacity);
    return rc != static_cast<size_t>(-1) && inLeft == 0 && held == 0;
}

bool OSXStringService::UTF16LE_to_Native(const void* input, unsigned long& inputBytes, void* output,
                                         unsigned long& outputBytes)
{
    return Run(kWide, "UTF-16LE", input, inputBytes, output, outputBytes);
}

bool OSXStringService::Native_to_UTF16LE(const void* input, unsigned long& inputBytes, void* output,
                                         unsigned long& outputBytes)
{
    return Run("UTF-16LE", kWide, input, inputBytes, output, outputBytes);
}

bool OSXStringService::MultiByte_to_Native(const void* input, unsigned long& inputBytes, void* output,
                                           unsigned long& outputBytes)
{
    return Run(kWide, "UTF-8", input, inputBytes, output, outputBytes);
}

bool OSXStringService::Native_to_MultiByte(const void* input, unsigned long& inputBytes, void* output,
                                           unsigned long& outputBytes)
{
    return Run("UTF-8", kWide, input, inputBytes, output, outputBytes);
}
