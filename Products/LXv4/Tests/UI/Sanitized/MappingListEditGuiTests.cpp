// The mapping list's "Edit Mapping..." through the program's own mapping dialogs, over the real
// project and control tree: OK on a changed mapping replaces the mapping (its row, and the row's
// target, go with the old one), and the dialog and the log line after it still stand for the
// target the row showed. Built with AddressSanitizer as well (scripts/fuzz.sh), where a read of the
// gone row stops the test.
#include "../../UIBase/BrowserTestSupport.h"
#include "../MappingDialogTestSupport.h"

#include <functional>
#include <memory>

#include <wx/dialog.h>
#include <wx/modalhook.h>
#include <wx/spinctrl.h>
#include <wx/textctrl.h>

#include "../../UIBase/OscOnLoopback.h"
#include "../../UIBase/PadsProject.h"
#include "Application/CommandProcessor.h"
#include "Application/Commands/AssignmentCommand.h"
#include "Model/Control/ControlRoom.h"
#include "Services/KeyboardService.h"
#include "UI/MappingDialogs.h"
#include "UIBase/Browsers/LXMappingLibrary.h"
#include "UIBase/Widgets/AssignableWidget.h"
#include "UIBase/Widgets/MappingEditionHost.h"

namespace
{
using mappingdialogtest::Control;
using mappingdialogtest::Press;

constexpr const wchar_t* kNode = L"/layer/1/KILL";

// Mixer mode, and the test's frame as the main window the list's dialogs stand over.
class ListHost : public ApplicationHost
{
public:
    explicit ListHost(wxWindow& main) : main_(main) {}
    int GetMode() override { return 1; }
    wxWindow* GetMainWindow() override { return &main_; }

private:
    wxWindow& main_;
};

// The program's own dialogs, as the main window opens them.
class ProgramDialogs : public MappingEditionHost
{
public:
    void ShowMappingDialog(int kind, MappingTarget& target, wxWindow* owner) override
    {
        ::ShowMappingDialog(kind, target, owner);
    }
    void SetCurrentEditedMapping(const MappingTarget&) override {}
};

// Answers each modal dialog once it runs, as a user would.
class DialogAnswers : public wxModalDialogHook
{
public:
    std::function<void(wxDialog&)> answer;
    int shown = 0;

protected:
    int Enter(wxDialog* dialog) override
    {
        ++shown;
        if (answer)
            dialog->CallAfter([dialog, answer = answer] { answer(*dialog); });
        return wxID_NONE;
    }
    void Exit(wxDialog*) override {}
};

class MappingListEditGuiTest : public KitGuiTest
{
protected:
    void SetUp() override
    {
        KitGuiTest::SetUp();
        if (IsSkipped())
            return;
        ASSERT_TRUE(LoadWindowResources());
        ApplicationHost::Install(new ListHost(*frame_));
        MappingEditionHost::Install(new ProgramDialogs());
        ASSERT_TRUE(project_.Start());
        KeyboardService::Instance();
        osc_ = std::make_unique<OscOnLoopback>();
        ASSERT_TRUE(osc_->started);
        list_ = new LXMappingLibrary();
        list_->Create(frame_, wxID_ANY, wxPoint(0, 0), wxSize(390, 280), wxLC_REPORT);
        list_->Init();
        answers_.Register();
    }
    void TearDown() override
    {
        answers_.Unregister();
        DestroyFrame();
        project_.Stop();
        osc_.reset();
        T_Singleton<KeyboardService>::Reset();
        MappingEditionHost::Uninstall();
        ApplicationHost::Uninstall();
        KitGuiTest::TearDown();
    }

    // "Edit Mapping..." from the row's menu, then the events until the dialog has closed.
    void EditFirstRow()
    {
        list_->Select(0, true);
        wxCommandEvent edit(wxEVT_MENU, LXMappingLibrary::kEditCommand);
        edit.SetEventObject(list_);
        list_->GetEventHandler()->ProcessEvent(edit);
        Pump();
    }

    std::string Logged()
    {
        std::wstring text;
        for (const std::wstring& line : trace_->Lines())
            text += line + L"\n";
        return wxString(text).ToStdString();
    }

    PadsProject project_;
    std::unique_ptr<OscOnLoopback> osc_; // the OSC input the OSC mapping listens on
    LXMappingLibrary* list_ = nullptr;
    DialogAnswers answers_;
};
} // namespace

TEST_F(MappingListEditGuiTest, OkOnAChangedMappingReplacesTheRowAndLogsTheControlItMaps)
{
    const struct
    {
        const char* kind;
        Command* assignment;
        std::function<void(wxDialog&)> change;
        std::wstring (*url)(const MappingTarget&);
        const wchar_t* logged;
    } cases[] = {
        {"MIDI",
         new MIDIAssignmentCommand(MappingTarget::ForControlPath(kNode), L"midi:all:0:note:60", nullptr),
         [](wxDialog& dialog) { Control<wxSpinCtrl>(dialog, "ID_MIDIMAP_VALUE").SetValue(61); },
         &AssignableWidget::GetMidiSourceURL, L"Midi mapping of /layer/1/KILL: \"midi:all:0:note:61\""},
        {"OSC", new OscAssignmentCommand(MappingTarget::ForControlPath(kNode), L"osc:0:/kill:", nullptr),
         [](wxDialog& dialog) { Control<wxTextCtrl>(dialog, "ID_ADDRESS_DISP").SetValue(wxS("/stop")); },
         &AssignableWidget::GetOscSourceURL, L"OSC mapping of /layer/1/KILL: \"osc:0:/stop:\""},
        {"keys",
         new KeyboardAssignmentCommand(MappingTarget::ForControlPath(kNode), L"keyboard:0:K", nullptr),
         [](wxDialog& dialog) { Control<wxTextCtrl>(dialog, "ID_MIDIMAP_MAX_DISPLAY").SetValue(wxS("50")); },
         &AssignableWidget::GetKeyboardSourceURL, L"Key mapping of /layer/1/KILL: \"keyboard:0:K\""},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.kind);
        list_->Reset();
        ControlRoom::Instance()->ClearMappings();
        ASSERT_TRUE(CommandProcessor::Instance()->Execute(*c.assignment));
        list_->OnProjectChanged();
        ASSERT_EQ(list_->GetItemCount(), 1);
        const wxString sourceBefore = list_->GetItemText(0, 2);
        answers_.shown = 0;
        answers_.answer = [&c](wxDialog& dialog)
        {
            c.change(dialog);
            Press(dialog, wxID_OK);
        };
        EditFirstRow();
        EXPECT_EQ(answers_.shown, 1);
        EXPECT_TRUE(trace_->Contains(c.logged))
            << "the log names the control the row stood for: " << Logged();
        ASSERT_EQ(list_->GetItemCount(), 1) << "the new mapping's row in place of the old one's";
        EXPECT_EQ(list_->GetItemText(0, 1), wxS("KILL"));
        EXPECT_EQ(list_->GetItemText(0, 2).ToStdWstring(),
                  LXMappingLibrary::getChannelDisplayStr(c.url(MappingTarget::ForControlPath(kNode))));
        if (std::string(c.kind) == "keys")
        {
            EXPECT_EQ(list_->GetItemText(0, 4), wxS("0.50"));
        }
        else
        {
            EXPECT_NE(list_->GetItemText(0, 2), sourceBefore);
        }
    }
    answers_.answer = nullptr;
}
