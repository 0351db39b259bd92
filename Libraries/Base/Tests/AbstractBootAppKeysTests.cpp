/*
 * Checks the rules that decide which key events reach the controller: the list of held keys, which
 * tells a new press from auto-repeat, and the forwarding decisions, which depend on focus,
 * modifiers and that newness. The functions work on plain values passed in, so no window is
 * created.
 */
#include <gtest/gtest.h>

#include <vector>

#include <wx/defs.h>

#include "Services/KeyRouting.h"

TEST(KeyRouting, HeldKeyRepeatsAreNotNew)
{
    std::vector<int> held;
    EXPECT_TRUE(KeyRouting::AddHeldKey(held, 'A'));
    EXPECT_FALSE(KeyRouting::AddHeldKey(held, 'A')) << "auto-repeat";
    EXPECT_TRUE(KeyRouting::AddHeldKey(held, 'B'));
    EXPECT_EQ(held, (std::vector<int>{'A', 'B'}));
    KeyRouting::RemoveHeldKey(held, 'A');
    // Removing a key that is not in the list must leave the others alone.
    KeyRouting::RemoveHeldKey(held, 'Z'); // not held: nothing
    EXPECT_EQ(held, (std::vector<int>{'B'}));
    EXPECT_TRUE(KeyRouting::AddHeldKey(held, 'A'));
}

TEST(KeyRouting, ModifiersDecideWhatReachesTheController)
{
    const KeyRouting::Focus none;
    KeyRouting::Focus text;
    text.textInput = true;
    struct
    {
        bool command, shift, meta;
        bool down, up;
    } cases[] = {
        {false, false, false, true, true},
        {true, false, false, false, false},
        {false, true, false, false, false},
        {false, false, true, true, false}, // meta alone: the press goes, the release does not
    };
    for (auto& c : cases)
    {
        // The last argument says the press is new. Meta is not an input here, which is why the
        // fourth case expects down to be true although its up is false.
        EXPECT_EQ(KeyRouting::ForwardKeyDown(none, c.command, c.shift, true), c.down);
        EXPECT_EQ(KeyRouting::ForwardKeyUp(none, c.command, c.shift, c.meta), c.up);
        // With focus in a text input nothing is forwarded, whatever the modifiers.
        EXPECT_FALSE(KeyRouting::ForwardKeyDown(text, c.command, c.shift, true));
        EXPECT_FALSE(KeyRouting::ForwardKeyUp(text, c.command, c.shift, c.meta));
    }
    EXPECT_FALSE(KeyRouting::ForwardKeyDown(none, false, false, false)) << "a repeat is not forwarded";
}

TEST(KeyRouting, NoFocusedWindowGivesTheKeyToTheControllerAndTheEventOn)
{
    KeyRouting::Focus f = KeyRouting::CheckFocus(nullptr);
    EXPECT_FALSE(f.textInput);
    EXPECT_FALSE(f.holdBack);
}

TEST(KeyRouting, HeldSuperKeyCountsAsMeta)
{
    std::vector<int> held{'A'};
    EXPECT_FALSE(KeyRouting::IsSuperHeld(held));
    KeyRouting::AddHeldKey(held, WXK_WINDOWS_LEFT);
    EXPECT_TRUE(KeyRouting::IsSuperHeld(held));
    KeyRouting::RemoveHeldKey(held, WXK_WINDOWS_LEFT);
    // The left key is taken out first, so the right one has to count by itself.
    KeyRouting::AddHeldKey(held, WXK_WINDOWS_RIGHT);
    EXPECT_TRUE(KeyRouting::IsSuperHeld(held));
}
