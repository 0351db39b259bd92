/*
 * Drives the movie player through a subclass whose movie is just a table of variables in memory,
 * so no plug-in and no drawing take part. A test builds that movie from a path and a list of
 * variable names, calls OnInit, then changes time, text or parameters and checks which values were
 * pushed. Pushes are logged in order and never written back into the table, so what the player
 * reads stays what the test put there.
 */
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "PlayersTestEnvironment.h"
#include "Services/Channel.h"
#include "Services/ControllerSource.h"
#include "Services/VisualSources/FlashPlayers/FlashMoviePlayer.h"

namespace
{
// A movie of the given variables that records every push.
class RecordingFlashMovie : public FlashMoviePlayer
{
public:
    // Each name becomes a variable with an empty value: HasVariable finds it, but GetVariableValue
    // reports no value until a test fills in values_.
    RecordingFlashMovie(const wchar_t* path, std::vector<std::wstring> names, int width = 1920,
                        int height = 1080)
        : FlashMoviePlayer(path), width_(width), height_(height)
    {
        for (auto& name : names)
            values_[name] = L"";
    }

    int GetWidth() override { return width_; }
    int GetHeight() override { return height_; }
    ZelBitmap* GetBitmap() override { return nullptr; }
    bool HasVariable(const wchar_t* name) override
    {
        // Counts questions about missing names too, so a test can tell how often the player looks
        // for a variable the movie lacks.
        ++asked_[name];
        return values_.count(name) != 0;
    }
    bool GetVariableValue(const wchar_t* name, std::wstring& value) override
    {
        auto it = values_.find(name);
        // A present but empty variable fails like a missing one and leaves the caller's string
        // untouched.
        if (it == values_.end() || it->second.empty())
            return false;
        value = it->second;
        return true;
    }
    bool SetVariableValue(const wchar_t* name, const wchar_t* value) override
    {
        // Accepts names the movie does not have as well, so an unwanted push shows up in the log
        // instead of being dropped.
        pushes_.emplace_back(name, value);
        return true;
    }
    bool SetFlashVars(const wchar_t*) override { return false; }

    int Pushes(const std::wstring& name) const
    {
        int n = 0;
        for (auto& push : pushes_)
            n += push.first == name;
        return n;
    }
    std::wstring Last(const std::wstring& name) const
    {
        // Searches from the newest push backwards. The marker returned for no match keeps "never
        // pushed" apart from "pushed an empty string", which the subtitle test expects between two
        // lines.
        for (auto it = pushes_.rbegin(); it != pushes_.rend(); ++it)
            if (it->first == name)
                return it->second;
        return L"<none>";
    }
    void SetSnapshotMode(bool on) { snapshotMode = on; }
    // Puts the text file's clock at `ms` now (the source is not started: its start time is 0).
    void SetTextTime(int ms)
    {
        // The offset has to be cleared before the clock is read, or the old offset would be taken
        // off the new one. With a raw clock of 700 and ms = 2500 the offset becomes 1800.
        timeOffsetMs = 0;
        timeOffsetMs = ms - textFileTime();
    }
    int TextTime() { return textFileTime(); }

    std::map<std::wstring, std::wstring> values_;
    std::map<std::wstring, int> asked_;
    std::vector<std::pair<std::wstring, std::wstring>> pushes_;

protected:
    void grabFrame(VisualSourceFrame*, double) override {}

private:
    int width_;
    int height_;
};

class FlashMoviePlayerTest : public PlayersTest
{
};

// An audio input with a bass channel.
class BassSource : public ControllerSource
{
public:
    // The 0.5 set here is what the audio test expects to see as "50.000" in the movie.
    BassSource() : ControllerSource(L"audio", L"Bass") { bass.SetValue(0.5f, false); }
    bool IsRunning() override { return true; }
    Channel* GetChannel(const std::wstring& selector) override
    {
        // The pointer leads into this object, so it is valid only as long as the source lives.
        return selector == L"bass" ? &bass : nullptr;
    }
    void Trigger(double) override {}
    Channel bass{L"bass"};
};
} // namespace

TEST_F(FlashMoviePlayerTest, PushesEveryPresentVariableAfterInitAndThenOnlyChanges)
{
    RecordingFlashMovie movie(L"/m/plain.swf", {L"position", L"tempo", L"parameter1", L"beatcount"});
    ASSERT_TRUE(movie.OnInit());
    EXPECT_EQ(movie.Pushes(L"position"), 1);
    EXPECT_EQ(movie.Last(L"position"), L"0.000");
    EXPECT_EQ(movie.Pushes(L"parameter1"), 1);
    EXPECT_EQ(movie.Last(L"beatcount"), L"0");
    EXPECT_EQ(movie.Pushes(L"moviespeed"), 0);

    // Both updates give the same text as the push from OnInit, so the count stays at 1.
    movie.GetVariables().Update(0.0);
    movie.GetVariables().Update(0.0);
    EXPECT_EQ(movie.Pushes(L"position"), 1);
    movie.GetVariables().Update(1.5);
    EXPECT_EQ(movie.Last(L"position"), L"1.500");

    // A new load asks again and pushes again, the same value included.
    movie.OnInit();
    // One push from the first OnInit, one from the update to 1.5 and one from the second OnInit.
    EXPECT_EQ(movie.Pushes(L"position"), 3);
    EXPECT_EQ(movie.Pushes(L"parameter1"), 2);
    EXPECT_EQ(movie.asked_[L"moviespeed"], 2);
}

TEST_F(FlashMoviePlayerTest, CountsParametersUpToTheFirstMissingOne)
{
    // parameter3 is left out on purpose: the count stops at 2 although parameter4 exists.
    RecordingFlashMovie movie(L"/m/p.swf", {L"parameter1", L"parameter2", L"parameter4"});
    movie.OnInit();
    EXPECT_EQ(movie.GetParameterCount(), 2);
    // The index starts at 0, so 1 means parameter2, and 0.25 reaches the movie as "25.000".
    movie.SetParameter(1, 0.25f);
    movie.SetParameter(8, 0.75f);
    movie.GetVariables().Update(0.0);
    EXPECT_EQ(movie.Last(L"parameter2"), L"25.000");
    // Not being counted does not keep parameter4 from its first push, which carries zero.
    EXPECT_EQ(movie.Pushes(L"parameter4"), 1);
    EXPECT_EQ(movie.Last(L"parameter4"), L"0.000");
}

TEST_F(FlashMoviePlayerTest, MovieWithoutVariablesIsAskedOnceAndNeverPushed)
{
    RecordingFlashMovie movie(L"/m/none.swf", {});
    movie.OnInit();
    movie.GetVariables().Update(1.0);
    movie.GetVariables().Update(2.0);
    EXPECT_TRUE(movie.pushes_.empty());
    // The limit is "at most once" because a name that was never asked for reads as 0 here.
    for (const wchar_t* name : {L"position", L"moviespeed", L"tempo", L"beattime", L"beatcount", L"audiolow",
                                L"parameter8", L"audiofft9"})
        EXPECT_LE(movie.asked_[name], 1) << name;
    EXPECT_EQ(movie.asked_[L"position"], 1);
    EXPECT_FALSE(movie.HasEditableText());
    // Text for a movie with nowhere to show it is accepted, yet nothing is pushed.
    EXPECT_TRUE(movie.SetText(L"anything"));
    EXPECT_TRUE(movie.pushes_.empty());
}

TEST_F(FlashMoviePlayerTest, TakesTheDurationTheMovieDeclares)
{
    RecordingFlashMovie declared(L"/m/d.swf", {L"duration"});
    // The value must be in place before OnInit, as the duration is checked right after it.
    declared.values_[L"duration"] = L"12.5";
    declared.OnInit();
    EXPECT_TRUE(declared.HasDuration());
    EXPECT_DOUBLE_EQ(declared.GetDuration(), 12.5);

    RecordingFlashMovie odd(L"/m/e.swf", {L"duration"});
    // A value that is not a number leaves the movie without a duration.
    odd.values_[L"duration"] = L"long";
    odd.OnInit();
    EXPECT_FALSE(odd.HasDuration());
}

TEST_F(FlashMoviePlayerTest, SetsUpASubtitleMovieFromItsName)
{
    RecordingFlashMovie movie(L"/movies/Intro_Subtitle_Lucida_Lower_Solid_Ital_Zoom.swf",
                              {L"statement", L"text_font", L"text_box_width", L"text_box_height",
                               L"text_box_position_x", L"text_box_position_y", L"background_luminance",
                               L"text_italic", L"zoom_start", L"zoom_end", L"zoom_time", L"buffer_width"});
    movie.OnInit();
    const auto& s = movie.GetSubtitleSettings();
    EXPECT_EQ(s.isSubtitleMovie, 1);
    EXPECT_EQ(std::wstring(s.font), L"Lucida Grande");
    // For the default 1920 by 1080 movie the box is 75% of the width and 37.5% of the height. Its
    // centre at 960, 877 puts the lower edge at the bottom of the picture: 1080 - 405 / 2 = 877.5,
    // cut to 877.
    EXPECT_EQ(s.boxWidth, 1440);
    EXPECT_EQ(s.boxHeight, 405);
    EXPECT_EQ(s.boxX, 960);
    EXPECT_EQ(s.boxY, 877);
    EXPECT_EQ(s.backgroundLuminance, 128);
    EXPECT_EQ(s.italic, 1);
    EXPECT_EQ(s.zoomStart, 50);
    EXPECT_EQ(s.zoomEnd, 100);
    EXPECT_EQ(s.zoomTime, 1000);
    EXPECT_EQ(movie.Last(L"text_font"), L"Lucida Grande");
    EXPECT_EQ(movie.Last(L"text_box_position_y"), L"877");
    EXPECT_EQ(movie.Last(L"buffer_width"), L"1920");
    EXPECT_EQ(movie.Last(L"statement"), L"Subtitle \u5b57\u5e55");
    // text_size is not among the movie's variables, so it gets no push.
    EXPECT_EQ(movie.Pushes(L"text_size"), 0);

    // The snapshot layout and an unknown font token.
    RecordingFlashMovie snapshot(L"/m/subtitle_Courier_Full_Trsp_Std_Static.swf", {}, 320, 180);
    // The mode is set before OnInit, which is where the layout is worked out. Here the box takes
    // the full width of 320 and 60% of the height: 180 * 0.6 = 108.
    snapshot.SetSnapshotMode(true);
    snapshot.OnInit();
    const auto& t = snapshot.GetSubtitleSettings();
    // A font token without a known full name is used itself, in lower case.
    EXPECT_EQ(std::wstring(t.font), L"courier");
    EXPECT_EQ(t.boxWidth, 320);
    EXPECT_EQ(t.boxHeight, 108);
    EXPECT_EQ(t.backgroundLuminance, 0);
    EXPECT_EQ(t.zoomStart, 100);

    RecordingFlashMovie plain(L"/m/Title.swf", {});
    plain.OnInit();
    EXPECT_EQ(plain.GetSubtitleSettings().isSubtitleMovie, 0);
}

TEST_F(FlashMoviePlayerTest, FormatsClockRequestsEachTime)
{
    RecordingFlashMovie movie(L"/m/t.swf", {L"text"});
    movie.OnInit();
    ASSERT_TRUE(movie.HasEditableText());
    movie.SetText(L"var://time_hm");
    const std::wstring clock = movie.GetText();
    // Two digits, a colon and two digits, as in "09:41".
    ASSERT_EQ(clock.size(), 5u);
    EXPECT_EQ(clock[2], L':');
    // A clock request is pushed again even when the minute, and so the text, has not changed.
    movie.SetText(L"var://time_hm");
    EXPECT_EQ(movie.Pushes(L"text"), 2);
    // The timers count from the movie's start: one not started has played for no time, however
    // long the program has run.
    movie.SetText(L"var://timer_ms");
    EXPECT_EQ(movie.GetText(), L"00:00");
    movie.SetText(L"var://timer_milli");
    EXPECT_EQ(movie.GetText(), L"0.000");
    movie.SetText(L"var://unknown");
    EXPECT_EQ(movie.Last(L"text"), L"var://unknown");
    // The same literal again pushes nothing.
    movie.SetText(L"var://unknown");
    // Two pushes for time_hm, one for each timer and one for the unknown name; the repeated
    // literal adds none.
    EXPECT_EQ(movie.Pushes(L"text"), 5);
}

TEST_F(FlashMoviePlayerTest, ShowsTheDueLineOfATextFile)
{
    const std::string srt = File("lines.srt");
    // Binary mode keeps the line ends exactly as written, here a carriage return and a line feed.
    std::ofstream(srt, std::ios::binary)
        << "1\r\n00:00:01,000 --> 00:00:04,000\r\nHello\r\n\r\n2\r\n00:00:05,500 --> "
           "00:00:07,000\r\nWorld\r\n";
    RecordingFlashMovie movie(L"/m/s.swf", {L"statement", L"text"});
    movie.OnInit();
    movie.SetText(Wide(srt).c_str());
    // With both variables present, the lines of a file go to statement and not to text.
    EXPECT_EQ(movie.Pushes(L"text"), 0);
    struct Case
    {
        int ms;
        const wchar_t* line;
    } cases[] = {{2500, L"Hello"}, {4500, L""}, {5600, L"World"}, {500, L""}};
    for (const Case& c : cases)
    {
        movie.SetTextTime(c.ms);
        // The literal in between makes the path a changed text, so the line due at the new time is
        // looked up.
        movie.SetText(L"-");
        movie.SetText(Wide(srt).c_str());
        EXPECT_EQ(movie.Last(L"statement"), c.line) << c.ms;
    }
    // Stepping to the next subtitle moves the clock to its start.
    movie.SetTextTime(2000);
    movie.GoToNextLine();
    // The margin of 50 ms allows for the clock running on between the calls.
    EXPECT_NEAR(movie.TextTime(), 5500, 50);
    movie.GoToPreviousLine();
    EXPECT_NEAR(movie.TextTime(), 1000, 50);

    const std::string txt = File("three.txt");
    std::ofstream(txt, std::ios::binary) << "zero\none\ntwo\n";
    RecordingFlashMovie lines(L"/m/l.swf", {L"statement"});
    lines.OnInit();
    lines.SetText(Wide(txt).c_str());
    EXPECT_EQ(lines.GetText(), L"zero");
    // Four steps in a file of three lines stop at the last one and do not wrap round.
    for (int i = 0; i < 4; ++i)
        lines.GoToNextLine();
    lines.SetText(L"other");
    lines.SetText(Wide(txt).c_str());
    EXPECT_EQ(lines.GetText(), L"two");
    lines.GoToFirstLine();
    lines.SetText(L"x");
    lines.SetText(Wide(txt).c_str());
    EXPECT_EQ(lines.GetText(), L"zero");
    // A text that is no file stays literal, and so does a file's bare name in the working folder.
    lines.SetText(L"/no/such/file.txt");
    EXPECT_EQ(lines.GetText(), L"/no/such/file.txt");
    const std::filesystem::path before = std::filesystem::current_path();
    // The working folder belongs to the whole process, so it is changed for this one call and put
    // back before the check.
    std::filesystem::current_path(folder_);
    lines.SetText(L"three.txt");
    std::filesystem::current_path(before);
    EXPECT_EQ(lines.GetText(), L"three.txt");
}

TEST_F(FlashMoviePlayerTest, PushesAnAudioChannelThatAppearsAfterTheMovieAndForgetsOneThatGoes)
{
    RecordingFlashMovie movie(L"/m/a.swf", {L"audiolow"});
    movie.OnInit();
    EXPECT_EQ(movie.Pushes(L"audiolow"), 0);
    {
        // The movie is never handed this source; constructing it is enough for the next update to
        // find its channel.
        BassSource input;
        movie.GetVariables().Update(0.1);
        EXPECT_EQ(movie.Last(L"audiolow"), L"50.000");
    }
    // The input and its channels are gone: nothing is read from them.
    movie.GetVariables().Update(0.2);
    // The count stays at the single push made while the input was alive.
    EXPECT_EQ(movie.Pushes(L"audiolow"), 1);
}
