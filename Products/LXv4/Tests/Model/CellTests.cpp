/*
 * Checks how cells, banks and layers are written as XML and read back, and how a cell makes its
 * variables on first use. Many tests set variables, save the cell, compare the exact text and
 * restore it into a second cell, so names, ids, attribute order and number format are all pinned
 * down. Restoring puts controls back to their defaults before it applies what the element holds,
 * which is why some tests set a value beforehand. The fixture's host supplies effects and visuals,
 * and its trace holds the log lines the tests look for.
 */
#include "ModelTestSupport.h"

#include "Model/Persistency/PathTokens.h"
#include "Model/Persistency/XmlText.h"
#include "Model/Bank.h"
#include "Model/Cell.h"
#include "Model/FourCC.h"

#include <tinyxml.h>

#include <cmath>

using namespace modeltest;

namespace
{
// The cell's "CELL" element as XML text.
std::string SavedCell(LXv4::Cell& cell)
{
    // Save adds its element as a child of the one it is given, so this parent is just a holder and
    // its first child is what gets printed.
    TiXmlElement parent("P");
    cell.Save(parent);
    return Print(*parent.FirstChildElement());
}

// The id has to be one the cell knows, as the result is dereferenced unchecked. On an untouched
// cell the lookup makes the default variables, so this must not be called before a check that none
// exist.
float Value(LXv4::Cell& cell, int id)
{
    return cell.FindVariable(id)->GetFloat();
}
} // namespace

class CellTest : public ModelTest
{
};

// Values still at their defaults are not written, so a new cell leaves an element without
// children.
TEST_F(CellTest, NewCellSavesAsEmptyElement)
{
    LXv4::Cell cell(BankSetType_Matrix, 0, 0);
    EXPECT_EQ(SavedCell(cell), "<CELL />");
}

TEST_F(CellTest, BlendModeIsSavedByNameWithVersion)
{
    LXv4::Cell cell(BankSetType_Matrix, 0, 0);
    cell.FindVariable(VarID::COPYMODE)->SetFloat(0.2f);
    EXPECT_EQ(SavedCell(cell),
              "<CELL><COPYMODE VERSION=\"1\" VALUE=\"Exclusion\" ID=\"1145917507\" /></CELL>");
    LXv4::Cell other(BankSetType_Matrix, 0, 1);
    TiXmlElement element = Parse(SavedCell(cell));
    ASSERT_TRUE(other.Restore(element));
    // The name is what travels, not the number: 0.2 was set, and the mode's own value 26/127,
    // about 0.2047, comes back.
    EXPECT_NEAR(Value(other, VarID::COPYMODE), 0.2047244f, 1e-6);
}

TEST_F(CellTest, RestoresBlendModeOfEachFileForm)
{
    // The expected values are steps of 1/127: the older 0.5 becomes 10/127 and the name Screen
    // gives 58/127. An unknown name ends at 0, not at the default of 2/127.
    struct Case
    {
        const char* attributes;
        float expected;
    } cases[] = {
        {"VALUE=\"0.5\"", 0.07874016f},                   // older float scale: Multiply
        {"VERSION=\"1\" VALUE=\"Screen\"", 0.45669291f},  // by name
        {"VERSION=\"1\" VALUE=\"Nonsense\"", 0.0f},       // unknown name
        {"VERSION=\"\" VALUE=\"Screen\"", 2.0f / 127.0f}, // empty version: default kept
    };
    for (const Case& c : cases)
    {
        LXv4::Cell cell(BankSetType_Matrix, 0, 0);
        // A value unlike every expected one, so that anything left over from before the restore
        // would fail the check.
        cell.FindVariable(VarID::COPYMODE)->SetFloat(0.9f);
        TiXmlElement element =
            Parse(std::string("<CELL><COPYMODE ") + c.attributes + " ID=\"1145917507\" /></CELL>");
        ASSERT_TRUE(cell.Restore(element));
        EXPECT_NEAR(Value(cell, VarID::COPYMODE), c.expected, 1e-6) << c.attributes;
    }
}

TEST_F(CellTest, RestoreResetsControlsTextAndPriorityButNotAssignment)
{
    LXv4::Cell cell(BankSetType_Matrix, 0, 0);
    cell.FindVariable(VarID::MOVIESPEED)->SetFloat(0.9f);
    cell.FindVariable(VarID::TEXT)->SetString(L"hello");
    cell.FindVariable(VarID::PRIORITY)->SetInt(4);
    cell.FindVariable(VarID::LAYERASSIGN)->SetInt(3);
    // Each child tries a different rule: FADE has a value that is not taken over, PRIORITY is
    // written in hexadecimal, MOVIELOOPSTART has no VALUE, and BOGUS has an id no variable uses.
    // None of them makes the restore fail.
    TiXmlElement element = Parse("<CELL><FADE ID=\"1162101062\" VALUE=\"0.7\"/>"
                                 "<PRIORITY ID=\"1498698320\" VALUE=\"0x10\"/>"
                                 "<MOVIELOOPSTART ID=\"1397771341\"/>"
                                 "<BOGUS ID=\"12345\" VALUE=\"1\"/></CELL>");
    ASSERT_TRUE(cell.Restore(element));
    // The element does not mention the speed, so its 0.9 goes back to the default 0.625. The text
    // is reset in the same way, while the layer assignment of 3 outlives the restore.
    EXPECT_FLOAT_EQ(Value(cell, VarID::MOVIESPEED), 0.625f);
    EXPECT_FLOAT_EQ(Value(cell, VarID::FADE), 0.0f);
    EXPECT_FLOAT_EQ(Value(cell, VarID::MOVIELOOPSTART), 0.0f);
    EXPECT_EQ(cell.FindVariable(VarID::TEXT)->GetString(), L"TEXT");
    // "0x10" is read as hexadecimal, giving 16; a plain decimal reading would stop at the x and
    // give 0.
    EXPECT_EQ(cell.FindVariable(VarID::PRIORITY)->GetInt(), 16);
    EXPECT_EQ(cell.GetLayerAssignment(), 3);
}

// A refused number leaves the default in place and is logged, but the restore goes on and
// succeeds: SIZEX, which comes after the two bad values, is still read.
TEST_F(CellTest, RefusesFloatValuesThatAreNotNumbers)
{
    LXv4::Cell cell(BankSetType_Matrix, 0, 0);
    TiXmlElement element = Parse("<CELL><TRANSPARENCY VALUE=\"nan\" ID=\"1347637844\"/>"
                                 "<COPYMODE VALUE=\"inf\" ID=\"1145917507\"/>"
                                 "<SIZEX VALUE=\"0.25\" ID=\"1482312019\"/></CELL>");
    ASSERT_TRUE(cell.Restore(element));
    EXPECT_FLOAT_EQ(Value(cell, VarID::TRANSPARENCY), 1.0f);
    EXPECT_FLOAT_EQ(Value(cell, VarID::COPYMODE), 2.0f / 127.0f);
    EXPECT_FLOAT_EQ(Value(cell, VarID::SIZEX), 0.25f);
    EXPECT_TRUE(trace_->Contains(L"TRANSPARENCY: value nan refused"));
    // The conversion guards itself as well, because turning NaN or an out-of-range float into an
    // integer is undefined in C++. NaN gives mode 0, and a huge value is held at 13.
    EXPECT_EQ(PropertyList::FloatToCopyMode(std::nanf("")), 0);
    EXPECT_EQ(PropertyList::FloatToCopyMode(1e30f), 13);
}

TEST_F(CellTest, WritesWatchedVariablesOnlyWhenTheyHaveSomethingToSay)
{
    FakeEffect effect{L"Blur", {}};
    // The host keeps the address of this local effect, and restoring finds an effect by looking up
    // its saved name in this list.
    host_->effects.push_back(&effect);
    LXv4::Cell cell(BankSetType_Matrix, 0, 0);
    cell.FindVariable(VarID::LAYERASSIGN)->SetInt(2);
    cell.SetEffect(AsEffect(effect));
    cell.FindVariable(VarID::TEXT)->SetString(L"a<b");
    // The children come in the cell's own order, not in the order of the calls above, where the
    // layer assignment was set first. The "<" in the text has to be escaped or the element could
    // not be parsed again.
    EXPECT_EQ(SavedCell(cell), "<CELL><EFFECT ID=\"1413695045\" VALUE=\"Blur\" />"
                               "<TEXT ID=\"1415071060\" VALUE=\"a&lt;b\" />"
                               "<LAYERASSIGN ID=\"1396789836\" VALUE=\"2\" /></CELL>");

    LXv4::Cell other(BankSetType_Matrix, 0, 1);
    TiXmlElement element = Parse(SavedCell(cell));
    ASSERT_TRUE(other.Restore(element));
    EXPECT_EQ(other.GetEffect(), AsEffect(effect));
    EXPECT_EQ(other.FindVariable(VarID::TEXT)->GetString(), L"a<b");

    // An effect the library no longer has leaves the variable empty.
    host_->effects.clear();
    // The same element is restored once more with the library empty. The missing effect is no
    // failure, and the one set by the previous restore does not linger.
    ASSERT_TRUE(other.Restore(element));
    EXPECT_EQ(other.GetEffect(), nullptr);
}

// A folder is replaced by its token only where the path starts with it and a separator follows.
// For example ".../bin/clip.mov" becomes "bin:/clip.mov", but ".../binaries/clip.mov" stays whole,
// since replacing its first part would point into the wrong folder.
TEST_F(CellTest, VisualPathsUseFolderTokensOnlyAsPrefix)
{
    std::wstring userres = Wide(home_ + "/.local/share/Zentil/Morvane");
    std::wstring bin = Wide(home_ + "/bin");
    struct Case
    {
        std::wstring path;
        std::wstring stored;
    } cases[] = {
        {userres + L"/clips/a.mov", L"userres:/clips/a.mov"},
        {bin + L"/clip.mov", L"bin:/clip.mov"},
        {bin + L"aries/clip.mov", bin + L"aries/clip.mov"}, // a sibling folder sharing the prefix
        {L"/media" + bin + L"/clip.mov", L"/media" + bin + L"/clip.mov"}, // folder text inside the path
    };
    for (const Case& c : cases)
        EXPECT_EQ(PathTokens::ToStoredPath(c.path, true), c.stored) << Narrow(c.path);
    // With the second argument false the path is kept in full, even under a token folder.
    EXPECT_EQ(PathTokens::ToStoredPath(userres + L"/a.mov", false), userres + L"/a.mov");

    LXv4::Cell cell(BankSetType_Matrix, 0, 0);
    // Saving a cell goes through the token form, so the stored path does not contain the home
    // folder.
    cell.SetVisual(host_->GetVisual(userres + L"/clips/a.mov"));
    EXPECT_NE(SavedCell(cell).find("VALUE=\"userres:/clips/a.mov\""), std::string::npos);
}

// Follows one mapping from text to a live connection and back to text. Of the three entries only
// the first is usable: the second has a target of three letters and the third a range that cannot
// be read. Both are dropped without failing the restore.
TEST_F(CellTest, PropertyMappingsRoundTripAndConnectOnlyWhenEnabled)
{
    TestSource source;
    LXv4::Cell cell(BankSetType_Matrix, 0, 0);
    TiXmlElement element = Parse(
        "<CELL><PROPERTYMAPPINGLIST>"
        "<PROPERTYMAPPING TARGET=\"TRSP\" CHANNEL=\"test:0:fader\" RANGE=\"1.000000,0.000000,1.000000\"/>"
        "<PROPERTYMAPPING TARGET=\"TRS\" CHANNEL=\"test:0:short\"/>"
        "<PROPERTYMAPPING TARGET=\"MSPD\" CHANNEL=\"test:0:speed\" RANGE=\"bad\"/>"
        "</PROPERTYMAPPINGLIST></CELL>");
    ASSERT_TRUE(cell.Restore(element));
    PropertyMappingList& mappings = cell.GetPropertyMappingList();
    ASSERT_EQ(mappings.GetCount(), 1);
    // The mapping exists, but its channel belongs to the test source, so the search for a MIDI
    // mapping finds nothing.
    PropertyMapping* mapping = mappings.FindMIDIMapping(VarID::TRANSPARENCY);
    EXPECT_EQ(mapping, nullptr);
    Channel* fader = source.GetChannel(L"fader");
    fader->SetValue(0.25f, true);
    fader->Trigger();
    EXPECT_FLOAT_EQ(Value(cell, VarID::TRANSPARENCY), 1.0f); // not connected after a restore

    cell.EnablePropertyMapping(true);
    // SetValue alone does not reach the cell; Trigger delivers it. The range runs from 1 down to
    // 0, so the fader's 0.75 arrives as 1 - 0.75 = 0.25.
    fader->SetValue(0.75f, true);
    fader->Trigger();
    EXPECT_FLOAT_EQ(Value(cell, VarID::TRANSPARENCY), 0.25f); // inverted range

    // The transparency is written because the fader moved it off its default of 1. The two dropped
    // mappings do not come back in the saved text.
    EXPECT_EQ(SavedCell(cell), "<CELL><TRANSPARENCY VALUE=\"0.250000\" ID=\"1347637844\" />"
                               "<PROPERTYMAPPINGLIST><PROPERTYMAPPING TARGET=\"TRSP\" "
                               "CHANNEL=\"test:0:fader\" RANGE=\"1.000000,0.000000,1.000000\" />"
                               "</PROPERTYMAPPINGLIST></CELL>");
    // Ends the link to the fader while the source and the cell both still exist.
    cell.EnablePropertyMapping(false);
}

// The effect offers six parameters but a cell takes over four at most. Clearing the transition
// removes the effect alone; the parameter variables keep the values they were given.
TEST_F(CellTest, TransitionSetsAtMostFourParameters)
{
    FakeEffect wipe{L"Wipe", {0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f}};
    LXv4::Cell cell(BankSetType_Matrix, 0, 0);
    cell.SetTransition(AsTransition(wipe));
    EXPECT_EQ(cell.GetTransition(), AsTransition(wipe));
    EXPECT_FLOAT_EQ(Value(cell, VarID::TXPARAM1), 0.1f);
    EXPECT_FLOAT_EQ(Value(cell, VarID::TXPARAM4), 0.4f);
    cell.ClearTransition();
    EXPECT_EQ(cell.GetTransition(), nullptr);
    EXPECT_FLOAT_EQ(Value(cell, VarID::TXPARAM4), 0.4f);
}

// The default range passes a value through. With 1, 0, 1 the result is 1 + (0 - 1) * 0.25 = 0.75,
// so the first two numbers are the ends. The third multiplies the input: 0.6 * 2 = 1.2 is held at
// 1 and gives the upper end.
TEST_F(CellTest, MappingRangeClampsBeforeScaling)
{
    MappingRange range;
    EXPECT_FLOAT_EQ(range.Apply(0.3f), 0.3f);
    range = MappingRange{1.0f, 0.0f, 1.0f};
    EXPECT_FLOAT_EQ(range.Apply(0.25f), 0.75f);
    range = MappingRange{0.0f, 1.0f, 2.0f};
    EXPECT_FLOAT_EQ(range.Apply(0.6f), 1.0f);
}

// The text form is a single line without an XML declaration, with the cell wrapped in a
// CLIPBOARDDATA element.
TEST_F(CellTest, TextFormRoundTripsAndRejectsBadText)
{
    LXv4::Cell cell(BankSetType_Matrix, 0, 0);
    cell.FindVariable(VarID::SIZEX)->SetFloat(0.3f);
    std::wstring text = cell.ToString();
    EXPECT_EQ(text.find(L'\n'), std::wstring::npos);
    EXPECT_EQ(text.find(L"<?xml"), std::wstring::npos);
    EXPECT_EQ(text.rfind(L"<CLIPBOARDDATA><CELL>", 0), 0u);

    LXv4::Cell other(BankSetType_Matrix, 0, 1);
    other.FindVariable(VarID::SIZEY)->SetFloat(0.1f);
    // Text without a cell element, an unclosed element and a foreign root are all refused, and a
    // refusal must leave the cell as it was. That is why SIZEY is set to 0.1 first and read again
    // after the loop.
    for (const wchar_t* bad :
         {L"", L"<CLIPBOARDDATA>just text</CLIPBOARDDATA>", L"<CLIPBOARDDATA><CELL>", L"<OTHER/>"})
        EXPECT_FALSE(other.FromString(bad)) << Narrow(bad);
    EXPECT_FLOAT_EQ(Value(other, VarID::SIZEY), 0.1f);
    ASSERT_TRUE(other.FromString(text));
    EXPECT_FLOAT_EQ(Value(other, VarID::SIZEX), 0.3f);
    // An accepted text replaces the whole state: SIZEY is not in it, so the earlier 0.1 gives way
    // to the default 1.
    EXPECT_FLOAT_EQ(Value(other, VarID::SIZEY), 1.0f);
}

TEST_F(CellTest, BankTextFormCarriesCellsAndName)
{
    Bank bank(BankSetType_Matrix, 0);
    bank.AppendCell().FindVariable(VarID::RED)->SetFloat(0.5f);
    bank.AppendCell();
    bank.SetName(L"Intro");
    std::wstring text = bank.ToString();
    TiXmlDocument document;
    document.Parse(XmlText::ToUtf8(text).c_str(), nullptr, TIXML_ENCODING_UTF8);
    TiXmlElement* clipboard = document.RootElement();
    ASSERT_NE(clipboard, nullptr);
    EXPECT_STREQ(clipboard->Value(), "CLIPBOARDDATA");
    ASSERT_NE(clipboard->FirstChildElement(), nullptr);
    EXPECT_STREQ(clipboard->FirstChildElement()->Value(), "BANK");
    // The wrapper holds exactly one element, the bank, with the cells inside it and not beside it.
    EXPECT_EQ(clipboard->FirstChildElement()->NextSiblingElement(), nullptr);

    // The receiving bank already has two cells, as many as the text carries, so this test says
    // nothing about cells being added or removed. Its different index does not stop it from taking
    // the text.
    Bank copy(BankSetType_Matrix, 3);
    copy.AppendCell();
    copy.AppendCell();
    ASSERT_TRUE(copy.FromString(text));
    EXPECT_EQ(copy.GetName(), L"Intro");
    EXPECT_FLOAT_EQ(Value(copy.GetCell(0), VarID::RED), 0.5f);
}

// Restore refuses an element of another kind and leaves the layer's text alone. FromString does
// accept a cell's text for a layer, so a cell can be pasted onto a layer although its element
// cannot be restored directly.
TEST_F(CellTest, PersistentRestoreChecksTheElementName)
{
    Layer layer(0, false);
    LXv4::Cell cell(BankSetType_Matrix, 0, 0);
    cell.FindVariable(VarID::TEXT)->SetString(L"from cell");
    TiXmlElement element = Parse(SavedCell(cell));
    EXPECT_FALSE(layer.Restore(element));
    EXPECT_EQ(layer.GetText(), L"TEXT");
    EXPECT_TRUE(layer.FromString(cell.ToString()));
    EXPECT_EQ(layer.GetText(), L"from cell");
}

namespace
{
// Counts the notifications an observable delivers.
struct CountingObserver : public Observer
{
    void ObserverUpdate(Observable&, ObservableData*) override { ++count; }
    int count = 0;
};
} // namespace

TEST_F(CellTest, UntouchedCellMakesTheSameDefaultVariablesOnFirstUse)
{
    LXv4::Cell cell(BankSetType_Matrix, 0, 0);
    EXPECT_FALSE(cell.GetPropertyList().HasVariables());
    // Reading what a cell shows needs no variables.
    EXPECT_EQ(cell.GetVisual(), nullptr);
    EXPECT_EQ(cell.GetEffect(), nullptr);
    EXPECT_EQ(cell.GetTransition(), nullptr);
    EXPECT_EQ(cell.GetLayerAssignment(), 0);
    EXPECT_FALSE(cell.GetPropertyList().HasVariables());

    CountingObserver observer;
    cell.AddObserver(observer);
    // A list filled explicitly serves as the yardstick for the one the cell fills by itself.
    PropertyList reference;
    reference.AddDefaultVariables();
    PropertyList& list = cell.GetPropertyList();
    // Asking for the count is what makes the variables; GetPropertyList and HasVariables do not.
    // The lists are compared by index below, so the order has to match as well as the values.
    ASSERT_EQ(list.GetControlVariableCount(), reference.GetControlVariableCount());
    EXPECT_TRUE(list.HasVariables());
    ASSERT_EQ(list.GetWatchedVariableCount(), reference.GetWatchedVariableCount());
    for (int i = 0; i < reference.GetControlVariableCount(); ++i)
    {
        ControlVariable& got = list.GetControlVariable(i);
        ControlVariable& expected = reference.GetControlVariable(i);
        EXPECT_EQ(got.GetID(), expected.GetID()) << i;
        EXPECT_EQ(got.GetFloat(), expected.GetFloat()) << i;
        EXPECT_EQ(got.GetDefaultValue(), expected.GetDefaultValue()) << i;
        EXPECT_EQ(got.IsIntVariable(), expected.IsIntVariable()) << i;
    }
    for (int i = 0; i < reference.GetWatchedVariableCount(); ++i)
    {
        EXPECT_EQ(list.GetWatchedVariable(i).GetID(), reference.GetWatchedVariable(i).GetID()) << i;
        EXPECT_EQ(list.GetWatchedVariable(i).GetString(), reference.GetWatchedVariable(i).GetString()) << i;
    }
    // Making the defaults changed nothing anyone could see: no notification at the next tick.
    cell.Trigger(0.0);
    EXPECT_EQ(observer.count, 0);
    // A real change after that still reaches the cell's observers.
    cell.FindVariable(VarID::POSITIONX)->SetFloat(0.75f);
    cell.Trigger(0.0);
    EXPECT_EQ(observer.count, 1);
    // The observer is declared after the cell and destroyed before it, so it has to be taken off
    // while both are alive.
    cell.RemoveObserver(observer);
}

TEST_F(CellTest, UntouchedCellsStayUntouchedThroughSaveAndLoad)
{
    LXv4::Cell untouched(BankSetType_Matrix, 0, 0);
    LXv4::Cell made(BankSetType_Matrix, 0, 1);
    // Called for its side effect: the count itself is dropped, but asking for it makes the
    // variables.
    made.GetPropertyList().GetControlVariableCount();
    ASSERT_TRUE(made.GetPropertyList().HasVariables());
    // The same file either way.
    EXPECT_EQ(SavedCell(untouched), SavedCell(made));
    // Saving must not make variables either, or writing a file would fill every untouched cell.
    EXPECT_FALSE(untouched.GetPropertyList().HasVariables());

    made.FindVariable(VarID::POSITIONX)->SetFloat(0.25f);
    const std::string withValue = SavedCell(made);
    // An empty element or an empty mapping list gives the cell nothing to store, so no variables
    // are made; a saved value does make them.
    struct Case
    {
        std::string xml;
        bool makesVariables;
    } cases[] = {
        {"<CELL />", false},
        {"<CELL><PROPERTYMAPPINGLIST /></CELL>", false},
        {withValue, true},
    };
    for (const Case& c : cases)
    {
        LXv4::Cell cell(BankSetType_Matrix, 0, 2);
        TiXmlElement element = Parse(c.xml);
        ASSERT_TRUE(cell.Restore(element)) << c.xml;
        EXPECT_EQ(cell.GetPropertyList().HasVariables(), c.makesVariables) << c.xml;
        // Reading a value would itself make the variables, so it is done after the check above and
        // only where they are expected.
        if (c.makesVariables)
        {
            EXPECT_NEAR(Value(cell, VarID::POSITIONX), 0.25f, 1e-6);
        }
        // Saving the restored cell has to give the text of the cell it came from, whichever way
        // its variables stand.
        EXPECT_EQ(SavedCell(cell), SavedCell(c.makesVariables ? made : untouched)) << c.xml;
    }
}
