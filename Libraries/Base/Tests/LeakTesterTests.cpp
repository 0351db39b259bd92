#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "SystemAdapters/OSX/LeakTester.h"

TEST(LeakTester, AnAllocationBetweenTheListingsFlagsItsArenaAsItWasAndAsItIs)
{
    const int capacity = LeakTester::evaluateNumberOfBlocks();
    ASSERT_GE(capacity, 3);
    std::vector<LeakTester::Entry> table(capacity * 4);
    LeakTester tester(table.data(), static_cast<int32_t>(table.size()));
    const int zones = tester.listMemory();
    ASSERT_GE(zones, 2) << "the main arena and the mapped chunks";
    EXPECT_EQ(tester.GetUsed(), zones);

    // A block of the main arena held across the second listing changes that arena's bytes in use.
    void* block = std::malloc(200000 / 4);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(tester.testMemory(), zones);
    int flagged = 0;
    for (int i = 0; i < tester.GetUsed(); ++i)
        flagged += table[i].flag;
    EXPECT_GE(flagged, 2) << "the arena as it was and as it is";
    std::free(block);

    LeakTester nothing(nullptr, 0);
    EXPECT_EQ(nothing.listMemory(), 0);
    EXPECT_EQ(nothing.testMemory(), 0);
}
