// The mapping program's foundation and Morvane's share class names; one program links both.
#include "LibBase/System/FileSystem/Path.h"
#include "LibBase/System/Time/TimeService.h"

#include "Framework/Path.h"
#include "Framework/SingletonRegistry.h"
#include "Framework/TimeService.h"

#include <gtest/gtest.h>

TEST(TQWithMorvaneBase, BothFoundationsLinkIntoOneProgramAndKeepTheirOwnState)
{
    TQ::Path::aliases_.clear();
    TQ::Path::SetAlias(L"media", L"/tq/media");
    ::Path::SetAlias(L"media", L"/morvane/media");

    EXPECT_EQ(TQ::Path(L"media:clip.mov").GetPath(), L"/tq/media/clip.mov");
    EXPECT_EQ(std::wstring(::Path::resolveAlias(L"media")), L"/morvane/media");
    TQ::Path::aliases_.clear();

    // Both clocks have a default constructor of the same unqualified name.
    TQ::TimeService tqClock;
    EXPECT_GE(tqClock.GetElapsedTime(), 0.0);
    EXPECT_DOUBLE_EQ(::TimeService::Instance()->GetTime(), 0.0); // no system clock installed
    SingletonRegistry::Instance().Empty(true);
}
