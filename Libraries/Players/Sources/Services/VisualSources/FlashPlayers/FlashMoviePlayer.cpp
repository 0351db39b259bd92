/*
 * Drives a movie through its named variables: it finds out at start which ones the movie has, then
 * pushes subtitle settings and editable text into them. OnInit has to run first, because SetText
 * uses the flags it sets to choose the target variable. SetText resolves its input to a clock
 * string, a line of a text file or the literal itself, and keeps the result in text. Line
 * navigation only moves an index or a time offset, which the next SetText that resolves a file
 * path takes into account.
 */
#include "Services/VisualSources/FlashPlayers/FlashMoviePlayer.h"

#include <cwchar>
#include <cwctype>
#include <ctime>
#include <vector>

#include "Framework/TimeService.h"
#include "System/StringService.h"

// Shared by all players. The setter raises anything below 1 to 1, so the divider is never zero or
// negative.
int FlashMoviePlayer::frameRateDivider_ = 1;

// The variable list receives this before the concrete player is constructed, so its constructor
// must not call the pure virtual variable functions.
FlashMoviePlayer::FlashMoviePlayer(const wchar_t* path) : MoviePlayer(path), variables(this) {}

FlashMoviePlayer::~FlashMoviePlayer() = default;

void FlashMoviePlayer::SetParameter(unsigned index, float value)
{
    variables.SetParameterValue(index, value);
}

bool FlashMoviePlayer::OnInit()
{
    variables.Reset();
    // SetText skips a value equal to text, so resetting it here lets the cell's text be pushed
    // again to a newly loaded movie.
    text = L"_TEXT_";
    hasStatement = HasVariable(L"statement");
    hasText = HasVariable(L"text");
    hasDuration = false;
    std::wstring value;
    if (HasVariable(L"duration") && GetVariableValue(L"duration", value))
    {
        float seconds = 0.0f;
        // Catches a character after the number: "12.5" converts one item and is accepted, "12.5s"
        // converts two and is ignored, and "abc" converts none.
        wchar_t rest = 0;
        // One number and nothing after it.
        if (std::swscanf(value.c_str(), L"%f %lc", &seconds, &rest) == 1)
        {
            hasDuration = true;
            SetDuration(seconds);
        }
    }
    // This has to follow the setting of hasStatement, which setSubtitleVariables reads, and
    // isSubtitle has to fill the settings before they are pushed.
    if (isSubtitle())
        setSubtitleVariables();
    variables.Update(0.0);
    parameterCount = static_cast<unsigned>(variables.GetParameterCount());
    lineIndex = 0;
    timeOffsetMs = 0;
    return MoviePlayer::onInit();
}

bool FlashMoviePlayer::isSubtitle()
{
    std::wstring path = fileName_;
    StringService::ToLower(path);
    // The whole path is searched, so a folder name containing "subtitle_" matches as well, and the
    // tokens then start there.
    const size_t at = path.find(L"subtitle_");
    if (at == std::wstring::npos)
        return false;

    subtitle = SubtitleSettings();
    subtitle.isSubtitleMovie = 1;
    subtitle.zoomStart = 100;
    subtitle.zoomEnd = 100;
    subtitle.zoomTime = 0;

    std::vector<std::wstring> tokens;
    // For "subtitle_lucida_lower_trsp_ital_zoom.swf" the tokens are subtitle, lucida, lower, trsp,
    // ital and zoom.swf. Token 0 is the marker, and the last one keeps the file extension.
    const std::wstring rest = path.substr(at);
    size_t start = 0;
    for (;;)
    {
        const size_t end = rest.find(L'_', start);
        tokens.push_back(rest.substr(start, end == std::wstring::npos ? std::wstring::npos : end - start));
        if (end == std::wstring::npos)
            break;
        start = end + 1;
    }

    auto setFont = [&](const std::wstring& font)
    {
        std::wcsncpy(subtitle.font, font.c_str(), 63);
        subtitle.font[63] = 0;
    };
    const int W = GetWidth();
    const int H = GetHeight();
    // Each position has its own meaning, so tokens cannot be swapped or left out in the middle. A
    // missing token, or an unknown one after the font, leaves the default in place.
    for (size_t i = 1; i < tokens.size() && i <= 5; ++i)
    {
        const std::wstring& token = tokens[i];
        switch (i)
        {
        case 1:
            if (token == L"trebuchet")
                setFont(L"Trebuchet MS");
            else if (token == L"lucida")
                setFont(L"Lucida Grande");
            else if (token == L"palatino")
                setFont(L"Palatino");
            else
                setFont(token);
            break;
        case 2:
            if (token == L"full")
            {
                subtitle.boxX = W / 2;
                subtitle.boxY = H / 2;
                subtitle.boxWidth = snapshotMode ? W : 3 * W / 4;
                subtitle.boxHeight = snapshotMode ? 3 * H / 5 : 2 * H / 5;
                subtitle.textSize = 0;
            }
            else if (token == L"lower")
            {
                subtitle.boxX = W / 2;
                // Multiplying before dividing keeps the integer result close: for a height of 1080
                // outside snapshot mode, 13 * 1080 / 16 gives 877, and the box height becomes 405.
                subtitle.boxY = snapshotMode ? 3 * H / 4 : 13 * H / 16;
                subtitle.boxWidth = snapshotMode ? W : 3 * W / 4;
                subtitle.boxHeight = snapshotMode ? H / 2 : 6 * H / 16;
                subtitle.textSize = 0;
            }
            break;
        case 3:
            if (token == L"trsp")
                subtitle.backgroundLuminance = 0;
            else if (token == L"solid")
                subtitle.backgroundLuminance = 128;
            break;
        case 4:
            if (token == L"std")
                subtitle.italic = 0;
            else if (token == L"ital")
                subtitle.italic = 1;
            break;
        case 5:
            if (token == L"static.swf")
            {
                subtitle.zoomStart = 100;
                subtitle.zoomEnd = 100;
                subtitle.zoomTime = 0;
            }
            else if (token == L"zoom.swf")
            {
                subtitle.zoomStart = 50;
                subtitle.zoomEnd = 100;
                subtitle.zoomTime = 1000;
            }
            break;
        default:
            break;
        }
    }
    return true;
}

void FlashMoviePlayer::setSubtitleVariables()
{
    // Movies need not declare all the variables, so one that is missing is skipped.
    auto pushInt = [this](const wchar_t* name, int value)
    {
        if (!HasVariable(name))
            return;
        wchar_t formatted[64];
        std::swprintf(formatted, 64, L"%d", value);
        SetVariableValue(name, formatted);
    };
    pushInt(L"text_size", subtitle.textSize);
    if (HasVariable(L"text_font"))
        SetVariableValue(L"text_font", subtitle.font);
    pushInt(L"text_italic", subtitle.italic);
    pushInt(L"text_box_width", subtitle.boxWidth);
    pushInt(L"text_box_height", subtitle.boxHeight);
    pushInt(L"text_box_position_x", subtitle.boxX);
    pushInt(L"text_box_position_y", subtitle.boxY);
    pushInt(L"zoom_start", subtitle.zoomStart);
    pushInt(L"zoom_end", subtitle.zoomEnd);
    pushInt(L"zoom_time", subtitle.zoomTime);
    pushInt(L"background_luminance", subtitle.backgroundLuminance);
    pushInt(L"buffer_width", GetWidth());
    pushInt(L"buffer_height", GetHeight());
    // This placeholder goes straight to the movie and is not stored in text, so GetText does not
    // report it.
    if (hasStatement)
        SetVariableValue(L"statement", L"Subtitle \u5b57\u5e55");
}

int FlashMoviePlayer::textFileTime()
{
    const double now = TimeService::Instance()->GetTime();
    // Started at 10.0 s, with the clock at 12.5 s and an offset of 1000, this gives 3500. Stepping
    // back can make the sum negative, hence the lower limit of 0.
    int t = static_cast<int>((now - GetStartTime()) * 1000.0) + timeOffsetMs;
    return t < 0 ? 0 : t;
}

bool FlashMoviePlayer::SetText(const wchar_t* newText)
{
    const wchar_t* given = newText ? newText : L"";
    if (text == given)
        return true;
    if (!processTextInputVariable(given))
    {
        // Set before loading, so a path that cannot be loaded is shown as it was given.
        text = given;
        // Only a full path names a file: a word typed into a cell is never looked up in the
        // program's working folder.
        if (given[0] != L'/')
            textFile.freeText();
        else if (textFile.loadText(given))
        {
            TextLine line;
            bool due = false;
            if (textFile.isTimeBased())
                due = textFile.getLineAtMillisecTime(line, textFileTime());
            else if (textFile.getNumLines() > 0)
                due = textFile.getLineAtIndex(line, lineIndex % textFile.getNumLines());
            if (due)
                textFile.copyText(text, line);
            else
                text.clear();
        }
    }
    // A movie that has both variables gets its text only in "statement".
    if (hasStatement)
        return SetVariableValue(L"statement", text.c_str());
    if (hasText)
        return SetVariableValue(L"text", text.c_str());
    return true;
}

std::wstring FlashMoviePlayer::createTimeString(const char* format)
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char bytes[256];
    // strftime returns 0 when the result does not fit, and building the string from that length
    // then gives an empty text.
    const size_t length = std::strftime(bytes, sizeof bytes, format, &local);
    return StringService::Convert(std::string(bytes, length));
}

std::wstring FlashMoviePlayer::createTimeString(const char* format, int seconds)
{
    // Minutes and seconds within the hour of a count of seconds.
    std::tm elapsed{};
    // Whole hours are dropped: 3725 seconds leave 125, shown as 02:05 with "%M:%S". A negative
    // count becomes 0.
    const int within = seconds < 0 ? 0 : seconds % 3600;
    elapsed.tm_min = within / 60;
    elapsed.tm_sec = within % 60;
    char bytes[256];
    const size_t length = std::strftime(bytes, sizeof bytes, format, &elapsed);
    return StringService::Convert(std::string(bytes, length));
}

double FlashMoviePlayer::secondsPlayed() const
{
    // A movie not started yet has played for no time, whatever the clock says.
    return GetStartCount() > 0 ? TimeService::Instance()->GetTime() - GetStartTime() : 0.0;
}

bool FlashMoviePlayer::processTextInputVariable(const wchar_t* request)
{
    // Names must match exactly after this prefix. An unknown one returns false with text
    // unchanged, and SetText then treats it as a literal.
    if (std::wcsncmp(request, L"var://", 6) != 0)
        return false;
    const std::wstring name(request);
    if (name == L"var://time_date")
        text = createTimeString("%c");
    else if (name == L"var://time_hm")
        text = createTimeString("%H:%M");
    else if (name == L"var://time_am_pm")
        text = createTimeString("%r");
    else if (name == L"var://time_year_day")
        text = createTimeString("%Y-%j");
    else if (name == L"var://timer_ms")
        text = createTimeString("%M:%S", static_cast<int>(secondsPlayed()));
    else if (name == L"var://timer_milli")
    {
        // Keeps the fraction that timer_ms cuts off: after 65.9 seconds this gives "65.900" and
        // timer_ms gives "01:05".
        wchar_t formatted[64];
        std::swprintf(formatted, 64, L"%0.3f", secondsPlayed());
        text = formatted;
    }
    else
        return false;
    return true;
}

void FlashMoviePlayer::GoToNextLine()
{
    // A timed file moves by shifting its clock: at 4000 ms with the next event 1500 ms away, the
    // offset grows by 1500 and playback continues from 5500. An untimed file stops at its last
    // line.
    if (textFile.isTimeBased())
        timeOffsetMs += textFile.getDeltaTimeToNextEvent(textFileTime());
    else if (lineIndex < textFile.getNumLines() - 1)
        ++lineIndex;
}

void FlashMoviePlayer::GoToPreviousLine()
{
    // The same shift backwards. In an untimed file the index stops at 0 and does not wrap to the
    // end.
    if (textFile.isTimeBased())
        timeOffsetMs -= textFile.getDeltaTimeToPreviousEvent(textFileTime());
    else if (lineIndex > 0)
        --lineIndex;
}
