/*
 * Checks how a command line turns into a forced level, an autoplay time, a crash flag and a
 * project path. A table covers the ordinary forms, and separate tests cover the length limit and
 * the program path, which Parse expects as the first element.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "UI/LXCommandLine.h"

namespace
{
struct Case
{
    std::vector<std::wstring> arguments; // without the program path
    // Stays at -1 when no level was given; 0 is a real result, as for a value that is not a
    // number.
    int level;
    long autoplay;
    bool crash;
    std::wstring file;
};

// Numbers follow C prefixes: 0x1E is 30 and 010 is octal 8. Reading stops at the first foreign
// character, so 12s is 12, and a value too large is held at 2147483647.
const Case kCases[] = {
    {{L"-forcelevel", L"2", L"show.lx"}, 2, 0, false, L"show.lx"},
    {{L"show.lx", L"-forcelevel"}, -1, 0, false, L"show.lx"},
    {{L"-autoplay", L"0x1E"}, -1, 30, false, L""},
    {{L"-autoplay", L"abc"}, -1, 0, false, L""},
    {{L"-autoplay", L"010"}, -1, 8, false, L""},
    {{L"-autoplay", L"-1", L"a.lx"}, -1, -1, false, L"a.lx"},
    {{L"-autoplay", L"12s"}, -1, 12, false, L""},
    {{L"-autoplay"}, -1, 0, false, L""},
    {{L"mylx.txt"}, -1, 0, false, L""},
    {{L"my.lx.txt"}, -1, 0, false, L"my.lx.txt"},
    {{L"first.lx", L"second.lx"}, -1, 0, false, L"second.lx"},
    {{L"-FORCELEVEL", L"3", L"-forcecrash"}, -1, 0, true, L""},
    // The value of an option is never taken as a project, even when it names one.
    {{L"-forcelevel", L"x.lx"}, 0, 0, false, L""},
    {{L"-forcelevel", L"0x7fffffffff"}, 2147483647, 0, false, L""},
};
} // namespace

TEST(CommandLine, ReadsOptionsNumbersAndProjectNamesAsTabled)
{
    for (const Case& c : kCases)
    {
        std::vector<std::wstring> arguments{L"/opt/Morvane/bin/Morvane"};
        arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
        const LXCommandLine line = LXCommandLine::Parse(arguments);
        std::wstring shown;
        for (const auto& a : c.arguments)
            shown += a + L" ";
        // Narrowing character by character is enough because the table's arguments are plain
        // ASCII.
        SCOPED_TRACE(std::string(shown.begin(), shown.end()));
        EXPECT_EQ(line.forcedLevel, c.level);
        EXPECT_EQ(line.autoplaySeconds, c.autoplay);
        EXPECT_EQ(line.forceCrash, c.crash);
        EXPECT_EQ(line.pendingFile, c.file);
    }
}

TEST(CommandLine, RefusesAProjectPathLongerThanThePendingFileHolds)
{
    // With the three characters of the ending this is exactly kMaxPendingFile long; one more is
    // refused.
    const std::wstring longest = std::wstring(LXCommandLine::kMaxPendingFile - 3, L'a') + L".lx";
    const std::wstring tooLong = L"b" + longest;
    EXPECT_EQ(LXCommandLine::Parse({L"Morvane", longest}).pendingFile, longest);
    const LXCommandLine refused = LXCommandLine::Parse({L"Morvane", longest, tooLong});
    // The refused path does not displace the one accepted before it.
    EXPECT_EQ(refused.pendingFile, longest);
    ASSERT_EQ(refused.ignored.size(), 1u);
    EXPECT_EQ(refused.ignored[0], tooLong);
}

TEST(CommandLine, TheProgramPathIsNeverAnArgument)
{
    // The folder's name contains .lx, so this path would match if it were examined.
    EXPECT_TRUE(LXCommandLine::Parse({L"/home/me/shows.lx/Morvane"}).pendingFile.empty());
    EXPECT_TRUE(LXCommandLine::Parse({}).pendingFile.empty());
}
