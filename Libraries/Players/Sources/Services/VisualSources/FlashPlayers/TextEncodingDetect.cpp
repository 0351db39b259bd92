/*
 * Guesses the encoding of a byte buffer by running tests from the most certain to the least and
 * taking the first answer. A mark at the start decides at once, then valid UTF-8, then UTF-16 line
 * breaks, then the share of zero bytes at even and odd positions. What is left is single-byte
 * text, or None if it holds zeros. The tests keep no state between calls; they share only the two
 * percentages and the flag for zero bytes.
 */
#include "Services/VisualSources/FlashPlayers/TextEncodingDetect.h"

TextEncodingDetect::Encoding TextEncodingDetect::DetectEncoding(const unsigned char* data,
                                                                unsigned long length) const
{
    Encoding encoding = CheckBOM(data, length);
    if (encoding != None)
        return encoding;
    // Must follow the mark test, since marked UTF-8 would pass here as UTF8_NOBOM. UTF-16 text
    // gets past this test because a zero byte makes it answer None while nulMeansBinary is true.
    // Empty data ends here as ASCII.
    encoding = CheckUTF8(data, length);
    if (encoding != None)
        return encoding;
    encoding = CheckUTF16NewlineChars(data, length);
    if (encoding != None)
        return encoding;
    encoding = CheckUTF16ASCII(data, length);
    if (encoding != None)
        return encoding;
    if (DoesContainNulls(data, length))
        return nulMeansBinary ? None : ANSI;
    return ANSI;
}

TextEncodingDetect::Encoding TextEncodingDetect::CheckBOM(const unsigned char* data,
                                                          unsigned long length) const
{
    // The later tests do not check the pointer, so null data is allowed only with length 0.
    if (!data)
        return None;
    if (length >= 2 && data[0] == 0xFF && data[1] == 0xFE)
        return UTF16_LE_BOM;
    if (length >= 2 && data[0] == 0xFE && data[1] == 0xFF)
        return UTF16_BE_BOM;
    if (length >= 3 && data[0] == 0xEF && data[1] == 0xBB && data[2] == 0xBF)
        return UTF8_BOM;
    return None;
}

TextEncodingDetect::Encoding TextEncodingDetect::CheckUTF8(const unsigned char* data,
                                                           unsigned long length) const
{
    bool onlyASCII = true;
    unsigned long pos = 0;
    while (pos < length)
    {
        const unsigned char lead = data[pos++];
        if (lead == 0 && nulMeansBinary)
            return None;
        int more;
        // Leads 192 and 193 could only start overlong forms, and those above 244 would pass
        // U+10FFFF, so they are refused. For "é", bytes 195 169, the lead asks for one more byte
        // and 169 lies within 128..191.
        if (lead <= 127)
            more = 0;
        else if (lead >= 194 && lead <= 223)
            more = 1;
        else if (lead >= 224 && lead <= 239)
            more = 2;
        else if (lead >= 240 && lead <= 244)
            more = 3;
        else
            return None;
        // A sequence cut by the end of the data is accepted.
        for (; more > 0 && pos < length; --more)
        {
            const unsigned char next = data[pos++];
            if (next < 128 || next > 191)
                return None;
            onlyASCII = false;
        }
    }
    return onlyASCII ? ASCII : UTF8_NOBOM;
}

TextEncodingDetect::Encoding TextEncodingDetect::CheckUTF16NewlineChars(const unsigned char* data,
                                                                        unsigned long length) const
{
    if (length < 2)
        return None;
    unsigned long little = 0;
    unsigned long big = 0;
    // Walks in whole pairs from offset 0, so a zero is judged with the byte it belongs to; an odd
    // last byte is ignored. A line feed is 10 0 in little-endian order and 0 10 in big-endian
    // order.
    for (unsigned long pos = 0; pos + 1 < length; pos += 2)
    {
        const unsigned char first = data[pos];
        const unsigned char second = data[pos + 1];
        if ((first == 10 || first == 13) && second == 0)
            ++little;
        else if (first == 0 && (second == 10 || second == 13))
            ++big;
        // Breaks in both byte orders contradict each other, so the choice is left to the next
        // test.
        if (little > 0 && big > 0)
            return None;
    }
    if (little > 0)
        return UTF16_LE_NOBOM;
    if (big > 0)
        return UTF16_BE_NOBOM;
    return None;
}

TextEncodingDetect::Encoding TextEncodingDetect::CheckUTF16ASCII(const unsigned char* data,
                                                                 unsigned long length) const
{
    if (length == 0)
        return None;
    unsigned long even = 0;
    unsigned long odd = 0;
    for (unsigned long pos = 0; pos < length; ++pos)
        if (data[pos] == 0)
            (pos % 2 == 0 ? even : odd) += 1;
    // Only half of the bytes are at even positions, hence the factor 2. "Hi" in little-endian
    // order is 72 0 105 0: two zeros at odd positions of 4 bytes give an odd share of 1.0 and an
    // even share of 0.
    const double evenShare = 2.0 * static_cast<double>(even) / static_cast<double>(length);
    const double oddShare = 2.0 * static_cast<double>(odd) / static_cast<double>(length);
    const double high = highNulPercent / 100.0;
    const double low = lowNulPercent / 100.0;
    // Both limits are strict. With the defaults 70 and 10, 100 bytes with 40 odd zeros give 0.8
    // and pass, but 5 even zeros give exactly 0.1 and fail.
    if (oddShare > high && evenShare < low)
        return UTF16_LE_NOBOM;
    if (evenShare > high && oddShare < low)
        return UTF16_BE_NOBOM;
    return None;
}

bool TextEncodingDetect::DoesContainNulls(const unsigned char* data, unsigned long length) const
{
    for (unsigned long pos = 0; pos < length; ++pos)
        if (data[pos] == 0)
            return true;
    return false;
}

// The number of bytes to skip before the text itself; 0 for encodings without a mark.
int TextEncodingDetect::GetBOMLengthFromEncodingMode(Encoding encoding)
{
    switch (encoding)
    {
    case UTF16_LE_BOM:
    case UTF16_BE_BOM:
        return 2;
    case UTF8_BOM:
        return 3;
    default:
        return 0;
    }
}

// Sets the share that the zero-heavy side must exceed; a value out of range leaves the previous
// one in force.
void TextEncodingDetect::SetUtf16UnexpectedNullPercent(int percent)
{
    if (percent > 0 && percent < 100)
        highNulPercent = percent;
}

// Sets the share that the other side must stay below. It is not compared with the upper limit, so
// the caller keeps the two in order.
void TextEncodingDetect::SetUtf16ExpectedNullPercent(int percent)
{
    if (percent > 0 && percent < 100)
        lowNulPercent = percent;
}
