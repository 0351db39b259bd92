// The rules of the work-area reaction and of the two window-placement commands.
#include "Application/TQApplication.h"

#include <gtest/gtest.h>

namespace
{

TEST(WorkAreaRuleTest, OnlyRepositionsWithin1000msOfALaunchWhileTheEngineRuns)
{
    const QDateTime launch = QDateTime::fromMSecsSinceEpoch(1'700'000'000'000);
    const struct
    {
        bool running;
        qint64 after; // ms from the launch to the change
        bool onlyReposition;
    } cases[] = {
        {true, 0, true},     {true, 999, true},   {true, 1000, false},
        {true, 5000, false}, {true, -999, true},  {true, -1000, false},
        {false, 0, false},   {false, 999, false}, {false, 1000, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TQApplication::WorkAreaChangeOnlyRepositions(c.running, launch, launch.addMSecs(c.after)),
                  c.onlyReposition)
            << "running " << c.running << ", " << c.after << " ms";
}

TEST(WindowPlacementRuleTest, CentreEdgesAreInsideCursorEdgesOutsideAndThe100PixelRule)
{
    const QRect display(1280, 0, 800, 600);
    // The window's centre: the right and bottom edges belong to the display.
    EXPECT_TRUE(TQApplication::DisplayHoldsCentre(display, QPoint(2080, 600)));
    EXPECT_TRUE(TQApplication::DisplayHoldsCentre(display, QPoint(1280, 0)));
    EXPECT_FALSE(TQApplication::DisplayHoldsCentre(display, QPoint(2081, 300)));
    EXPECT_FALSE(TQApplication::DisplayHoldsCentre(display, QPoint(1279, 300)));
    // The cursor: they do not.
    EXPECT_FALSE(TQApplication::DisplayHoldsCursor(display, QPoint(2080, 300)));
    EXPECT_FALSE(TQApplication::DisplayHoldsCursor(display, QPoint(1500, 600)));
    EXPECT_TRUE(TQApplication::DisplayHoldsCursor(display, QPoint(2079, 599)));
    EXPECT_TRUE(TQApplication::DisplayHoldsCursor(display, QPoint(1280, 0)));

    const QPoint frame(4, 22);
    const struct
    {
        QPoint cursor;
        QPoint client;
    } cases[] = {
        {{1380, 50}, {1280 + 4 + 100, 0 + 22 + 50}},
        {{1280 + 699, 499}, {1280 + 4 + 699, 22 + 499}}, // 101 and 101 pixels from the far edges
        {{1280 + 700, 499}, {1280 + 4, 22 + 499}},       // within 100 of the right edge: x to the left edge
        {{1380, 500}, {1280 + 4 + 100, 22}},             // the y rule on its own
        {{2079, 599}, {1280 + 4, 22}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TQApplication::RelocatedClientPosition(display, c.cursor, frame), c.client)
            << c.cursor.x() << "," << c.cursor.y();
}

} // namespace
