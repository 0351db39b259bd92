#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "PlayersTestEnvironment.h"
#include "Services/VisualSources/FlashPlayers/FlashMoviePlayer.h"

namespace
{
// A movie of the given variables that records every push.
class RecordingFlashMovie : public FlashMoviePlayer
{
public:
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
        ++asked_[name];
        return values_.count(name) != 0;
    }
    bool GetVariableValue(const wchar_t* name, std::wstring& value) override
    {
        auto it = values_.find(name);
        if (it == values_.end() || it->second.empty())
            return false;
        value = it->second;
        return true;
    }
    bool SetVariableValue(const wchar_t* name, const wchar_t* value) override
    {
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
        for (auto it = pushes_.rbegin(); it != pushes_.rend(); ++it)
            if (it->first == name)
                return it->second;
        return L"<none>";
    }
    void SetSnapshotMode(bool on) { snapshotMode = on; }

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

    movie.GetVariables().Update(0.0);
    movie.GetVariables().Update(0.0);
    EXPECT_EQ(movie.Pushes(L"position"), 1);
    movie.GetVariables().Update(1.5);
    EXPECT_EQ(movie.Last(L"position"), L"1.500");

    // A new load asks again and pushes again, the same value included.
    movie.OnInit();
    EXPECT_EQ(movie.Pushes(L"position"), 3);
    EXPECT_EQ(movie.Pushes(L"parameter1"), 2);
    EXPECT_EQ(movie.asked_[L"moviespeed"], 2);
}
