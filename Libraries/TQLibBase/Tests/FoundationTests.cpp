/*
 * Checks the base library's observers, paths, clock and log formatting. The observer tests share
 * one pattern: recorders append their id to a common log, so the log's content shows who was
 * called and in what order. The path tests work on the process-wide alias list and therefore run
 * in a fixture that empties it around each test.
 */
#include "LibBase/Framework/Notifications/T_CallbackObserver.h"
#include "LibBase/System/Debug/TQLog.h"
#include "LibBase/System/FileSystem/Path.h"
#include "LibBase/System/Time/TimeService.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace TQ;

namespace
{

// Holds the log by reference, so the vector must outlive the recorder; the tests declare it first
// for that reason.
class Recorder : public T_CallbackObserver<Recorder>
{
public:
    Recorder(std::vector<int>& log, int id) : log_(log), id_(id) {}
    void OnNotify(Observable&, ObservableData*) { log_.push_back(id_); }
    // Unregisters itself from inside its own call.
    void OnNotifyOnce(Observable& source, ObservableData*)
    {
        log_.push_back(id_);
        UnregisterCallback(source);
    }

private:
    std::vector<int>& log_;
    int id_;
};

class PathTest : public ::testing::Test
{
protected:
    // Aliases are static and the first definition wins, so one left by another test would override
    // the one set here.
    void SetUp() override { Path::aliases_.clear(); }
    void TearDown() override { Path::aliases_.clear(); }
};

} // namespace

TEST(TQObservable, CallsObserversInRegistrationOrderOncePerRegistration)
{
    Observable source;
    std::vector<int> log;
    Recorder a(log, 1), b(log, 2), c(log, 3);
    a.RegisterCallback(source, &Recorder::OnNotify);
    b.RegisterCallback(source, &Recorder::OnNotify);
    c.RegisterCallback(source, &Recorder::OnNotify);
    // The second registration of the same observer adds no second call and does not move it behind
    // the others: 1 still comes first and once.
    a.RegisterCallback(source, &Recorder::OnNotify);
    source.NotifyObservers(nullptr);
    EXPECT_EQ(log, (std::vector<int>{1, 2, 3}));

    log.clear();
    b.UnregisterCallback(source);
    // Unregistering an observer that is no longer registered must have no effect on the rest.
    b.UnregisterCallback(source);
    source.NotifyObservers(nullptr);
    EXPECT_EQ(log, (std::vector<int>{1, 3}));
}

TEST(TQObservable, ObserverMayUnregisterDuringItsOwnCall)
{
    Observable source;
    std::vector<int> log;
    Recorder a(log, 1), b(log, 2), c(log, 3);
    a.RegisterCallback(source, &Recorder::OnNotify);
    b.RegisterCallback(source, &Recorder::OnNotifyOnce);
    c.RegisterCallback(source, &Recorder::OnNotify);
    source.NotifyObservers(nullptr);
    source.NotifyObservers(nullptr);
    // The first round still reaches 3 although 2 removed itself while the round was running; the
    // second round gives only 1 and 3.
    EXPECT_EQ(log, (std::vector<int>{1, 2, 3, 1, 3}));
}

TEST(TQObservable, DestroyedObserverLeavesNoCallback)
{
    Observable source;
    std::vector<int> log;
    {
        Recorder a(log, 1);
        // The recorder dies at the end of this block while the source lives on, so the next
        // notification must not reach it.
        a.RegisterCallback(source, &Recorder::OnNotify);
    }
    source.NotifyObservers(nullptr);
    EXPECT_TRUE(log.empty());
}

TEST_F(PathTest, ResolvesAliasAndSplitsPath)
{
    Path::SetAlias(L"log", L"/Users/u/Library/Logs/App");
    const Path p(L"log:log.txt");
    EXPECT_EQ(p.GetPath(), L"/Users/u/Library/Logs/App/log.txt");
    EXPECT_EQ(p.GetDirectory(), L"/Users/u/Library/Logs/App/");
    EXPECT_EQ(p.GetName(), L"log.txt");
}

TEST_F(PathTest, UnknownAliasAndBackslashes)
{
    const Path p(L"X:\\dir\\file.png");
    EXPECT_EQ(p.GetPath(), L"X:/dir/file.png");
    EXPECT_EQ(p.GetDirectory(), L"X:/dir/");
    EXPECT_EQ(p.GetName(), L"file.png");
    const Path q(L"file.png");
    // With no slash in the text, directory and name are both the whole text.
    EXPECT_EQ(q.GetDirectory(), L"file.png");
    EXPECT_EQ(q.GetName(), L"file.png");
    EXPECT_TRUE(Path().IsNull());
    EXPECT_TRUE(Path(L"a/b") != Path(L"a/B"));
}

TEST_F(PathTest, FirstAliasDefinitionWins)
{
    Path::SetAlias(L"a", L"/x");
    Path::SetAlias(L"a", L"/y");
    EXPECT_EQ(Path(L"a:f").GetPath(), L"/x/f");
    // An empty target is stored but resolves like an undefined alias. The later "/z" is added
    // behind it and never reached, so "e:f" stays unresolved.
    Path::SetAlias(L"e", L"");
    Path::SetAlias(L"e", L"/z");
    EXPECT_EQ(Path(L"e:f").GetPath(), L"e:f");
}

TEST(TQPathHelpers, SearchAndReplaceDoesNotRescanReplacement)
{
    EXPECT_EQ(Path::searchAndReplace(L"a\\b\\c", L"\\", L"/"), L"a/b/c");
    // Each x is replaced once: the search goes on at position 2 after the first replacement and at
    // 4 after the second, where it ends.
    EXPECT_EQ(Path::searchAndReplace(L"xx", L"x", L"xx"), L"xxxx");
}

TEST(TQTimeService, StartsNearZero)
{
    TimeService t;
    const double e = t.GetElapsedTime();
    EXPECT_GE(e, 0.0);
    EXPECT_LT(e, 0.5);
}

TEST(TQLogTest, FormatsWideAndNarrowArguments)
{
    std::wstring got;
    auto previous = TQLog::SetSink([&](const char*, int, const std::wstring& m) { got = m; });
    TQLog::UserLog(__FILE__, __LINE__, L"Node name '%ls' expected %d", L"GRIDCORE", 3);
    // The sink refers to the local string, so the previous one is put back before that string goes
    // out of scope.
    TQLog::SetSink(previous);
    EXPECT_EQ(got, L"Node name 'GRIDCORE' expected 3");
}
