/*
 * Checks the values that cell properties are stored as and the list that holds them. The first
 * tests cover the integers packed from four letters that name the variables, and the conversions
 * between mode numbers and floats. The others build a PropertyList, mostly with its default
 * variables, and follow a change through it: to observers, to another list by CopyFrom(), and to
 * and from control nodes while attached. Host mode and active groups come from host_ and decide
 * what a copy may overwrite.
 */
#include <algorithm>
#include <optional>
#include "ModelTestSupport.h"

#include "Model/FourCC.h"
#include "Model/Cell.h"
#include "Model/PropertyList.h"
#include "Model/Control/AssignableControlNode.h"

using namespace modeltest;

// The letters M, S, P, D are 4D, 53, 50, 44 in hexadecimal. With the first in the lowest byte they
// read 0x4450534D, which is 1146114893 in decimal.
TEST(FourCCTest, PacksFirstCharacterInLowestByte)
{
    EXPECT_EQ(VarID::MOVIESPEED, 0x4450534D);
    EXPECT_EQ(VarID::MOVIESPEED, 1146114893);
    EXPECT_EQ(FourCCToString(VarID::MOVIESPEED), L"MSPD");
    EXPECT_EQ(FourCCFromString(L"MSPD"), VarID::MOVIESPEED);
    // Three letters do not make an id, and the result is 0. The other way round, zero bytes at the
    // end are left out of the text.
    EXPECT_EQ(FourCCFromString(L"MSP"), 0);
    EXPECT_EQ(FourCCToString(MakeFourCC("AB\0\0")), L"AB");
}

TEST(FourCCTest, DerivedParameterIdsMatchTheirLetters)
{
    // Both columns must agree with the constant. For FXP2, 844126278 is 0x32505846, whose bytes
    // from the lowest up are 46, 58, 50, 32: F, X, P, 2.
    struct Case
    {
        int id;
        const char* letters;
        int stored;
    } cases[] = {
        {VarID::FXPARAM2, "FXP2", 844126278},        {VarID::FXPARAM4, "FXP4", 877680710},
        {VarID::TXPARAM3, "TXP3", 860903508},        {VarID::RENDERLAYEROUTPUTENABLED, "RLEN", 1313164370},
        {VarID::RENDERLAYERIDX, "RLID", 1145654354}, {VarID::RED, "RED_", 1598309714},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(c.id, c.stored) << c.letters;
        EXPECT_EQ(StringService::Convert(FourCCToString(c.id)), c.letters);
    }
}

TEST(PropertyListConversionsTest, BlendModesRoundTripUpToMinimum)
{
    // Modes 0 to 13 come back as they were. Modes 14 to 22 have stored values too, but reading
    // them gives 13, so a round trip is not exact for these.
    for (int m = 0; m <= 13; ++m)
        EXPECT_EQ(PropertyList::FloatToCopyMode(PropertyList::CopyModeToFloat(m)), m) << m;
    for (int m = 14; m <= 22; ++m)
        EXPECT_EQ(PropertyList::FloatToCopyMode(PropertyList::CopyModeToFloat(m)), 13) << m;
    // The scale counts in steps of 1/127: mode 0 is at 2/127 and mode 14 at 58/127, about 0.4567.
    EXPECT_FLOAT_EQ(PropertyList::CopyModeToFloat(0), 2.0f / 127.0f);
    EXPECT_NEAR(PropertyList::CopyModeToFloat(14), 0.45669291f, 1e-7);
    EXPECT_EQ(PropertyList::CopyModeToFloat(23), 0.0f);
    EXPECT_EQ(PropertyList::GetBlendingModeFromString(L"Screen"), 14);
    EXPECT_EQ(PropertyList::GetBlendingModeFromString(L"screen"), 23);
    EXPECT_STREQ(PropertyList::GetBlendingModeString(23), L"???");
    EXPECT_STREQ(PropertyList::GetBlendingModeString(4), L"Substraction");
}

TEST(PropertyListConversionsTest, OldBlendScaleMapsToSixModes)
{
    // The old scale does not rise with the mode number: 0.4 gives 4, but 0.5 gives 2. The top of
    // the range, 0.9 as well as 1.0, gives 13.
    struct Case
    {
        float value;
        int mode;
    } cases[] = {{0.0f, 0}, {0.2f, 3}, {0.4f, 4}, {0.5f, 2}, {0.7f, 12}, {0.9f, 13}, {1.0f, 13}};
    for (const Case& c : cases)
        EXPECT_EQ(PropertyList::OldFloatToCopyMode(c.value), c.mode) << c.value;
}

TEST(PropertyListConversionsTest, MaskingPlaybackAndShapeRoundTrips)
{
    for (int m = 0; m <= 4; ++m)
        EXPECT_EQ(PropertyList::FloatToMaskingMode(PropertyList::MaskingModeToFloat(m)), m);
    // A masking mode out of range is stored as 0, which reads back as mode 0 and not as an error.
    EXPECT_EQ(PropertyList::MaskingModeToFloat(5), 0.0f);
    EXPECT_EQ(PropertyList::FloatToMaskingMode(PropertyList::MaskingModeToFloat(5)), 0);

    for (int m = 0; m <= 10; ++m)
        EXPECT_EQ(PropertyList::FloatToPlaybackMode(PropertyList::PlaybackModeToFloat(m)), m) << m;
    // Mode 10 lies below mode 9 on the scale: 0.85 reads as 10 and 0.95 as 9. Code that compares
    // the floats must not expect them in the order of the modes.
    EXPECT_EQ(PropertyList::FloatToPlaybackMode(0.95f), 9);
    EXPECT_EQ(PropertyList::FloatToPlaybackMode(0.85f), 10);
    EXPECT_FLOAT_EQ(PropertyList::PlaybackModeToFloat(10), 0.8281818f);
    EXPECT_EQ(PropertyList::PlaybackModeToFloat(11), 0.0f);
    EXPECT_STREQ(PropertyList::GetPlaybackModeString(9), L"???");

    for (int s = 0; s <= 2; ++s)
        EXPECT_EQ(PropertyList::FloatToShape(PropertyList::ShapeToFloat(s)), s);
    // Shapes 3 to 5 have values of their own but read back as 0; shape 4, for example, is stored
    // as 0.01.
    for (int s = 3; s <= 5; ++s)
        EXPECT_EQ(PropertyList::FloatToShape(PropertyList::ShapeToFloat(s)), 0);
    EXPECT_FLOAT_EQ(PropertyList::ShapeToFloat(4), 0.01f);
    EXPECT_STREQ(PropertyList::GetShapeString(4), L"Thorus");
}

// Adds nothing of its own; it gives these tests the host and the singletons of the base fixture
// under a separate group name.
class PropertyListTest : public ModelTest
{
};

TEST_F(PropertyListTest, CellVocabularyHoldsSixWatchedAndFortyFourControlVariables)
{
    PropertyList list;
    // The counts below hold after this call; the tests further down that need a short list add
    // single variables instead.
    list.AddDefaultVariables();
    EXPECT_EQ(list.GetWatchedVariableCount(), 6);
    EXPECT_EQ(list.GetControlVariableCount(), 44);
    // A variable that is not in the list gives null, so the lookups that dereference at once rely
    // on the default variables being there.
    EXPECT_EQ(list.FindVariable(VarID::RENDERLAYEROUTPUTENABLED), nullptr);
    EXPECT_FLOAT_EQ(list.FindVariable(VarID::MOVIESPEED)->GetFloat(), 0.625f);
    // Floats turn into text with six decimals.
    EXPECT_EQ(list.FindVariable(VarID::MOVIESPEED)->GetString(), L"0.625000");
    EXPECT_EQ(list.FindVariable(VarID::TEXT)->GetString(), L"TEXT");
    EXPECT_EQ(list.FindControlVariable(std::wstring(L"RENDERLAYERIDX"))->GetMaximum(), 255);
    EXPECT_STREQ(LXv4::Cell::GetParameterDisplayName(VarID::MOVIELOOPMODE), L"Loop Mode");
    EXPECT_STREQ(LXv4::Cell::GetParameterDisplayName(VarID::OTS0 + 3),
                 L"CrossFader Transition Preset Direct");
    EXPECT_STREQ(LXv4::Cell::GetParameterDisplayName(VarID::RENDERLAYEROUTPUTENABLED), L"Undefined");
}

TEST_F(PropertyListTest, RefusesVariablesPastItsCapacity)
{
    PropertyList list;
    // Fills the list exactly to its limit, so the next addition is the first that has to throw.
    for (int i = 0; i < PropertyList::kMaxControlVariables; ++i)
        list.AddFloatControlVariable(L"V", i, PropertyGroup_Visual, 0.0f);
    EXPECT_THROW(list.AddFloatControlVariable(L"V", 99, PropertyGroup_Visual, 0.0f), std::bad_alloc);
    // Watched variables have a limit of their own: they can still be added when the control
    // variables are full.
    for (int i = 0; i < PropertyList::kMaxWatchedVariables; ++i)
        list.AddLX4WatchedVariable(L"W", i, PropertyGroup_Visual, 0);
    EXPECT_THROW(list.AddLX4WatchedVariable(L"W", 99, PropertyGroup_Visual, 0), std::bad_alloc);
}

TEST_F(PropertyListTest, IntegerValuesReadWithAutomaticBase)
{
    PropertyList list;
    list.AddDefaultVariables();
    WatchedVariable* priority = list.FindVariable(VarID::PRIORITY);
    // The prefix decides the base: 0x10 is hexadecimal 16, 010 is octal 8 and 12 is decimal. Text
    // without a number gives 0.
    struct Case
    {
        const wchar_t* text;
        int value;
    } cases[] = {{L"0x10", 16}, {L"010", 8}, {L"12", 12}, {L"abc", 0}};
    for (const Case& c : cases)
    {
        priority->SetString(c.text);
        EXPECT_EQ(priority->GetInt(), c.value) << Narrow(c.text);
    }
}

TEST_F(PropertyListTest, CopyInMixerModeKeepsInactiveGroups)
{
    host_->mode = 1;
    // Only the mixing group is switched off, so a copy in mixer mode has to pass over transparency
    // and blending mode but take position and text.
    host_->groupActive[PropertyGroup_Mixing] = false;
    PropertyList from, to;
    from.AddDefaultVariables();
    to.AddDefaultVariables();
    from.FindVariable(VarID::TRANSPARENCY)->SetFloat(0.3f);
    from.FindVariable(VarID::COPYMODE)->SetFloat(PropertyList::CopyModeToFloat(5));
    from.FindVariable(VarID::POSITIONX)->SetFloat(0.9f);
    from.FindVariable(VarID::TEXT)->SetString(L"hello");
    to.CopyFrom(from, false);
    // Still the default 1.0 and not 0.3, and the blending mode below is still 0 and not 5.
    EXPECT_FLOAT_EQ(to.FindVariable(VarID::TRANSPARENCY)->GetFloat(), 1.0f);
    EXPECT_EQ(PropertyList::FloatToCopyMode(to.FindVariable(VarID::COPYMODE)->GetFloat()), 0);
    EXPECT_FLOAT_EQ(to.FindVariable(VarID::POSITIONX)->GetFloat(), 0.9f);
    EXPECT_EQ(to.FindVariable(VarID::TEXT)->GetString(), L"hello");
    // With true as the second argument the inactive group no longer holds anything back.
    to.CopyFrom(from, true);
    EXPECT_FLOAT_EQ(to.FindVariable(VarID::TRANSPARENCY)->GetFloat(), 0.3f);
}

TEST_F(PropertyListTest, SetEffectResetsOnlyItsParameters)
{
    // Two parameters, so SetEffect() writes FXPARAM1 and FXPARAM2 and nothing beyond them.
    FakeEffect effect{L"Blur", {0.1f, 0.2f}};
    PropertyList list;
    list.AddDefaultVariables();
    list.FindVariable(VarID::FXPARAM3)->SetFloat(0.7f);
    // Set before the effect, to show that 0.9 gives way to the effect's own 0.1, while the 0.7 in
    // FXPARAM3 stays because this effect has no third parameter.
    list.FindVariable(VarID::FXPARAM1)->SetFloat(0.9f);
    list.SetEffect(AsEffect(effect));
    EXPECT_EQ(list.FindVariable(VarID::EFFECT)->GetPointer(), &effect);
    EXPECT_FLOAT_EQ(list.FindVariable(VarID::FXPARAM1)->GetFloat(), 0.1f);
    EXPECT_FLOAT_EQ(list.FindVariable(VarID::FXPARAM2)->GetFloat(), 0.2f);
    EXPECT_FLOAT_EQ(list.FindVariable(VarID::FXPARAM3)->GetFloat(), 0.7f);
    EXPECT_FLOAT_EQ(list.FindVariable(VarID::FXPARAM4)->GetFloat(), 0.5f);
}

TEST_F(PropertyListTest, ChangesReachObserversWithTheVariable)
{
    // Declared before the list, so it is destroyed after it; the list never outlives its observer.
    ChangeRecorder recorder;
    PropertyList list;
    list.AddDefaultVariables();
    list.AddObserver(recorder);
    list.FindVariable(VarID::FADE)->SetFloat(0.0f); // same value still notifies
    list.FindVariable(VarID::TEXT)->SetString(L"x");
    list.RemoveObserver(recorder);
    EXPECT_EQ(recorder.ids, (std::vector<int>{VarID::FADE, VarID::TEXT}));
}

// The engine's copies of the layers are refreshed every frame: only what changed is told.
TEST_F(PropertyListTest, ACopyOfChangesOnlyTellsTheVariablesThatChanged)
{
    ChangeRecorder recorder;
    PropertyList from, to;
    from.AddDefaultVariables();
    to.AddDefaultVariables();
    from.FindVariable(VarID::TRANSPARENCY)->SetFloat(0.3f);
    from.FindVariable(VarID::TEXT)->SetString(L"hello");
    // Brings the two lists level before anyone observes, so the recorder sees just the changes
    // made after this point.
    to.CopyFrom(from, true, true);
    to.AddObserver(recorder);
    to.CopyFrom(from, true, true); // nothing changed
    from.FindVariable(VarID::TEXT)->SetString(L"world");
    from.FindVariable(VarID::POSITIONX)->SetFloat(0.25f);
    to.CopyFrom(from, true, true);
    to.RemoveObserver(recorder);
    // Both sides are sorted because the order in which a copy goes through its variables is not
    // part of what is tested.
    std::sort(recorder.ids.begin(), recorder.ids.end());
    std::vector<int> changed{VarID::TEXT, VarID::POSITIONX};
    std::sort(changed.begin(), changed.end());
    EXPECT_EQ(recorder.ids, changed);
    EXPECT_FLOAT_EQ(to.FindVariable(VarID::TRANSPARENCY)->GetFloat(), 0.3f);
    EXPECT_FLOAT_EQ(to.FindVariable(VarID::POSITIONX)->GetFloat(), 0.25f);
    EXPECT_EQ(to.FindVariable(VarID::TEXT)->GetString(), L"world");
    // A plain copy still tells every variable it copies.
    to.AddObserver(recorder);
    recorder.ids.clear();
    to.CopyFrom(from, true);
    to.RemoveObserver(recorder);
    // More than the two that changed: without the third argument, variables with equal values are
    // told as well.
    EXPECT_GT(recorder.ids.size(), changed.size());
}

// A refresh of an unchanged copy returns at once; every change on either side, and a copy from
// another list, must still be seen.
TEST_F(PropertyListTest, ARefreshedCopyFollowsEveryChangeOnEitherSide)
{
    PropertyList from, to;
    from.AddDefaultVariables();
    to.AddDefaultVariables();
    auto value = [](PropertyList& list, int id) { return list.FindVariable(id)->GetFloat(); };
    from.FindVariable(VarID::TRANSPARENCY)->SetFloat(0.3f);
    to.CopyFrom(from, true, true);
    to.CopyFrom(from, true, true);
    EXPECT_FLOAT_EQ(value(to, VarID::TRANSPARENCY), 0.3f);
    // Changed on the copied side.
    from.FindVariable(VarID::POSITIONX)->SetFloat(0.25f);
    from.FindVariable(VarID::TEXT)->SetString(L"later");
    to.CopyFrom(from, true, true);
    EXPECT_FLOAT_EQ(value(to, VarID::POSITIONX), 0.25f);
    EXPECT_EQ(to.FindVariable(VarID::TEXT)->GetString(), L"later");
    // Changed on the copy itself: the next refresh puts the other's value back.
    to.FindVariable(VarID::TRANSPARENCY)->SetFloat(0.9f);
    to.CopyFrom(from, true, true);
    EXPECT_FLOAT_EQ(value(to, VarID::TRANSPARENCY), 0.3f);
    // Another list that went through as many changes.
    PropertyList other;
    // This list gets the same three variables set as the first one did. A copy that compared
    // nothing but a number of changes would take it for the list it already follows.
    other.AddDefaultVariables();
    other.FindVariable(VarID::TRANSPARENCY)->SetFloat(0.6f);
    other.FindVariable(VarID::POSITIONX)->SetFloat(0.75f);
    other.FindVariable(VarID::TEXT)->SetString(L"other");
    to.CopyFrom(other, true, true);
    EXPECT_FLOAT_EQ(value(to, VarID::TRANSPARENCY), 0.6f);
    EXPECT_FLOAT_EQ(value(to, VarID::POSITIONX), 0.75f);
    // A list made again where the last one was, with the same history.
    for (float transparency : {0.1f, 0.2f})
    {
        std::optional<PropertyList> made;
        // The list is built inside the storage of the optional and destroyed at the end of each
        // round, so the second one can sit at the same address with the same number of changes.
        // Neither may be enough to recognise it.
        made.emplace();
        made->AddDefaultVariables();
        made->FindVariable(VarID::TRANSPARENCY)->SetFloat(transparency);
        to.CopyFrom(*made, true, true);
        EXPECT_FLOAT_EQ(value(to, VarID::TRANSPARENCY), transparency);
    }
    // A variable the other list gains later.
    PropertyList small, copy;
    small.AddFloatControlVariable(L"A", VarID::TRANSPARENCY, PropertyGroup_Mixing, 0.5f);
    copy.AddFloatControlVariable(L"A", VarID::TRANSPARENCY, PropertyGroup_Mixing, 0.5f);
    copy.AddFloatControlVariable(L"B", VarID::POSITIONX, PropertyGroup_Position, 0.5f);
    // Position is missing from the smaller list at first; the copy passes over it and keeps its
    // own 0.5.
    copy.CopyFrom(small, true, true);
    // A new variable counts as a change, although no value was set: its starting value 0.125 must
    // arrive with the next refresh.
    small.AddFloatControlVariable(L"B", VarID::POSITIONX, PropertyGroup_Position, 0.125f);
    copy.CopyFrom(small, true, true);
    EXPECT_FLOAT_EQ(value(copy, VarID::POSITIONX), 0.125f);
}

// The variable a copy is told to keep is never overwritten, and the copy that keeps it still
// follows the rest.
TEST_F(PropertyListTest, ACopyLeavesTheVariableItKeeps)
{
    PropertyList from, to;
    from.AddDefaultVariables();
    to.AddDefaultVariables();
    from.FindVariable(VarID::TRANSPARENCY)->SetFloat(0.3f);
    from.FindVariable(VarID::POSITIONX)->SetFloat(0.7f);
    to.FindVariable(VarID::TRANSPARENCY)->SetFloat(0.9f);
    // The fourth argument is the id of the variable to keep, so transparency stays at 0.9 while
    // the position is copied.
    to.CopyFrom(from, true, true, VarID::TRANSPARENCY);
    EXPECT_FLOAT_EQ(to.FindVariable(VarID::TRANSPARENCY)->GetFloat(), 0.9f);
    EXPECT_FLOAT_EQ(to.FindVariable(VarID::POSITIONX)->GetFloat(), 0.7f);
    // Without it, the same lists copy everything.
    to.CopyFrom(from, true, true);
    // Neither list changed since the copy before, so this also shows that a copy which kept a
    // variable back is not taken for a complete one.
    EXPECT_FLOAT_EQ(to.FindVariable(VarID::TRANSPARENCY)->GetFloat(), 0.3f);
}

TEST_F(PropertyListTest, AttachFollowsAssignableNodesOnceUntilDetached)
{
    ControlNode& root = T_Singleton<ControlRoom>::Instance()->GetRoot();
    ControlNode* layer = root.FindChild(L"/layer/8", true);
    // The node carries the name of the variable it drives and sits under the path given to
    // Attach(); the pair of both is what links them.
    auto* speed = new AssignableControlNode(L"MOVIESPEED", layer);
    ControlNode* other = root.FindChild(L"/layer/7", true);
    auto* otherSpeed = new AssignableControlNode(L"MOVIESPEED", other);

    PropertyList list;
    list.AddDefaultVariables();
    list.Attach(L"/layer/8");
    // One list follows one path at a time. A second Attach() does not move it, so the node under
    // layer 7 must stay without effect below.
    EXPECT_TRUE(list.IsAttached());
    list.Attach(L"/layer/7"); // already attached: ignored
    speed->SetValue(0.25f, true);
    speed->Trigger();
    EXPECT_FLOAT_EQ(list.FindVariable(VarID::MOVIESPEED)->GetFloat(), 0.25f);
    otherSpeed->SetValue(0.75f, true);
    otherSpeed->Trigger();
    EXPECT_FLOAT_EQ(list.FindVariable(VarID::MOVIESPEED)->GetFloat(), 0.25f);

    // The variable's own changes go back to its channel.
    list.FindVariable(VarID::MOVIESPEED)->SetFloat(0.4f);
    // The link works both ways: setting the variable to 0.4 writes the same value to the node.
    EXPECT_FLOAT_EQ(speed->GetValue(), 0.4f);

    list.Detach();
    // Detaching twice is allowed; the second call finds nothing to undo.
    list.Detach();
    EXPECT_FALSE(list.IsAttached());
    speed->SetValue(0.9f, true);
    speed->Trigger();
    // The node moved on to 0.9, but the variable keeps 0.4, the last value it had while attached.
    EXPECT_FLOAT_EQ(list.FindVariable(VarID::MOVIESPEED)->GetFloat(), 0.4f);
}
