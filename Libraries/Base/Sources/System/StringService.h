#pragma once

#include "Framework/T_Installable.h"

#include <string>

class wxString;

// Every conversion of text leaving or entering the program's wide form goes through here.
// "Native" is wide text (wchar_t, UTF-32), "MultiByte" is UTF-8.
// Installed once as T_Installable<StringService>::instance_; stateless after creation.
class StringService : public T_Installable<StringService>
{
public:
    ~StringService() override = default;

    // Byte-counted conversions. On entry outputBytes is the size of output; on return inputBytes
    // holds the input bytes not consumed and outputBytes the bytes produced. False when the
    // converter is missing or the conversion stopped early (what was produced stays in output).
    virtual bool UTF16LE_to_Native(const void* input, unsigned long& inputBytes, void* output,
                                   unsigned long& outputBytes) = 0;
    virtual bool Native_to_UTF16LE(const void* input, unsigned long& inputBytes, void* output,
                                   unsigned long& outputBytes) = 0;
    virtual bool MultiByte_to_Native(const void* input, unsigned long& inputBytes, void* output,
                                     unsigned long& outputBytes) = 0;
    virtual bool Native_to_MultiByte(const void* input, unsigned long& inputBytes, void* output,
                                     unsigned long& outputBytes) = 0;

    // Lossy: characters from 128 up become '?'.
    static std::string Convert(const std::wstring& text);
    // Forgiving UTF-8 decoding: every byte that does not decode becomes one '?'.
    static std::wstring Convert(const std::string& text);

    // Wide text into the toolkit's string, for the libraries below the user interface that fill one.
    static void Native_to_Toolkit(const std::wstring& text, wxString& out);

    // Wide text (up to its first NUL) to UTF-8 through the installed service; out unchanged on failure.
    static bool Native_to_MultiByte(const std::wstring& text, std::string& out);

    static bool UTF16BE_to_Native(const void* input, unsigned long& inputBytes, void* output,
                                  unsigned long& outputBytes);
    static bool Native_to_UTF16BE(const void* input, unsigned long& inputBytes, void* output,
                                  unsigned long& outputBytes);

    // UTF-16 text to wide text. An unpaired surrogate (and a last odd byte) becomes U+FFFD;
    // firstBad, when given, receives the byte offset of the first one, or npos when there is none.
    static std::wstring DecodeUtf16(const unsigned char* bytes, size_t size, bool bigEndian,
                                    size_t* firstBad = nullptr);

    static void ToUpper(std::wstring& text);
    static void ToUpper(wchar_t* text);
    static void ToLower(std::wstring& text);
    static void ToLower(wchar_t* text);

    // Replaces every occurrence of from (non-empty) by to; inserted text is never searched again.
    static void replace(std::string& text, const std::string& from, const std::string& to);
};
