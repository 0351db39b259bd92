// Learning through the kit: learn mode hears a MIDI note or an OSC message, MappingManager hands
// the address to the focused slider, the slider assigns it with an undoable command.
#include "KitGuiTest.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <memory>
#include <string>

#include "Application/ApplicationHost.h"
#include "Application/CommandProcessor.h"
#include "Application/Commands/AssignmentCommand.h"
#include "Application/MappingManager.h"
#include "Model/Control/AssignableControlNode.h"
#include "Model/Control/ControlRoom.h"
#include "Model/Mappings/NodeMapping.h"
#include "Model/Preferences.h"
#include "Services/OscPort.h"
#include "Services/OscService.h"
#include "SystemAdapters/OSX/OSXDatagramSocketService.h"
#include "UIBase/Widgets/RUDToggleButton.h"
#include "UIBase/Widgets/ZelHSlider.h"
#include "OscOnLoopback.h"
#include "VirtualPads.h"

namespace
{
class LearningHost : public ApplicationHost
{
public:
    int GetMode() override { return 0; }
    int GetMappingEditionMode() override { return mode; }
    int mode = 0;
};

class LearnGuiTest : public KitGuiTest
{
protected:
    void SetUp() override
    {
        KitGuiTest::SetUp();
        if (IsSkipped())
            return;
        host_ = new LearningHost();
        ApplicationHost::Install(host_);
        pads_ = std::make_unique<VirtualPads>();
        ControlNode& root = ControlRoom::Instance()->GetRoot();
        auto* parent = new ControlNode(L"kit", &root);
        new AssignableControlNode(L"A", parent);
        new AssignableControlNode(L"B", parent);
    }
    void TearDown() override
    {
        if (frame_)
            frame_->Destroy();
        frame_ = nullptr;
        Pump();
        T_Singleton<MappingManager>::Reset();
        T_Singleton<CommandProcessor>::Reset();
        T_Singleton<ControlRoom>::Reset();
        pads_.reset();
        T_Singleton<Preferences>::Reset();
        ApplicationHost::Uninstall();
        KitGuiTest::TearDown();
    }
    // A note from the pads, drained by the control tick at the given clock time.
    void Note(int note, int atMs)
    {
        pads_->Note(note, atMs);
        Pump();
    }
    static std::wstring MidiOf(const wchar_t* path)
    {
        NodeMapping* m = ControlRoom::Instance()->FindMIDIMapping(path);
        return m ? m->GetChannelURL() : L"<none>";
    }
    static std::wstring OscOf(const wchar_t* path)
    {
        NodeMapping* m = ControlRoom::Instance()->GetNodeMappingList().FindOscMapping(path);
        return m ? m->GetChannelURL() : L"<none>";
    }
    // One OSC message with a float argument, sent over loopback UDP to the port.
    static bool SendOsc(unsigned port, const std::string& address, float value)
    {
        std::string packet = address;
        packet.append(4 - packet.size() % 4, '\0');
        packet.append(",f\0\0", 4);
        std::uint32_t bits = 0;
        std::memcpy(&bits, &value, 4);
        bits = htonl(bits);
        packet.append(reinterpret_cast<const char*>(&bits), 4);
        const int s = socket(AF_INET, SOCK_DGRAM, 0);
        if (s < 0)
            return false;
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_port = htons(static_cast<std::uint16_t>(port));
        to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        const bool sent = sendto(s, packet.data(), packet.size(), 0, reinterpret_cast<sockaddr*>(&to),
                                 sizeof to) == static_cast<ssize_t>(packet.size());
        close(s);
        return sent;
    }
    // The keyboard focus, given the way a user gives it (the window manager activates the frame).
    bool Focus(wxWindow& w)
    {
        frame_->Raise();
        w.SetFocus();
        for (int i = 0; i < 200 && wxWindow::FindFocus() != &w; ++i)
        {
            wxMilliSleep(10);
            Pump();
            w.SetFocus();
        }
        return wxWindow::FindFocus() == &w;
    }
    ZelHSlider* Slider(const wchar_t* path, int y)
    {
        auto* s = new ZelHSlider();
        s->Create(frame_, wxID_ANY, wxPoint(0, y), wxSize(133, 20));
        s->Init(false, 19, ZelHSlider::NormalColor);
        s->SetMappingTarget(MappingTarget::ForControlPath(path));
        return s;
    }

    LearningHost* host_ = nullptr;
    std::unique_ptr<VirtualPads> pads_;
};

TEST_F(LearnGuiTest, NotesLearnedOnTheFocusedSliderLeaveOneUndoStepPerControl)
{
    ZelHSlider* a = Slider(L"/kit/A", 0);
    ZelHSlider* b = Slider(L"/kit/B", 30);
    Pump();
    CommandProcessor& commands = *CommandProcessor::Instance();
    // A mapping from before learning, which undoing the learned one brings back.
    ASSERT_TRUE(commands.Execute(*new MIDIAssignmentCommand(MappingTarget::ForControlPath(L"/kit/A"),
                                                            L"midi:all:0:note:50", nullptr)));
    commands.Reset();

    host_->mode = 1;
    MappingManager::Instance()->OnMappingEditionModeChanged(1);
    if (!Focus(*a))
        GTEST_SKIP() << "the X server gives no keyboard focus";
    Note(60, 20000);
    EXPECT_EQ(MidiOf(L"/kit/A"), L"midi:all:0:note:60");
    EXPECT_EQ(commands.GetLastUndoName(), L"MIDI Assignment");
    Note(60, 21000);
    Note(62, 22000);
    EXPECT_EQ(MidiOf(L"/kit/A"), L"midi:all:0:note:62");
    // The overlay names the learned note.
    EXPECT_EQ(AssignableWidget::GetMidiMappingString(a->GetMappingTarget()), L"1/D3");

    ASSERT_TRUE(Focus(*b));
    Note(64, 23000);
    EXPECT_EQ(MidiOf(L"/kit/B"), L"midi:all:0:note:64");
    EXPECT_EQ(MidiOf(L"/kit/A"), L"midi:all:0:note:62") << "another control's learn keeps the first";

    commands.Undo();
    EXPECT_EQ(MidiOf(L"/kit/B"), L"<none>");
    commands.Undo();
    EXPECT_EQ(MidiOf(L"/kit/A"), L"midi:all:0:note:50")
        << "one step restores the mapping from before learning";
    EXPECT_FALSE(commands.CanUndo());
    commands.Redo();
    EXPECT_EQ(MidiOf(L"/kit/A"), L"midi:all:0:note:62");

    // Out of learn mode a note assigns nothing and a click moves the slider again.
    host_->mode = 0;
    MappingManager::Instance()->OnMappingEditionModeChanged(0);
    Note(65, 24000);
    EXPECT_EQ(MidiOf(L"/kit/A"), L"midi:all:0:note:62");
}

// An OSC port on loopback: in OSC learn mode a message reaches the focused slider, which assigns
// its address (with the ':' of an OSC assignment) in one undo step; undoing leaves no mapping.
TEST_F(LearnGuiTest, AnOscMessageLearnedOnTheFocusedSliderIsAssignedAndUndone)
{
    OscOnLoopback osc;
    ASSERT_TRUE(osc.started);
    const unsigned port = OscService::Instance()->GetPortAt(0)->GetBoundPort();
    ASSERT_NE(port, 0u);
    ZelHSlider* a = Slider(L"/kit/A", 0);
    Pump();
    CommandProcessor& commands = *CommandProcessor::Instance();
    host_->mode = 3;
    MappingManager::Instance()->OnMappingEditionModeChanged(3);
    if (!Focus(*a))
        GTEST_SKIP() << "the X server gives no keyboard focus";
    // Polls the port as the UI tick does until the slider holds an OSC mapping.
    const auto learned = [&](const std::string& address)
    {
        if (!SendOsc(port, address, 0.5f))
            return false;
        const std::wstring want = L"osc:0:" + std::wstring(address.begin(), address.end()) + L":";
        for (int i = 0; i < 1000 && OscOf(L"/kit/A") != want; ++i)
        {
            OscService::Instance()->Trigger();
            Pump();
            if (OscOf(L"/kit/A") != want)
                wxMilliSleep(10);
        }
        return OscOf(L"/kit/A") == want;
    };
    ASSERT_TRUE(learned("/fader")) << "got " << wxString(OscOf(L"/kit/A"));
    EXPECT_EQ(commands.GetLastUndoName(), L"OSC Assignment");
    EXPECT_EQ(AssignableWidget::GetOscMappingString(a->GetMappingTarget()), L"/fader");
    ASSERT_TRUE(learned("/xy"));
    EXPECT_EQ(a->GetValue(), 0.0f) << "learning does not move the slider";

    commands.Undo();
    EXPECT_EQ(OscOf(L"/kit/A"), L"<none>") << "one step undoes the learned address";
    EXPECT_FALSE(commands.CanUndo());
    host_->mode = 0;
    MappingManager::Instance()->OnMappingEditionModeChanged(0);
}

TEST_F(LearnGuiTest, LearnedAddressesOfAButtonFollowItsInputKind)
{
    auto* button = new RUDToggleButton();
    button->Create(frame_, wxID_ANY, wxPoint(0, 60), wxSize(20, 20));
    button->SetMappingTarget(MappingTarget::ForControlPath(L"/kit/B"));
    std::wstring osc = L"osc:0:/fader";
    // No OSC port runs: the command finds no channel for the address and assigns nothing, so the
    // kit's own work shows in what it asked for, the address with its ':'.
    button->treatOscChannel(osc);
    EXPECT_EQ(osc, L"osc:0:/fader:");
    std::wstring midi = L"midi:all:0:note:70";
    button->treatMidiChannel(midi);
    EXPECT_EQ(MidiOf(L"/kit/B"), L"midi:all:0:note:70");
    button->treatMidiChannel(midi);
    EXPECT_EQ(CommandProcessor::Instance()->CanUndo(), true);
    CommandProcessor::Instance()->Undo();
    EXPECT_FALSE(CommandProcessor::Instance()->CanUndo()) << "the same note twice runs one command";
}
} // namespace
