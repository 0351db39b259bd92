/*
 * Reads a text file whole into one malloc'd buffer and splits it into an array of lines that point
 * into that buffer. When SubRip timing lines are found, three passes fold dialogue numbers, times
 * and text into shared entries, in place. The time and index queries then walk or index this
 * array, and copyText decodes an entry with the encoding detected at load. Because entries borrow
 * from the buffer, a new load replaces both, and an entry handed out earlier must not be used
 * after it.
 */
#include "Services/VisualSources/FlashPlayers/TextPlayer.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <regex>
#include <sys/stat.h>

#include "Files/Utf8.h"
#include "System/StringService.h"

namespace
{
// Falls back to UTF-8 when the native conversion fails. Checking and opening both go through here,
// so they name the same file.
std::string pathBytes(const wchar_t* path)
{
    std::string narrow;
    if (StringService::Native_to_MultiByte(std::wstring(path), narrow))
        return narrow;
    narrow.clear();
    for (const wchar_t* c = path; *c; ++c)
        Utf8::Append(narrow, static_cast<char32_t>(*c));
    return narrow;
}

// A subtitle that starts at 0 still counts as timed through its end; only 0 to 0 means no time.
bool hasTime(const TextLine& line)
{
    return line.startMs != 0 || line.endMs != 0;
}

// Two seconds covers the coarsest modification-time tick of the file systems a performer uses.
constexpr int64_t kRacySeconds = 2;
} // namespace

TextPlayer::~TextPlayer()
{
    resetLines();
    freeText();
}

// More than a question: when the path names no regular file, the text held is dropped and the
// answer is false, so loadText then reports that it holds nothing.
bool TextPlayer::needReload(const wchar_t* path)
{
    struct stat64 status;
    if (!path || stat64(pathBytes(path).c_str(), &status) != 0 || !S_ISREG(status.st_mode))
    {
        resetLines();
        freeText();
        return false;
    }
    return stats.racy || stats.path != path || stats.size != static_cast<int64_t>(status.st_size) ||
           stats.modifiedSeconds != status.st_mtim.tv_sec ||
           stats.modifiedNanoseconds != status.st_mtim.tv_nsec ||
           stats.changedSeconds != status.st_ctim.tv_sec ||
           stats.changedNanoseconds != status.st_ctim.tv_nsec || stats.device != status.st_dev ||
           stats.inode != status.st_ino;
}

void TextPlayer::saveFileStats(const wchar_t* path)
{
    struct stat64 status;
    // Cleared first, so that a failed stat leaves a size of -1, which no file matches, and the
    // next load reads again.
    clearStats();
    if (stat64(pathBytes(path).c_str(), &status) != 0)
        return;
    stats.path = path;
    stats.size = status.st_size;
    stats.modifiedSeconds = status.st_mtim.tv_sec;
    stats.modifiedNanoseconds = status.st_mtim.tv_nsec;
    stats.changedSeconds = status.st_ctim.tv_sec;
    stats.changedNanoseconds = status.st_ctim.tv_nsec;
    stats.device = status.st_dev;
    stats.inode = status.st_ino;
    // A write in the same tick as our read leaves the same times: such a file is read again until
    // its times are old enough to tell.
    const int64_t now = static_cast<int64_t>(std::time(nullptr));
    // With a file modified at second 100, a read at 102 is still racy and one at 103 is not,
    // provided the status change is as old.
    stats.racy = stats.modifiedSeconds + kRacySeconds >= now || stats.changedSeconds + kRacySeconds >= now;
}

bool TextPlayer::loadText(const wchar_t* path)
{
    if (needReload(path))
    {
        if (FILE* file = std::fopen(pathBytes(path).c_str(), "rb"))
        {
            char* data = nullptr;
            long size = -1;
            if (std::fseek(file, 0, SEEK_END) == 0)
                size = std::ftell(file);
            // Text files beyond 64 MiB are no subtitles: refuse rather than hold them.
            if (size >= 0 && size <= (64L << 20) && std::fseek(file, 0, SEEK_SET) == 0)
                data = static_cast<char*>(std::malloc(static_cast<size_t>(size) + 4));
            // An empty file passes too, as reading nothing returns 0: the buffer is then held with
            // no lines.
            if (data && std::fread(data, 1, static_cast<size_t>(size), file) == static_cast<size_t>(size))
            {
                data[size] = data[size + 1] = data[size + 2] = data[size + 3] = 0;
                freeText();
                loadText(data, static_cast<int>(size));
                // Must follow the load, because freeText above clears the stats. Taken after the
                // read, they also mark as racy an ordinary write that slipped in between.
                saveFileStats(path);
            }
            else
                std::free(data);
            std::fclose(file);
        }
    }
    return buffer != nullptr;
}

void TextPlayer::loadText(char* data, int length)
{
    // Passing the buffer already held splits it again without freeing it.
    if (data != buffer)
        std::free(buffer);
    buffer = data;
    bufferLength = length;
    resetLines();
    if (!data || length <= 0)
        return;

    TextEncodingDetect detect;
    encoding = detect.DetectEncoding(reinterpret_cast<const unsigned char*>(data),
                                     static_cast<unsigned long>(length));
    // Both comparisons depend on the order of the enumerators: the UTF-16 ones stand last, little
    // endian before big endian.
    const bool wide = encoding >= TextEncodingDetect::UTF16_LE_BOM;
    const bool bigEndian = encoding >= TextEncodingDetect::UTF16_BE_BOM;
    const int unitSize = wide ? 2 : 1;
    // An odd last byte of UTF-16 is left out: 7 bytes make 3 units.
    const int units = length / unitSize;
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(data);
    // Line breaks are sought in whole units, since a UTF-16 character such as U+010A contains a
    // byte of value 10 without being a break.
    auto unitAt = [&](int i) -> unsigned
    {
        if (!wide)
            return bytes[i];
        const unsigned a = bytes[2 * i];
        const unsigned b = bytes[2 * i + 1];
        return bigEndian ? (a << 8 | b) : (b << 8 | a);
    };

    int timing = 0;
    int pos = 0;
    while (pos < units)
    {
        // Swallows a whole run of breaks, so CR LF counts once and blank lines make no entry. The
        // passes below rely on this to find number, time and text next to each other.
        while (pos < units && (unitAt(pos) == 13 || unitAt(pos) == 10))
            ++pos;
        if (pos >= units)
            break;
        const int start = pos;
        while (pos < units && unitAt(pos) != 13 && unitAt(pos) != 10)
            ++pos;
        TextLine line;
        line.byteLength = (pos - start) * unitSize;
        line.text = data + start * unitSize;
        if (decodeSrt(line))
            ++timing;
        addLine(line);
    }
    timeEventCount = timing;
    if (timing > 0)
    {
        // The order matters. A number is an untimed line, so it has to be folded into its timing
        // line before the later passes could take it for text. The lines "7", "00:00:01,000 -->
        // 00:00:02,500", "Hi", "there" become a timing entry numbered 7, then "Hi" from 1000 to
        // 2500, then one entry spanning "Hi" and "there".
        compactDialogNumbers();
        compactTimes();
        compactLines();
    }
}

void TextPlayer::resetLines()
{
    std::free(lines);
    lines = nullptr;
    lineCount = 0;
    lineCapacity = 0;
    timeEventCount = 0;
}

void TextPlayer::freeText()
{
    // Without its stats, the same unchanged file is read again on the next load.
    clearStats();
    resetLines();
    std::free(buffer);
    buffer = nullptr;
    bufferLength = 0;
    encoding = TextEncodingDetect::None;
}

// True only for a timing line. A number line is stored in the entry but answers false, so that the
// caller's count covers timings alone.
bool TextPlayer::decodeSrt(TextLine& line)
{
    static const std::wregex number(L"\\d+");
    static const std::wregex timing(L"(\\d\\d:\\d\\d:\\d\\d,\\d{3}) --> (\\d\\d:\\d\\d:\\d\\d,\\d{3})");
    try
    {
        std::wstring text;
        copyText(text, line);
        // A timing line has 29 characters and a dialogue number that fits 32 bits at most 10: a
        // longer line is text, and never goes through the (recursive) regular expressions.
        if (text.size() > 29)
            return false;
        std::wsmatch match;
        if (std::regex_match(text, number))
        {
            line.number = std::stoi(text);
            return false;
        }
        if (std::regex_match(text, match, timing))
        {
            const int start = timeStringToMs(match[1].str());
            const int end = timeStringToMs(match[2].str());
            line.startMs = start;
            line.endMs = end;
            return true;
        }
    }
    catch (...)
    {
        // Reached, for example, by 9999999999, which matches as a number but overflows std::stoi;
        // the line then stays plain text.
        line.number = 0;
        line.startMs = line.endMs = 0;
    }
    return false;
}

void TextPlayer::addLine(TextLine& line)
{
    if (lineCount == lineCapacity)
    {
        const int capacity = lineCapacity ? lineCapacity * 2 : 64;
        // On failure the old array stays valid and in use. Growing copies raw bytes, so TextLine
        // must remain trivially copyable.
        void* grown = std::realloc(lines, sizeof(TextLine) * static_cast<size_t>(capacity));
        if (!grown)
            return; // the line is dropped
        lines = static_cast<TextLine*>(grown);
        lineCapacity = capacity;
    }
    lines[lineCount++] = line;
}

// One walk over the lines, pair by pair: a matching pair becomes one entry and the walk goes on
// after it; otherwise the line stays as it is. Entries move down in place.
template <class Match, class Merge> void TextPlayer::compactPairs(Match match, Merge merge)
{
    // Never runs ahead of the reading index, so a write cannot overwrite an entry still to be
    // read.
    int kept = 0;
    for (int i = 0; i < lineCount;)
    {
        if (i + 1 < lineCount && match(lines[i], lines[i + 1]))
        {
            lines[kept++] = merge(lines[i], lines[i + 1]);
            i += 2;
        }
        else
            lines[kept++] = lines[i++];
    }
    lineCount = kept;
}

void TextPlayer::compactDialogNumbers()
{
    compactPairs([](const TextLine& a, const TextLine& b) { return a.number != 0 && hasTime(b); },
                 [](const TextLine& a, TextLine b)
                 {
                     b.number = a.number;
                     return b;
                 });
}

// The text entry takes over the times and also the number, so a subtitle that reads just "42" ends
// up with its dialogue's number instead of 42.
void TextPlayer::compactTimes()
{
    compactPairs([](const TextLine& a, const TextLine& b) { return hasTime(a) && !hasTime(b); },
                 [](const TextLine& a, TextLine b)
                 {
                     b.startMs = a.startMs;
                     b.endMs = a.endMs;
                     b.number = a.number;
                     return b;
                 });
}

void TextPlayer::compactLines()
{
    // The entry spans both lines and the line break between them in the buffer.
    compactPairs([](const TextLine& a, const TextLine& b) { return hasTime(a) && !hasTime(b); },
                 [](TextLine a, const TextLine& b)
                 {
                     // With the first line at byte 100, and the second at 107 with 6 bytes, the
                     // entry is 13 bytes long.
                     a.byteLength = static_cast<int>(b.text + b.byteLength - a.text);
                     return a;
                 });
}

// "01:02:03,450" gives 3600000 + 120000 + 3000 + 450 = 3723450. Minutes and seconds are not range
// checked, but even 99:99:99,999 gives 362439999, which fits an int. Non-digits make std::stoi
// throw, which decodeSrt catches.
int TextPlayer::timeStringToMs(const std::wstring& time)
{
    if (time.size() < 10)
        return 0;
    const int hours = std::stoi(time.substr(0, 2));
    const int minutes = std::stoi(time.substr(3, 2));
    const int seconds = std::stoi(time.substr(6, 2));
    const int millis = std::stoi(time.substr(9));
    return hours * 3600000 + minutes * 60000 + seconds * 1000 + millis;
}

// Replaces what out held. A malformed UTF-8 or UTF-16 sequence empties the whole result rather
// than giving part of the line.
void TextPlayer::copyText(std::wstring& out, const TextLine& line) const
{
    out.clear();
    if (!line.text || line.byteLength <= 0)
        return;
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(line.text);
    const size_t size = static_cast<size_t>(line.byteLength);
    switch (encoding)
    {
    case TextEncodingDetect::UTF16_LE_BOM:
    case TextEncodingDetect::UTF16_LE_NOBOM:
    case TextEncodingDetect::UTF16_BE_BOM:
    case TextEncodingDetect::UTF16_BE_NOBOM:
    {
        size_t firstBad = std::wstring::npos;
        const bool bigEndian = encoding >= TextEncodingDetect::UTF16_BE_BOM;
        out = StringService::DecodeUtf16(bytes, size, bigEndian, &firstBad);
        if (firstBad != std::wstring::npos)
            out.clear();
        return;
    }
    case TextEncodingDetect::UTF8_BOM:
    case TextEncodingDetect::UTF8_NOBOM:
        for (size_t i = 0; i < size;)
        {
            char32_t codePoint = 0;
            const size_t used = Utf8::Decode(bytes + i, size - i, codePoint);
            // Zero bytes used means a bad sequence; going on would loop forever at the same place.
            if (used == 0)
            {
                out.clear();
                return;
            }
            out.push_back(static_cast<wchar_t>(codePoint));
            i += used;
        }
        return;
    default:
        // Each byte becomes the character of the same value, as in Latin-1. Reading through
        // unsigned char keeps values above 127 from turning negative.
        out.assign(bytes, bytes + size);
        return;
    }
}

// The copy's text pointer still leads into the player's buffer; on false, out is left untouched.
bool TextPlayer::getLineAtIndex(TextLine& out, int index) const
{
    if (index < 0 || index >= lineCount)
        return false;
    out = lines[index];
    return true;
}

bool TextPlayer::getLineAtMillisecTime(TextLine& out, int t) const
{
    // The end is exclusive: with 1000 to 2000 followed by 2000 to 3000, time 2000 finds the
    // second. Where subtitles overlap, the earlier entry wins, and untimed entries never match.
    for (int i = 0; i < lineCount; ++i)
        if (lines[i].startMs <= t && t < lines[i].endMs)
        {
            out = lines[i];
            return true;
        }
    return false;
}

// Time is cut into intervals from one subtitle's start to the next one's. Before the first start
// the next event is the first subtitle; from the last start on, the previous one is the one before
// it, so that stepping works at both ends of the file.
int TextPlayer::getDeltaTimeToNextEvent(int t) const
{
    if (lineCount < 2)
        return 0;
    // With starts at 1000, 4000 and 9000, time 400 gives 600 and time 5000 gives 4000; from 9000
    // on the answer is 0.
    if (t < lines[0].startMs)
        return lines[0].startMs - t;
    for (int i = 0; i + 1 < lineCount; ++i)
        if (lines[i].startMs <= t && t < lines[i + 1].startMs)
            return lines[i + 1].startMs - t;
    return 0;
}

// Gives a positive distance to step back by, or 0 where there is no earlier subtitle. With starts
// at 1000, 4000 and 9000, time 5000 goes back to 1000 and gives 4000, and time 9500 goes back to
// 4000 and gives 5500. The walk expects entries in order of their start.
int TextPlayer::getDeltaTimeToPreviousEvent(int t) const
{
    if (lineCount < 2)
        return 0;
    for (int i = 0; i + 1 < lineCount; ++i)
        if (lines[i].startMs <= t && t < lines[i + 1].startMs)
            return i > 0 ? t - lines[i - 1].startMs : 0;
    if (t >= lines[lineCount - 1].startMs)
        return t - lines[lineCount - 2].startMs;
    return 0;
}

void TextPlayer::dump() const
{
    std::wstring text;
    for (int i = 0; i < lineCount; ++i)
        copyText(text, lines[i]);
}
