#pragma once

#include <string>

#include "Services/VisualSources/FlashPlayers/FlashVariable.h"
#include "Services/VisualSources/FlashPlayers/TextPlayer.h"
#include "Services/VisualSources/MoviePlayers/MoviePlayer.h"

// The base of movie sources whose pictures a movie program draws (hosted Flash movies, the text
// movies): it talks to its movie only through named movie variables, which the concrete player
// reads and writes. On top of them it pushes the standard variables before each drawn frame, takes
// a duration the movie declares ("duration"), carries the cell's editable text into "statement" or
// "text" (a literal, a clock request "var://...", or the path of a text or subtitle file whose due
// line is shown), and gives subtitle movies their settings from the movie's file name.
//
// Values travel as wide text: integers "%d", floats "%.3f", truth values "1" or "0".
//
// Threads: OnInit and the standard variables' pushes run on the player's drawing thread; SetText,
// SetParameter and the line navigation on the caller's thread (the concrete player carries their
// variable operations to its drawing thread). No lock guards the fields: a parameter value is one
// float read at the next update; text, lineIndex and timeOffsetMs are written by OnInit and by
// SetText and the navigation, and only the latter use the text file.
class FlashMoviePlayer : public MoviePlayer
{
public:
    struct SubtitleSettings
    {
        int isSubtitleMovie = 0;
        int textSize = 0;
        wchar_t font[64] = {};
        int italic = 0;
        int boxWidth = 0;
        int boxHeight = 0;
        int boxX = 0;
        int boxY = 0;
        int zoomStart = 0;
        int zoomEnd = 0;
        int zoomTime = 0;
        int backgroundLuminance = 0;
    };

    explicit FlashMoviePlayer(const wchar_t* path);
    ~FlashMoviePlayer() override;

    int GetParameterCount() override { return static_cast<int>(parameterCount); }
    void SetParameter(unsigned index, float value) override;
    bool SetText(const wchar_t* text) override;
    bool HasEditableText() override { return hasStatement || hasText; }

    // Called by the concrete player on its drawing thread once the movie is loaded and its frame
    // count and rate are known.
    virtual bool OnInit();
    virtual bool HasVariable(const wchar_t* name) = 0;
    virtual bool GetVariableValue(const wchar_t* name, std::wstring& value) = 0;
    virtual bool SetVariableValue(const wchar_t* name, const wchar_t* value) = 0;
    virtual bool SetFlashVars(const wchar_t* vars) = 0;

    void GoToNextLine();
    void GoToPreviousLine();
    void GoToFirstLine() { lineIndex = 0; }
    void GoToLine(int) {}

    // The editable text as last pushed (after clock or file resolution).
    const std::wstring& GetText() const { return text; }
    const SubtitleSettings& GetSubtitleSettings() const { return subtitle; }
    bool HasDuration() const { return hasDuration; }
    ZentilFlashVariableParamList& GetVariables() { return variables; }

    static void SetFrameRateDivider(int divider) { frameRateDivider_ = divider < 1 ? 1 : divider; }
    static int GetFrameRateDivider() { return frameRateDivider_; }

protected:
    // Lower-cases the path and, when it holds "subtitle_", fills the subtitle settings from the
    // name's tokens; answers whether the movie is a subtitle movie.
    bool isSubtitle();
    void setSubtitleVariables();
    // A clock request ("var://time_hm" ...) formats the clock into `text`; answers whether it was one.
    bool processTextInputVariable(const wchar_t* request);
    // Seconds since the movie started playing (the timers' text).
    double secondsPlayed() const;
    std::wstring createTimeString(const char* format);
    std::wstring createTimeString(const char* format, int seconds);

    // Milliseconds since the source started, plus the navigation offset, at least 0.
    int textFileTime();

    bool hasStatement = false;
    bool hasText = false;
    bool hasDuration = false;
    unsigned parameterCount = 0;
    std::wstring text = L"_TEXT_";
    ZentilFlashVariableParamList variables;
    SubtitleSettings subtitle;
    // Set by the concrete player while it is open only to take a snapshot.
    bool snapshotMode = false;
    TextPlayer textFile;
    int lineIndex = 0;
    int timeOffsetMs = 0;

    static int frameRateDivider_;
};
