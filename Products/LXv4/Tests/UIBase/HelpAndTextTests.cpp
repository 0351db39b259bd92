// Texts and geometry of the widget kit that need no window.
#include <gtest/gtest.h>

#include <string>

#include "Framework/Trace.h"
#include "Testing/CapturingTrace.h"
#include "UIBase/Widgets/AssignableWidget.h"
#include "UIBase/Widgets/ContextHelpProvider.h"
#include "UIBase/Widgets/InformationManager.h"
#include "UIBase/Widgets/ZelStaticText.h"

namespace
{
// Checks the widget kit's text and geometry functions by calling them directly and comparing the
// results with tables of expected strings and rectangles. Help regions and value tooltips are
// looked up by number, control addresses are parsed into short labels, and label boxes are
// computed from rectangles and text sizes passed in as plain numbers. The keyboard test alone
// installs the global trace, and it takes it out again at its end.
TEST(ContextHelpTest, RegionsGiveTheirTooltipsAndTexts)
{
    const struct
    {
        ContextHelpRegion region;
        const wchar_t* toolTip;
        const wchar_t* textStart;
    } cases[] = {
        {0, L"", L""},
        {185, L"", L""},
        {-3, L"", L""},
        {1, L"", L"Cell: drag and drop visual"},
        {2, L"Toggle to mixer mode", L"Toggle to mixer mode."},
        {21, L"Transparency", L"Transparency"},
        {82, L"Transparency", L"Transparency"},
        {113, L"Backgroung priority", L"Background priority"},
        {145, L"CPU/GPU meter", L"Gives real-time informations"},
        {158, L"Transition preset 1", L"Transition preset 1"},
        {160, L"Transition preset 3", L"Transition preset 3"},
        {167, L"Transition preset 10", L"Transition preset 10"},
        {184, L"Beats per minute", L"Beats per minute"},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(ContextHelpProvider::GetToolTip(c.region), c.toolTip) << c.region;
        // Searching backwards from position 0 can match only at the start, so this is a
        // starts-with test. An empty textStart matches whatever text comes back, which is why
        // region 0 is compared exactly after the loop.
        EXPECT_EQ(ContextHelpProvider::GetRegionText(c.region).rfind(c.textStart, 0), 0u) << c.region;
    }
    EXPECT_EQ(ContextHelpProvider::GetRegionText(6), L"Press Kill button stops all running layers.");
    EXPECT_EQ(ContextHelpProvider::GetRegionText(0), L"");
}

TEST(ContextHelpTest, EveryKnownRegionHasAParagraphAndAllButTheCellATooltip)
{
    size_t total = 0;
    for (ContextHelpRegion r = ContextHelpProvider::kFirstRegion; r <= ContextHelpProvider::kLastRegion; ++r)
    {
        EXPECT_FALSE(ContextHelpProvider::GetRegionText(r).empty()) << r;
        // Comparing two booleans checks both directions: region 1 must have no tooltip, and a
        // tooltip missing anywhere else in the range fails too.
        EXPECT_EQ(ContextHelpProvider::GetToolTip(r).empty(), r == 1) << r;
        total += ContextHelpProvider::GetRegionText(r).size();
    }
    EXPECT_GT(total, 8000u) << "the help reads as paragraphs, not as labels";
}

TEST(InformationTest, TooltipsShowValuesAsNumbersOrPercentages)
{
    EXPECT_EQ(InformationManager::FormatToolTip(19, 0.5f, true), L"Master brightness: 50.00%");
    EXPECT_EQ(InformationManager::FormatToolTip(19, 0.5f, false), L"Master brightness: 0.50");
    EXPECT_EQ(InformationManager::FormatToolTip(19, 0.0f, true), L"Master brightness: 0.00%");
    // A negative value leaves only the name, in both formats, while zero is still a value and is
    // printed.
    EXPECT_EQ(InformationManager::FormatToolTip(19, -1.0f, true), L"Master brightness");
    EXPECT_EQ(InformationManager::FormatToolTip(19, -0.5f, false), L"Master brightness");
}

// Channels count from 0 in the address and from 1 in the label, and omni drops the channel part.
// Octaves start at -2: note 60 gives 60 / 12 - 2 = 3 with remainder 0, so C3, and note 127 gives
// 10 - 2 = 8 with remainder 7, so G8.
TEST(MappingTextTest, MidiAddressesReadAsChannelAndNoteOrController)
{
    const struct
    {
        const wchar_t* url;
        const wchar_t* text;
    } cases[] = {
        {L"midi:all:0:note:60", L"1/C3"},
        {L"midi:all:omni:note:61", L"C#3"},
        {L"midi:all:9:cc:7", L"10/cc7"},
        {L"midi:all:2:pb", L"3/pb"},
        {L"midi:all:omni:activity", L""},
        {L"midi:all:0:note:0", L"1/C-2"},
        {L"midi:all:15:note:127", L"16/G8"},
        {L"midi:all:1:cc+*:7", L"2/cc7"},
        {L"midi:all:3:cat", L"4/cat"},
        {L"", L""},
        {L"midi", L""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(AssignableWidget::GetMidiChannelString(c.url), c.text) << c.url;
}

TEST(MappingTextTest, KeyboardAddressWithTooManyColonsIsLoggedAndShowsNothing)
{
    CapturingTrace* trace = new CapturingTrace();
    Trace::Install(trace);
    EXPECT_EQ(AssignableWidget::GetKeyboardChannelString(L"keyboard:0:a:b:c:d"), L"");
    EXPECT_EQ(trace->Count(L"Invalid path! There were too many semicolons in it. Path: keyboard:0:a:b:c:d"),
              1u);
    // Four colons are looked up; no keyboard source runs here, so the address shows as it is.
    EXPECT_EQ(AssignableWidget::GetKeyboardChannelString(L"keyboard:0:a:b:c"), L"keyboard:0:a:b:c");
    // Count finds the phrase inside the longer message. It is still 1, so the address with four
    // colons logged nothing of this kind.
    EXPECT_EQ(trace->Count(L"Invalid path!"), 1u);
    Trace::Uninstall();
}

// The first row's box is the text plus 4 in width and 2 in height: 60 x 13 becomes 64 x 15. Its
// right edge lies on the widget's, so it starts at x = 133 - 64 = 69.
TEST(MappingTextTest, TextBoxSitsInTheTopRightCornerAndNeverOutgrowsTheWidget)
{
    const struct
    {
        wxRect rect;
        wxSize text;
        wxRect box;
        wxPoint origin;
    } cases[] = {
        {{0, 0, 133, 20}, {60, 13}, {69, 0, 64, 15}, {70, 2}},
        {{0, 0, 133, 10}, {60, 13}, {69, 0, 64, 10}, {70, 0}}, // never taller than the widget
        {{10, 5, 40, 40}, {4, 6}, {35, 5, 15, 15}, {40, 10}},  // at least 15 x 15
    };
    for (const auto& c : cases)
    {
        wxPoint origin;
        const wxRect box = AssignableWidget::MappingTextBox(c.rect, c.text, origin);
        EXPECT_EQ(box, c.box) << box.x << "," << box.y << " " << box.width << "x" << box.height;
        EXPECT_EQ(origin, c.origin) << origin.x << "," << origin.y;
        EXPECT_EQ(box.GetRight(), c.rect.GetRight());
        EXPECT_LE(box.height, c.rect.height);
    }
}

// The label starts 3 pixels in from the left and is centred in height by whole-number division:
// (19 - 13) / 2 = 3. A 26 pixel label then ends at 3 + 26 = 29, which runs into a box starting at
// 24 but clears one starting at 32.
TEST(MappingTextTest, KindLabelSitsLeftClearOfTheTextBoxOrIsLeftOut)
{
    const struct
    {
        wxRect rect;
        wxSize label;
        wxRect box;
        bool fits;
        wxPoint origin;
    } cases[] = {
        {{0, 0, 133, 19}, {26, 13}, {100, 0, 33, 15}, true, {3, 3}}, // a slider with its source
        {{10, 5, 40, 20}, {26, 13}, {}, true, {13, 8}},              // no source: up to the right edge
        {{0, 0, 54, 24}, {26, 13}, {24, 0, 30, 15}, false, {}},      // would run under the source's box
        {{0, 0, 54, 24}, {26, 13}, {32, 0, 22, 15}, true, {3, 5}},   // just clear of it
        {{0, 0, 133, 10}, {26, 13}, {}, false, {}},                  // taller than the control
        {{0, 0, 20, 20}, {26, 13}, {}, false, {}},                   // wider than the control
    };
    for (const auto& c : cases)
    {
        wxPoint origin;
        const bool fits = AssignableWidget::MappingLabelOrigin(c.rect, c.label, c.box, origin);
        EXPECT_EQ(fits, c.fits) << c.rect.width << "x" << c.rect.height;
        if (!fits || !c.fits)
            continue;
        EXPECT_EQ(origin, c.origin) << origin.x << "," << origin.y;
        const wxRect label(origin, c.label);
        EXPECT_TRUE(c.rect.Contains(label)) << "the label is never cut by the control";
        EXPECT_FALSE(label.Intersects(c.box)) << "nor by the source's box";
    }
}

// The new height is the line height times the number of lines, and only growth moves the box, up
// by half of it: 3 x 14 = 42 is 22 more than 20, so y goes from 40 to 40 - 11 = 29.
TEST(StaticTextBoxTest, WrappedLabelKeepsItsWidthAndStaysCentredOnItsBox)
{
    const wxRect original(10, 40, 100, 20);
    EXPECT_EQ(ZelStaticText::WrappedBox(original, 14, 3), wxRect(10, 29, 100, 42));
    EXPECT_EQ(ZelStaticText::WrappedBox(original, 14, 1), wxRect(10, 40, 100, 14))
        << "a smaller box does not move";
    EXPECT_EQ(ZelStaticText::WrappedBox(original, 19, 1), wxRect(10, 40, 100, 19)) << "growth -1: no move";
}
} // namespace
