#pragma once

// Decides the encoding of a text file's bytes: byte-order marks, UTF-8, UTF-16 without a mark
// (by its line breaks, then by where its zero bytes fall), else single-byte text.
class TextEncodingDetect
{
public:
    enum Encoding
    {
        None = 0, // not text (holds zero bytes)
        ANSI = 1, // single-byte text in an unspecified code page
        ASCII = 2,
        UTF8_BOM = 3,
        UTF8_NOBOM = 4,
        UTF16_LE_BOM = 5,
        UTF16_LE_NOBOM = 6,
        UTF16_BE_BOM = 7,
        UTF16_BE_NOBOM = 8
    };

    Encoding DetectEncoding(const unsigned char* data, unsigned long length) const;

    // Each rule answers None when it cannot decide.
    Encoding CheckBOM(const unsigned char* data, unsigned long length) const;
    Encoding CheckUTF8(const unsigned char* data, unsigned long length) const;
    Encoding CheckUTF16NewlineChars(const unsigned char* data, unsigned long length) const;
    Encoding CheckUTF16ASCII(const unsigned char* data, unsigned long length) const;
    bool DoesContainNulls(const unsigned char* data, unsigned long length) const;

    static int GetBOMLengthFromEncodingMode(Encoding encoding);

    // Each only for 1..99.
    void SetUtf16UnexpectedNullPercent(int percent);
    void SetUtf16ExpectedNullPercent(int percent);

private:
    bool nulMeansBinary = true;
    int highNulPercent = 70;
    int lowNulPercent = 10;
};
