// The mapping dialogs of one target with their window resources, over the real project and control
// tree: the MIDI channel strings they read and write, the range texts and sliders, what learning
// takes and ignores (the MIDI notes of the virtual pads, keys of the keyboard service, OSC
// addresses), the OSC strings, and the assignment they leave in the model as one undo step.
#include "../UIBase/BrowserTestSupport.h"
#include "MappingDialogTestSupport.h"

#include <memory>

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/radiobut.h>
#include <wx/slider.h>
#include <wx/spinctrl.h>
#include <wx/textctrl.h>

#include "../UIBase/OscOnLoopback.h"
#include "../UIBase/PadsProject.h"
#include "Application/CommandProcessor.h"
#include "Application/Commands/AssignmentCommand.h"
#include "Model/Bank.h"
#include "Model/BankSet.h"
#include "Model/Cell.h"
#include "Model/Control/ControlRoom.h"
#include "Model/Mappings/NodeMapping.h"
#include "Services/KeyboardService.h"
#include "Services/MidiEvent.h"
#include "Services/OscPort.h"
#include "Services/OscService.h"
#include "SystemAdapters/OSX/OSXDatagramSocketService.h"
#include "UI/KeyboardMappingDialog.h"
#include "UI/MappingRangeControls.h"
#include "UI/MidiMappingDialog.h"
#include "UI/OscMappingDialog.h"
#include "UIBase/Widgets/AssignableWidget.h"

namespace
{
using mappingdialogtest::Control;
using mappingdialogtest::Press;

// The path serves twice: the fixture builds its default target from it, and the tests look up the
// resulting mapping in the model with it.
constexpr const wchar_t* kFader = L"/layer/1/TRANSPARENCY";

class MappingDialogGuiTest : public KitGuiTest
{
protected:
    void SetUp() override
    {
        KitGuiTest::SetUp();
        // A skip in the base SetUp returns only from that function, so it has to be asked for
        // here. Going on would load resources and start a project for a test that does not run.
        if (IsSkipped())
            return;
        ASSERT_TRUE(LoadWindowResources());
        ASSERT_TRUE(project_.Start());
        // Open reads this member at the moment it builds a dialog, so a test that wants another
        // target replaces it before its first dialog, as the cell test does.
        target_ = MappingTarget::ForControlPath(kFader);
    }
    void TearDown() override
    {
        // The dialogs are locals of the test bodies and are gone by now, so the frame they were
        // loaded over outlives them.
        DestroyFrame();
        // The mappings let go of the keyboard's channels first.
        project_.Stop();
        T_Singleton<KeyboardService>::Reset();
        KitGuiTest::TearDown();
    }

    // A dialog loaded from its resource over the test's frame, initialised as its openers do.
    template <class Dialog> std::unique_ptr<Dialog> Open(const wchar_t* resource, wxWindow* window)
    {
        // The constructor takes just the target and the window. The controls come from the
        // resource, so Init has to follow the load. The checks are EXPECT because an ASSERT needs
        // a function returning void; a failed load is recorded and the dialog is still returned.
        auto dialog = std::make_unique<Dialog>(target_, window);
        EXPECT_TRUE(FixedDPIFontDialog::LoadFromResources(*dialog, frame_, resource)) << resource;
        EXPECT_TRUE(dialog->Init());
        return dialog;
    }
    // The window stands for the control the dialog was opened from. Null means opened from the
    // mapping list, which hides Apply, as the assignment test checks.
    std::unique_ptr<MidiMappingDialog> Midi(wxWindow* window = nullptr)
    {
        return Open<MidiMappingDialog>(L"ID_MIDI_MAPPING_DIALOG", window);
    }
    std::unique_ptr<OscMappingDialog> Osc(wxWindow* window = nullptr)
    {
        return Open<OscMappingDialog>(L"ID_OSC_MAPPING_DIALOG", window);
    }
    std::unique_ptr<KeyboardMappingDialog> Keys(wxWindow* window = nullptr)
    {
        return Open<KeyboardMappingDialog>(L"ID_KEYBOARD_MAPPING_DIALOG", window);
    }

    // A box clicked, as the toolkit tells the dialog.
    static void Toggle(wxWindow& dialog, const char* name, bool on)
    {
        auto& box = Control<wxCheckBox>(dialog, name);
        // SetValue changes the box without sending an event, so the click is built by hand below.
        // Without it the dialog's handler would not run and dependent controls would keep their
        // old state.
        box.SetValue(on);
        wxCommandEvent click(wxEVT_CHECKBOX, box.GetId());
        click.SetEventObject(&box);
        click.SetInt(on);
        // ProcessEvent runs the handlers before it returns, and a command event climbs from the
        // box to its dialog, so a test can check the result right after Toggle.
        box.GetEventHandler()->ProcessEvent(click);
    }

    PadsProject project_;
    MappingTarget target_;
};
} // namespace

TEST(MappingRangeTextTest, ATypedTextMovesTheSliderWithinItsBounds)
{
    // Positions are hundredths of the typed number, held between low and high: 42.5 gives 4250,
    // while 250 gives 25000 and is cut to 10000. A text with no number lands on the lower bound,
    // and 2.5x counts as its leading 2.5, so 250.
    const struct
    {
        const wchar_t* text;
        int low, high, position;
    } cases[] = {
        {L"250", 0, 10000, 10000}, {L"42.5", 0, 10000, 4250}, {L" 0.00", 0, 10000, 0},
        {L"-3", 0, 10000, 0},      {L"0.05", 10, 1000, 10},   {L"abc", 10, 1000, 10},
        {L"0.5", 100, 1000, 100},  {L"2.5x", 100, 1000, 250}, {L"", 10, 1000, 10},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MappingRangePosition(c.text, c.low, c.high), c.position) << c.text;
}

// What the MIDI dialog shows of a channel string, and what OK then writes unchanged.
TEST_F(MappingDialogGuiTest, MidiChannelStringsReadAndWrittenBack)
{
    // Channel entries 0 to 15 match the number in the string and 16 is omni. The types are 0 for
    // note, 1 for cc, 2 for pb and 3 for cat. After cc, the signs +, - and = mean incremental with
    // encoding entry 0, 1 and 3, * means circular and | means high resolution. So cc-*:21 on
    // channel 2 shows entries 2 and 1, both boxes checked and encoding entry 1. A * without a sign
    // reads as incremental with +, which is why cc*:7 comes back as cc+*:7.
    const struct
    {
        const wchar_t* read;
        const wchar_t* written;
        int channel, type;
        bool numberOn, incremental, highResolution, circular;
        int encoding; // -1: the encoding choice disabled
    } cases[] = {
        {L"", L"midi:all:omni:cc:0", 16, 1, true, false, false, false, -1},
        {L"midi:all:2:cc-*:21", L"midi:all:2:cc-*:21", 2, 1, true, true, false, true, 1},
        {L"midi:all:omni:cc*:7", L"midi:all:omni:cc+*:7", 16, 1, true, true, false, true, 0},
        {L"midi:all:omni:cc=:7", L"midi:all:omni:cc=:7", 16, 1, true, true, false, false, 3},
        {L"midi:all:omni:cc|:7", L"midi:all:omni:cc|:7", 16, 1, true, false, true, false, -1},
        {L"midi:all:0:pb", L"midi:all:0:pb", 0, 2, false, false, false, false, -1},
        {L"midi:all:9:cat", L"midi:all:9:cat", 9, 3, false, false, false, false, -1},
        {L"midi:all:omni:note:60", L"midi:all:omni:note:60", 16, 0, true, false, false, false, -1},
        // Types the dialog does not offer read as notes.
        {L"midi:all:1:note+:5", L"midi:all:1:note:5", 1, 0, true, false, false, false, -1},
        {L"midi:all:1:activity", L"midi:all:1:note:0", 1, 0, true, false, false, false, -1},
        // Another device is written back as it was.
        {L"midi:Pads 2:3:cc:64", L"midi:Pads 2:3:cc:64", 3, 1, true, false, false, false, -1},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "\"" << wxString(c.read) << "\"");
        // A new dialog for each string, so that no box or choice left by the previous case can
        // make this one pass.
        auto dialog = Midi();
        dialog->initFromChannelStr(c.read);
        EXPECT_EQ(Control<wxChoice>(*dialog, "ID_MIDIMAP_CHANNEL").GetSelection(), c.channel);
        EXPECT_EQ(Control<wxChoice>(*dialog, "ID_MIDIMAP_TYPE").GetSelection(), c.type);
        EXPECT_EQ(Control<wxSpinCtrl>(*dialog, "ID_MIDIMAP_VALUE").IsEnabled(), c.numberOn);
        EXPECT_EQ(Control<wxCheckBox>(*dialog, "ID_MIDIMAP_INCREMENTAL").GetValue(), c.incremental);
        EXPECT_EQ(Control<wxCheckBox>(*dialog, "ID_MIDIMAP_HIGHRESOLUTION").GetValue(), c.highResolution);
        EXPECT_EQ(Control<wxCheckBox>(*dialog, "ID_MIDIMAP_CIRCULAR").GetValue(), c.circular);
        auto& encoding = Control<wxChoice>(*dialog, "ID_MIDIMAP_INCTYPE");
        EXPECT_EQ(encoding.IsEnabled(), c.encoding >= 0);
        // For -1 the choice is disabled and its selection says nothing about the string, so it is
        // compared only when enabled.
        if (c.encoding >= 0)
        {
            EXPECT_EQ(encoding.GetSelection(), c.encoding);
        }
        // Nothing was edited in between, so this is the string rebuilt from the controls alone. A
        // part the controls cannot hold, such as the + of note+:5, is lost here.
        EXPECT_EQ(dialog->BuildChannelString(), c.written);
    }
}

TEST_F(MappingDialogGuiTest, MidiRangeTextsClampAndSensitivityCountsOnlyWhenIncremental)
{
    auto dialog = Midi();
    // The texts have two decimals and are padded to five characters, hence the blank before 0.00
    // and 1.00 but none before 100.00.
    EXPECT_EQ(Control<wxTextCtrl>(*dialog, "ID_MIDIMAP_MIN_DISPLAY").GetValue(), wxS(" 0.00"));
    EXPECT_EQ(Control<wxTextCtrl>(*dialog, "ID_MIDIMAP_MAX_DISPLAY").GetValue(), wxS("100.00"));
    EXPECT_EQ(Control<wxTextCtrl>(*dialog, "ID_MIDIMAP_SENSITIVITY_DISPLAY").GetValue(), wxS(" 1.00"));

    auto& minimum = Control<wxTextCtrl>(*dialog, "ID_MIDIMAP_MIN_DISPLAY");
    // Unlike a check box, a text control sends its change event from SetValue, so the slider has
    // already followed when the next line reads it.
    minimum.SetValue(wxS("250"));
    EXPECT_EQ(Control<wxSlider>(*dialog, "ID_MIDIMAP_MINVALUE").GetValue(), 10000);
    EXPECT_EQ(minimum.GetValue(), wxS("250")) << "the text stays as typed";
    auto& sensitivity = Control<wxTextCtrl>(*dialog, "ID_MIDIMAP_SENSITIVITY_DISPLAY");
    auto& sensitivitySlider = Control<wxSlider>(*dialog, "ID_MIDIMAP_SENSITIVITY_VALUE");
    // The sensitivity slider starts at 10, which is 0.10. The first text would give 5 and is
    // raised to 10, the second holds no number and falls to the same bound.
    for (const wchar_t* text : {L"0.05", L"abc"})
    {
        sensitivity.SetValue(text);
        EXPECT_EQ(sensitivitySlider.GetValue(), 10) << wxString(text);
    }
    // The two texts are scaled differently: the minimum is a percentage, so 25 becomes 0.25 in the
    // range, while the sensitivity is a plain factor, so 3 stays 3.0.
    minimum.SetValue(wxS("25"));
    sensitivity.SetValue(wxS("3"));

    // Sensitivity 1 unless the incremental box is checked and enabled.
    EXPECT_FLOAT_EQ(dialog->BuildRange().sensitivity, 1.0f);
    EXPECT_FLOAT_EQ(dialog->BuildRange().minimum, 0.25f);
    // The text 3 was typed while the box was off and had no effect on the range. Checking the box
    // makes it count without typing it again.
    Toggle(*dialog, "ID_MIDIMAP_INCREMENTAL", true);
    EXPECT_TRUE(sensitivitySlider.IsEnabled());
    EXPECT_FLOAT_EQ(dialog->BuildRange().sensitivity, 3.0f);
    EXPECT_EQ(dialog->BuildChannelString(), L"midi:all:omni:cc+:0");
    // 14 bits and incremental never hold together.
    Toggle(*dialog, "ID_MIDIMAP_HIGHRESOLUTION", true);
    // Checking high resolution has unchecked the other box. The sensitivity text still says 3, yet
    // the range goes back to 1 and the string swaps its + for a |.
    EXPECT_FALSE(Control<wxCheckBox>(*dialog, "ID_MIDIMAP_INCREMENTAL").GetValue());
    EXPECT_FLOAT_EQ(dialog->BuildRange().sensitivity, 1.0f);
    EXPECT_EQ(dialog->BuildChannelString(), L"midi:all:omni:cc|:0");
    // A slider moved by hand writes its text.
    auto& maximumSlider = Control<wxSlider>(*dialog, "ID_MIDIMAP_MAXVALUE");
    // SetValue on a slider sends no event either, so the thumb drag is sent by hand with the same
    // position.
    maximumSlider.SetValue(4321);
    wxScrollEvent moved(wxEVT_SCROLL_THUMBTRACK, maximumSlider.GetId(), 4321);
    moved.SetEventObject(&maximumSlider);
    maximumSlider.GetEventHandler()->ProcessEvent(moved);
    EXPECT_EQ(Control<wxTextCtrl>(*dialog, "ID_MIDIMAP_MAX_DISPLAY").GetValue(), wxS("43.21"));
    // Going from 4321 to the text 43.21 and possibly back must not shift the slider by a rounding
    // step.
    EXPECT_EQ(maximumSlider.GetValue(), 4321);
}

// Learning takes the first note-on, control change or pitch bend heard; note-off, aftertouch and
// program change go by. Cancel while learning only ends learning.
TEST_F(MappingDialogGuiTest, MidiLearningTakesTheFirstUsableMessageOnly)
{
    auto dialog = Midi(frame_);
    // Learning locks OK, so a half-finished assignment cannot be confirmed, but leaves Cancel
    // enabled as the way out.
    Press(*dialog, XRCID("ID_MIDI_LEARN_BUTTON"));
    ASSERT_TRUE(dialog->IsLearning());
    EXPECT_FALSE(dialog->FindWindow(wxID_OK)->IsEnabled());
    EXPECT_TRUE(dialog->FindWindow(wxID_CANCEL)->IsEnabled());
    // The upper half of a status byte is the message type and the lower half the channel: 0x80 is
    // note-off, 0xA0 key aftertouch, 0xC3 a program change on channel 3 and 0xD0 channel
    // aftertouch.
    for (std::uint8_t status : {0x80, 0xA0, 0xC3, 0xD0})
    {
        MidiEvent ignored(status, 40, 90);
        dialog->OnMidiEvent(ignored);
        // Pending events get their turn before the state is read. Without this, a learning that
        // ended through a queued event would go unnoticed and the check would pass too early.
        Pump();
        EXPECT_TRUE(dialog->IsLearning()) << int(status);
    }
    // A control change from the pads through the "all" adapter.
    MidiEvent controller(0xB0, 21, 64);
    dialog->OnMidiEvent(controller);
    Pump();
    EXPECT_FALSE(dialog->IsLearning());
    EXPECT_TRUE(dialog->FindWindow(wxID_OK)->IsEnabled());
    // Status 0xB0 is a control change on channel 0 and 21 is the controller number. The value 64
    // has no place in the string.
    EXPECT_EQ(dialog->BuildChannelString(), L"midi:all:0:cc:21");

    // A note played on the pads, through the adapter that every MIDI input reaches.
    Press(*dialog, XRCID("ID_MIDI_LEARN_BUTTON"));
    project_.pads->NoteOff(50, 20000);
    Pump();
    EXPECT_TRUE(dialog->IsLearning()) << "a note-off is not learned";
    // This time the event is not handed to the dialog directly, so the path from the MIDI input to
    // the learning dialog is covered too. The note replaces the learned controller completely,
    // type and number.
    project_.pads->Note(62, 20100);
    Pump();
    EXPECT_FALSE(dialog->IsLearning());
    EXPECT_EQ(dialog->BuildChannelString(), L"midi:all:0:note:62");

    // Inside the dialog's own loop: Cancel while learning leaves it open, a second Cancel closes it.
    bool stayed = false;
    // Queued before ShowModal, the steps run once the modal loop handles pending events. The
    // captures by reference hold because ShowModal returns before the locals go. Without the
    // second Cancel the loop would not end.
    dialog->CallAfter(
        [&]
        {
            Press(*dialog, XRCID("ID_MIDI_LEARN_BUTTON"));
            Press(*dialog, wxID_CANCEL);
            // Read between the two Cancels: IsModal turns false as soon as a dialog has been
            // ended, so this tells a Cancel that stopped learning from one that closed the dialog.
            stayed = dialog->IsModal() && !dialog->IsLearning();
            Press(*dialog, wxID_CANCEL);
        });
    EXPECT_EQ(dialog->ShowModal(), wxID_CANCEL);
    EXPECT_TRUE(stayed) << "the first Cancel only ends learning";
    // Learning ended by Cancel has to give the controls back just as a learned message does, and
    // the channel learned before it stays.
    for (const char* name : {"ID_MIDI_LEARN_BUTTON", "ID_MIDIMAP_CHANNEL", "ID_MIDIMAP_MINVALUE"})
        EXPECT_TRUE(dialog->FindWindow(XRCID(name))->IsEnabled()) << name;
    EXPECT_EQ(dialog->BuildChannelString(), L"midi:all:0:note:62");
}

// OK's assignment is one undoable command; the same values again change nothing and stack nothing.
TEST_F(MappingDialogGuiTest, MidiAssignmentLandsInTheModelAsOneUndoStep)
{
    auto dialog = Midi(frame_);
    EXPECT_TRUE(dialog->FindWindow(wxID_APPLY)->IsShown()) << "opened from a control";
    dialog->initFromChannelStr(L"midi:all:0:cc:21");
    // 80 is a percentage, so the model should hold a maximum of 0.8.
    Control<wxTextCtrl>(*dialog, "ID_MIDIMAP_MAX_DISPLAY").SetValue(wxS("80"));
    dialog->applyValues();
    NodeMapping* mapping = ControlRoom::Instance()->FindMIDIMapping(kFader);
    ASSERT_NE(mapping, nullptr);
    EXPECT_EQ(mapping->GetChannelURL(), L"midi:all:0:cc:21");
    EXPECT_FLOAT_EQ(mapping->GetRange().maximum, 0.8f);
    CommandProcessor& processor = *CommandProcessor::Instance();
    // The pointer is kept to compare identity. If the second applyValues pushed a command, the top
    // of the undo stack would be another object.
    Command* step = processor.GetLastUndoCommand();
    ASSERT_NE(dynamic_cast<MIDIAssignmentCommand*>(step), nullptr);
    dialog->applyValues();
    EXPECT_EQ(processor.GetLastUndoCommand(), step) << "an assignment that changes nothing is not stacked";
    // Undo takes the mapping out of the model, so the pointer found above is not used from here
    // on.
    processor.Undo();
    EXPECT_EQ(ControlRoom::Instance()->FindMIDIMapping(kFader), nullptr);

    // A dialog opened on the mapping shows its range, and has no Apply from the mapping list.
    processor.Redo();
    // No channel string is handed to this dialog: it finds the redone mapping through the target
    // during Init and fills its controls from it.
    auto again = Midi();
    EXPECT_FALSE(again->FindWindow(wxID_APPLY)->IsShown());
    EXPECT_EQ(Control<wxTextCtrl>(*again, "ID_MIDIMAP_MAX_DISPLAY").GetValue(), wxS("80.00"));
    EXPECT_EQ(again->BuildChannelString(), L"midi:all:0:cc:21");
}

// A cell's trigger carries no range: its range and controller-reading controls are off, and OK
// writes the string alone.
TEST_F(MappingDialogGuiTest, ACellTriggerOffersNoRange)
{
    LXv4::Cell& cell = Project::Instance()->GetBankSet(BankSetType_Matrix)->GetBank(0)->GetCell(3);
    // Both dialogs below are built for this cell, since Open passes the member on. It must be
    // replaced before the first of them.
    target_ = MappingTarget::ForCell(cell);
    auto dialog = Midi(frame_);
    // The + asks for an incremental controller, which a cell trigger does not offer. The string is
    // read but its sign does not come back: cc+:7 turns into cc:7.
    dialog->initFromChannelStr(L"midi:all:0:cc+:7");
    for (const char* name : {"ID_MIDIMAP_INCREMENTAL", "ID_MIDIMAP_HIGHRESOLUTION", "ID_MIDIMAP_CIRCULAR",
                             "ID_MIDIMAP_MINVALUE", "ID_MIDIMAP_MAX_DISPLAY", "ID_MIDIMAP_SENSITIVITY_LABEL"})
        EXPECT_FALSE(dialog->FindWindow(XRCID(name))->IsEnabled()) << name;
    EXPECT_TRUE(Control<wxChoice>(*dialog, "ID_MIDIMAP_CHANNEL").IsEnabled());
    EXPECT_EQ(dialog->BuildChannelString(), L"midi:all:0:cc:7") << "the disabled box adds no encoding";
    EXPECT_FLOAT_EQ(dialog->BuildRange().sensitivity, 1.0f);
    auto keys = Keys(frame_);
    // The keyboard dialog names its range controls like the MIDI dialog, so the same ID_MIDIMAP
    // names find them here.
    EXPECT_FALSE(Control<wxSlider>(*keys, "ID_MIDIMAP_MINVALUE").IsEnabled());
    Press(*keys, XRCID("ID_LEARN_BUTTON"));
    KeyboardService::Instance()->KeyDown('q', false);
    EXPECT_TRUE(Control<wxSlider>(*keys, "ID_MIDIMAP_MINVALUE").IsEnabled())
        << "a learning ends enabling them";
}

TEST_F(MappingDialogGuiTest, KeyLearningTakesAKeyButNotEscapeAndKeepsTheRange)
{
    auto dialog = Keys(frame_);
    auto& key = Control<wxTextCtrl>(*dialog, "ID_KEY_DISP");
    EXPECT_EQ(key.GetValue(), wxS(""));
    // The range is set before learning, to see that a learned key replaces the channel and leaves
    // the slider at 2500.
    Control<wxTextCtrl>(*dialog, "ID_MIDIMAP_MIN_DISPLAY").SetValue(wxS("25"));
    Press(*dialog, XRCID("ID_LEARN_BUTTON"));
    ASSERT_TRUE(dialog->IsLearning());
    KeyboardService::Instance()->KeyDown(WXK_ESCAPE, false);
    EXPECT_TRUE(dialog->IsLearning()) << "Escape is Cancel's, not a key to learn";
    // The key arrives in lower case and the channel string holds the capital letter. The service
    // calls the dialog directly, so the result can be read without pumping events.
    KeyboardService::Instance()->KeyDown('a', false);
    EXPECT_FALSE(dialog->IsLearning());
    EXPECT_EQ(dialog->GetChannelString(), L"keyboard:0:A");
    EXPECT_EQ(key.GetValue(), wxS("A"));
    EXPECT_EQ(Control<wxSlider>(*dialog, "ID_MIDIMAP_MINVALUE").GetValue(), 2500) << "the range survives";
    dialog->applyValues();
    NodeMapping* mapping = ControlRoom::Instance()->GetNodeMappingList().FindKeyboardMapping(kFader);
    ASSERT_NE(mapping, nullptr);
    EXPECT_EQ(mapping->GetChannelURL(), L"keyboard:0:A");
    EXPECT_FLOAT_EQ(mapping->GetRange().minimum, 0.25f);
    EXPECT_FLOAT_EQ(mapping->GetRange().sensitivity, 1.0f);

    // Space, which the focused button would take as a click, is learned and goes no further.
    Press(*dialog, XRCID("ID_LEARN_BUTTON"));
    // A char hook event reaches the dialog before the focused control sees the key, which is where
    // a learning dialog can take it away. Setting the key code and sending the event by hand
    // replaces a real key press.
    wxKeyEvent space(wxEVT_CHAR_HOOK);
    space.m_keyCode = WXK_SPACE;
    space.SetEventObject(dialog.get());
    dialog->GetEventHandler()->ProcessEvent(space);
    // An event that is not skipped stops here, so the focused button gets no space and does not
    // click itself.
    EXPECT_FALSE(space.GetSkipped());
    EXPECT_EQ(dialog->GetChannelString(), L"keyboard:0:SP");
    wxKeyEvent after(wxEVT_CHAR_HOOK);
    after.m_keyCode = WXK_SPACE;
    dialog->GetEventHandler()->ProcessEvent(after);
    EXPECT_TRUE(after.GetSkipped()) << "once learned, keys work the dialog again";

    // Learning again, cancelled: the key stays.
    Press(*dialog, XRCID("ID_LEARN_BUTTON"));
    Press(*dialog, wxID_CANCEL);
    EXPECT_FALSE(dialog->IsLearning());
    // The dialog no longer listens, so this key must leave the space learned earlier in place.
    KeyboardService::Instance()->KeyDown('b', false);
    EXPECT_EQ(dialog->GetChannelString(), L"keyboard:0:SP");
}

TEST_F(MappingDialogGuiTest, OscChannelStringsReadAndWrittenBack)
{
    // The signs after the last colon are + for incremental, * for circular and y for the Y half of
    // an XY pad. So /xy:+*y checks both boxes, turns XY on and picks Y. Sensitivity is enabled
    // just with +. On writing, an unknown letter such as q is dropped, and a missing last colon is
    // added.
    const struct
    {
        const wchar_t* read;
        const wchar_t* written;
        const wchar_t* address;
        bool incremental, circular, xy, y, sensitivityOn;
    } cases[] = {
        {L"osc:0:/fader:", L"osc:0:/fader:", L"/fader", false, false, false, false, false},
        {L"osc:0:/xy:+*y", L"osc:0:/xy:+*y", L"/xy", true, true, true, true, true},
        // The device is always the first OSC input.
        {L"osc:1:/a:", L"osc:0:/a:", L"/a", false, false, false, false, false},
        {L"osc:0:/b:+", L"osc:0:/b:+", L"/b", true, false, false, false, true},
        {L"osc:0:/c", L"osc:0:/c:", L"/c", false, false, false, false, false},
        {L"osc:0:/d:q*", L"osc:0:/d:*", L"/d", false, true, false, false, false},
        {L"osc:0", L"", L"", false, false, false, false, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "\"" << wxString(c.read) << "\"");
        auto dialog = Osc();
        dialog->initFromChannelStr(c.read);
        EXPECT_EQ(Control<wxTextCtrl>(*dialog, "ID_ADDRESS_DISP").GetValue(), wxString(c.address));
        EXPECT_EQ(Control<wxCheckBox>(*dialog, "ID_OSCMAP_INCREMENTAL").GetValue(), c.incremental);
        EXPECT_EQ(Control<wxCheckBox>(*dialog, "ID_OSCMAP_CIRCULAR").GetValue(), c.circular);
        EXPECT_EQ(Control<wxCheckBox>(*dialog, "ID_OSCMAP_XY_ENABLE").GetValue(), c.xy);
        EXPECT_EQ(Control<wxRadioButton>(*dialog, "ID_OSCMAP_Y").GetValue(), c.y);
        EXPECT_EQ(Control<wxRadioButton>(*dialog, "ID_OSCMAP_X").IsEnabled(), c.xy);
        EXPECT_EQ(Control<wxSlider>(*dialog, "ID_OSCMAP_SENSITIVITY_VALUE").IsEnabled(), c.sensitivityOn);
        EXPECT_EQ(dialog->BuildChannelString(), c.written);
    }
    auto dialog = Osc();
    // 0.5 would be position 50, but this slider starts at 100, while the one of the MIDI dialog
    // goes down to 10.
    Control<wxTextCtrl>(*dialog, "ID_OSCMAP_SENSITIVITY_DISPLAY").SetValue(wxS("0.5"));
    EXPECT_EQ(Control<wxSlider>(*dialog, "ID_OSCMAP_SENSITIVITY_VALUE").GetValue(), 100) << "1.00, not 0.50";
}

// A learned address is shown as the address, also where no OSC input resolves the channel; one
// learned from a real sender through a loopback port is assigned, and an emptied address removes
// the mapping.
TEST_F(MappingDialogGuiTest, OscLearnsAnAddressAndAnEmptyAddressClearsTheMapping)
{
    auto dialog = Osc(frame_);
    Press(*dialog, XRCID("ID_LEARN_BUTTON"));
    ASSERT_TRUE(dialog->IsLearning());
    EXPECT_FALSE(Control<wxTextCtrl>(*dialog, "ID_ADDRESS_DISP").IsEnabled());
    // Two addresses arrive before the dialog gets to handle events. The first must win, and the
    // second must not overwrite it while learning is still being wound up.
    dialog->OnOscEvent(L"osc:0", L"/button");
    dialog->OnOscEvent(L"osc:0", L"/other");
    Pump();
    EXPECT_FALSE(dialog->IsLearning());
    EXPECT_EQ(Control<wxTextCtrl>(*dialog, "ID_ADDRESS_DISP").GetValue(), wxS("/button"));
    // The box stays checked through the next learning, so the address learned from the loopback
    // port also ends in +.
    Toggle(*dialog, "ID_OSCMAP_INCREMENTAL", true);
    EXPECT_EQ(dialog->BuildChannelString(), L"osc:0:/button:+");

    OscOnLoopback osc;
    ASSERT_TRUE(osc.started);
    // The sender needs the port that was really bound, so it is asked from the service; 0 would
    // mean there is nothing to send to.
    const unsigned port = OscService::Instance()->GetPortAt(0)->GetBoundPort();
    ASSERT_NE(port, 0u);
    Press(*dialog, XRCID("ID_LEARN_BUTTON"));
    // Needs the oscsend tool on the machine. Learning was started first, as a message that comes
    // before it would be lost. The value 0.5 plays no part, only the address is learned.
    ASSERT_EQ(RunCommand("oscsend 127.0.0.1 " + std::to_string(port) + " /fader f 0.5"), 0);
    // The datagram arrives in its own time, so the service is triggered and events are pumped
    // again and again, for up to 400 turns of 5 ms, about two seconds.
    for (int i = 0; i < 400 && dialog->IsLearning(); ++i)
    {
        OscService::Instance()->Trigger();
        Pump();
        wxMilliSleep(5);
    }
    EXPECT_FALSE(dialog->IsLearning()) << "oscsend's message did not arrive";
    EXPECT_EQ(Control<wxTextCtrl>(*dialog, "ID_ADDRESS_DISP").GetValue(), wxS("/fader"));
    EXPECT_EQ(dialog->BuildChannelString(), L"osc:0:/fader:+");
    dialog->applyValues();
    NodeMapping* mapping = ControlRoom::Instance()->GetNodeMappingList().FindOscMapping(kFader);
    ASSERT_NE(mapping, nullptr);
    EXPECT_EQ(mapping->GetChannelURL(), L"osc:0:/fader:+");

    Control<wxTextCtrl>(*dialog, "ID_ADDRESS_DISP").SetValue(wxS(""));
    EXPECT_EQ(dialog->BuildChannelString(), L"");
    // Applying without an address removes the mapping from the model, so the pointer found above
    // is not used again.
    dialog->applyValues();
    EXPECT_EQ(ControlRoom::Instance()->GetNodeMappingList().FindOscMapping(kFader), nullptr);
    // The mapping goes before the port does.
    CommandProcessor::Instance()->Reset();
}
