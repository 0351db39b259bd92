#pragma once

#include <cstdint>
#include <string>

#include "Services/VisualSources/FlashPlayers/TextEncodingDetect.h"

// One line of a text file: where it stands in the file's buffer and, for a subtitle, its times
// and dialogue number.
struct TextLine
{
    int byteLength = 0; // 2 per character unit for UTF-16
    int startMs = 0;
    int endMs = 0;
    int number = 0;
    const char* text = nullptr; // inside the player's buffer, not owned
};

// Reads a text or SubRip subtitle file (again only when it changed), splits it into lines and
// answers which line is due at a time, which line has an index and how far the next or previous
// subtitle is. The file stays in memory as read; lines are decoded to wide text when asked for.
//
// A file counts as changed when its path, size, modification or status-change time, or identity
// differ from the last load, and also while its modification time is too recent to tell two writes
// apart (a rewrite of the same size within the same clock tick).
//
// Threads: used by one thread at a time (its owner's caller).
class TextPlayer
{
public:
    TextPlayer() = default;
    ~TextPlayer();
    TextPlayer(const TextPlayer&) = delete;
    TextPlayer& operator=(const TextPlayer&) = delete;

    // Loads the file when it changed; answers whether a text buffer is held. A path that names no
    // readable file frees the text held.
    bool loadText(const wchar_t* path);
    // Takes ownership of data (malloc'd, freed with free) and splits it.
    void loadText(char* data, int length);

    bool needReload(const wchar_t* path);
    void saveFileStats(const wchar_t* path);
    void resetLines();
    void freeText();

    bool decodeSrt(TextLine& line);
    void addLine(TextLine& line);
    void compactDialogNumbers();
    void compactTimes();
    void compactLines();
    static int timeStringToMs(const std::wstring& time);

    void copyText(std::wstring& out, const TextLine& line) const;
    bool getLineAtIndex(TextLine& out, int index) const;
    bool getLineAtMillisecTime(TextLine& out, int t) const;
    int getNumLines() const { return lineCount; }
    int getNumTimeEvents() const { return timeEventCount; }
    bool isTimeBased() const { return timeEventCount > 0; }
    int getDeltaTimeToNextEvent(int t) const;
    int getDeltaTimeToPreviousEvent(int t) const;
    TextEncodingDetect::Encoding getEncoding() const { return encoding; }
    void dump() const;

private:
    struct FileStats
    {
        std::wstring path;
        int64_t size = -1;
        int64_t modifiedSeconds = 0;
        int64_t modifiedNanoseconds = 0;
        int64_t changedSeconds = 0;
        int64_t changedNanoseconds = 0;
        uint64_t device = 0;
        uint64_t inode = 0;
        bool racy = false; // modified too close to the read to be trusted
    };
    void clearStats() { stats = FileStats(); }

    char* buffer = nullptr;
    int bufferLength = 0;
    TextLine* lines = nullptr;
    int lineCount = 0;
    int lineCapacity = 0;
    int timeEventCount = 0;
    TextEncodingDetect::Encoding encoding = TextEncodingDetect::None;
    FileStats stats;
};
