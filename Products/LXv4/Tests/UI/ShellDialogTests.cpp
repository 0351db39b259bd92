// The small dialogs and helpers of the application shell, with real windows: the start-up dialog,
// the version-available dialog, the window positioner, the snapshot sizer, the information zone,
// bank rename, matrix size, about, the missing-file question and the network stream address.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/display.h>
#include <wx/frame.h>
#include <wx/hyperlink.h>
#include <wx/log.h>
#include <wx/notebook.h>
#include <wx/panel.h>
#include <wx/radiobut.h>
#include <wx/spinctrl.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/tooltip.h>
#include <wx/utils.h>
#include <wx/xrc/xmlres.h>

#include "DialogTestSupport.h"
#include "Testing/ToolkitGuiTest.h"
#include "Framework/Trace.h"
#include "System/StringService.h"
#include "SystemAdapters/OSX/OSXStringService.h"
#include "SystemAdapters/OSX/OSXSystem.h"
#include "Testing/AtomicWrite.h"
#include "Testing/CapturingTrace.h"
#include "Testing/TempHome.h"
#include "Framework/Path.h"
#include "Services/VisualSources/VisualSourceService.h"
#include "UI/AboutDialog.h"
#include "UI/LXApplication.h"
#include "UI/LXSnapshotSizer.h"
#include "UI/LocateFileDialog.h"
#include "UI/MapperHelper.h"
#include "UI/MatrixSizeDialog.h"
#include "UI/NetworkStreamDialog.h"
#include "UI/RenameBankDialog.h"
#include "UI/StartupDialog.h"
#include "UI/VersionAvailableDialog.h"
#include "UI/WindowPositioner.h"
#include "UIBase/Widgets/ContextHelpProvider.h"
#include "UIBase/Widgets/InformationManager.h"
#include "UIBase/Widgets/ZelInformationZone.h"

namespace
{
using dialogtest::kResourceFile;

// Runs pending toolkit events for about the given time.
void Pump(int milliseconds = 50)
{
    // A steady clock, so that setting the system time cannot stretch or cut the wait. The
    // condition is tested last, so the events run at least once even for zero milliseconds.
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    do
    {
        // Queued events, such as those from CallAfter, go first, then the native ones, then idle
        // work, where the toolkit finishes delayed updates.
        wxTheApp->ProcessPendingEvents();
        while (wxTheApp->Pending())
            wxTheApp->Dispatch();
        wxTheApp->ProcessIdle();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    } while (std::chrono::steady_clock::now() < end);
}

TEST(SnapshotSizerTest, EverySourceSizeGivesTheSnapshotSize)
{
    // The sizer must overwrite both numbers whatever they hold: zero, negative, already right,
    // turned on its side, or far too wide.
    const int sizes[][2] = {{0, 0}, {1, 1}, {260, 196}, {196, 260}, {1920, 1080}, {-5, 7}, {100000, 3}};
    LXSnapshotSizer sizer;
    for (const auto& s : sizes)
    {
        int width = s[0];
        int height = s[1];
        sizer.Size(width, height);
        EXPECT_EQ(width, 260) << s[0] << "x" << s[1];
        EXPECT_EQ(height, 196) << s[0] << "x" << s[1];
    }
}

TEST(SnapshotSizerTest, TheProgramSizesItsSourcesSnapshotsWithIt)
{
    // Reset before the boot, so that the sizer found below was installed by BootVisualSources and
    // not by an earlier test. The reset at the end keeps it from reaching later ones.
    T_Singleton<VisualSourceService>::Reset();
    LXApplication::BootVisualSources();
    VisualSizer* sizer = VisualSourceService::Instance()->GetSnapshotSizer();
    ASSERT_NE(sizer, nullptr) << "without one, snapshots keep the source's own size";
    int width = 1920;
    int height = 1080;
    sizer->Size(width, height);
    EXPECT_EQ(width, 260);
    EXPECT_EQ(height, 196);
    T_Singleton<VisualSourceService>::Reset();
}

TEST(VersionMessageTest, FirstLineNamesTheVersionThenTheDescriptionFollows)
{
    WebWrapper::SoftwareVersion version;
    version.major = 2;
    version.minor = 3;
    version.sub = 0;
    version.extraParam = L"beta";
    version.description = L"Faster movies.";
    EXPECT_EQ(VersionAvailableDialog::FormatMessage(version),
              L"Morvane 2.3.0 beta is now available\n\nFaster movies.\n");

    // An over-long extra text is cut with the first line; the description is kept whole.
    version.extraParam = std::wstring(400, L'x');
    // Longer than the first line may become, so a limit applied to the whole message would show
    // here as well.
    version.description = std::wstring(300, L'd');
    const std::wstring message = VersionAvailableDialog::FormatMessage(version);
    const std::size_t end = message.find(L"\n\n");
    // The first line stops at 254 characters: the 14 of "Morvane 2.3.0 " and 240 of what follows.
    EXPECT_EQ(end, 254u);
    EXPECT_EQ(message.substr(0, 14), L"Morvane 2.3.0 ");
    // The description begins after the two line breaks and ends with one of its own.
    EXPECT_EQ(message.substr(end + 2), std::wstring(300, L'd') + L"\n");
}

// The scheme has to stand at the very start, in capitals or not. An address further along, as
// after "-n ", does not count, and neither does an empty text.
TEST(VersionMessageTest, OnlyWebAddressesAreOfferedForDownload)
{
    const struct
    {
        const wchar_t* url;
        bool offered;
    } cases[] = {
        {L"https://example.invalid/morvane.deb", true},
        {L"HTTP://example.invalid/", true},
        {L"file:///etc/passwd", false},
        {L"javascript:alert(1)", false},
        {L"-n https://example.invalid", false},
        {L"", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(VersionAvailableDialog::IsWebAddress(c.url), c.offered) << c.url;
}

// The toolkit is started once for the whole suite, while the temporary folder and the captured
// trace are made anew for each test, so counts of logged lines start from zero.
class ShellDialogTest : public dialogtest::DialogGuiTest
{
protected:
    static void SetUpTestSuite() { StartDialogToolkit("ShellDialogTests"); }
    static void TearDownTestSuite() { StopToolkit(); }

    void SetUp() override
    {
        ToolkitGuiTest::SetUp();
        // The base SetUp may skip the test. Nothing else is prepared then, and the folder name
        // stays empty, which TearDown relies on.
        if (IsSkipped())
            return;
        folder_ = MakeTemporaryFolder("morvane-shell");
        // Installed only when there is none, and left in place for the tests that follow; the
        // trace below is replaced each time.
        if (StringService::Instance() == nullptr)
            StringService::Install(new OSXStringService());
        // The pointer is kept to read what was logged. It is not to be used once TearDown has
        // installed null in its place.
        trace_ = new CapturingTrace;
        Trace::Install(trace_);
    }
    void TearDown() override
    {
        Trace::Install(nullptr);
        // With an error code remove_all reports a failure instead of throwing, and a folder that
        // cannot be removed does not fail the test.
        std::error_code ignored;
        if (!folder_.empty())
            std::filesystem::remove_all(folder_, ignored);
    }

    // Ends the next modal dialog with a click on the given button, once the dialog is up.
    static void ClickWhenShown(wxDialog& dialog, int id)
    {
        // ShowModal blocks, so the click has to be queued before it and is delivered by the modal
        // loop. The dialog is captured by reference and must therefore live until ShowModal has
        // returned.
        dialog.CallAfter(
            [&dialog, id]
            {
                wxCommandEvent click(wxEVT_BUTTON, id);
                // A real click names its button as the source, so the made-up one does too, for
                // handlers that ask for it.
                click.SetEventObject(dialog.FindWindow(id));
                dialog.GetEventHandler()->ProcessEvent(click);
            });
    }

    std::string folder_;
    CapturingTrace* trace_ = nullptr;
};

// The modal result is the id of the pressed button itself, so the caller can tell the choices
// apart without asking the dialog anything more.
TEST_F(ShellDialogTest, StartupDialogAnswersWithThePressedButton)
{
    ASSERT_TRUE(wxXmlResource::Get()->Load(kResourceFile)) << kResourceFile;
    const struct
    {
        const char* button;
        int expected;
    } cases[] = {
        {"ID_STARTUP_OPEN", XRCID("ID_STARTUP_OPEN")},
        {"ID_STARTUP_LAST", XRCID("ID_STARTUP_LAST")},
        {"wxID_OK", wxID_OK},
        {"wxID_CANCEL", wxID_CANCEL},
    };
    for (const auto& c : cases)
    {
        // LoadDialog fills an existing object with the controls from the resource, and Init comes
        // after it because it works on those controls. Each row starts with a new dialog.
        StartupDialog dialog;
        ASSERT_TRUE(wxXmlResource::Get()->LoadDialog(&dialog, nullptr, wxS("ID_STARTUPDIALOG")));
        dialog.Init();
        // XRCID gives the stock value for the standard names, so "wxID_OK" can go through the same
        // lookup as the program's own ids.
        const int id = XRCID(c.button);
        ASSERT_NE(dialog.FindWindow(id), nullptr) << c.button;
        ClickWhenShown(dialog, id);
        EXPECT_EQ(dialog.ShowModal(), c.expected) << c.button;
    }
    // If both names had the same id, the first two rows would prove nothing about telling them
    // apart.
    EXPECT_NE(XRCID("ID_STARTUP_OPEN"), XRCID("ID_STARTUP_LAST"));
}

TEST_F(ShellDialogTest, StartupDialogKeepsItsSizeAndReportsItsBox)
{
    ASSERT_TRUE(wxXmlResource::Get()->Load(kResourceFile));
    StartupDialog dialog;
    ASSERT_TRUE(wxXmlResource::Get()->LoadDialog(&dialog, nullptr, wxS("ID_STARTUPDIALOG")));
    EXPECT_FALSE(dialog.GetAlwaysLoadLastProjectChecked()) << "before Init there is no box to read";
    dialog.Init();
    dialog.Show();
    Pump();
    EXPECT_EQ(dialog.GetMinSize(), wxSize(620, 330));
    // Smaller than the minimum in both directions; the dialog has to come back at 620 by 330 or
    // more.
    dialog.SetSize(300, 200);
    Pump();
    EXPECT_GE(dialog.GetSize().x, 620);
    EXPECT_GE(dialog.GetSize().y, 330);
    auto* box = XRCCTRL(dialog, "ID_START_LAST_PROJECT", wxCheckBox);
    ASSERT_NE(box, nullptr);
    EXPECT_FALSE(dialog.GetAlwaysLoadLastProjectChecked());
    // SetValue sends no event, so the answer below is right only if the getter reads the box
    // itself at the time of the call.
    box->SetValue(true);
    EXPECT_TRUE(dialog.GetAlwaysLoadLastProjectChecked());
    dialog.Hide();
}

// The dialog looks at the keyboard when a button is pressed. Escape held down turns the answer
// into Cancel, even for the Open button.
TEST_F(ShellDialogTest, StartupButtonPressedWithEscapeHeldCancels)
{
    ASSERT_TRUE(wxXmlResource::Get()->Load(kResourceFile));
    // The key is pressed in the test's own X server, named through DISPLAY, so it does not reach
    // the user's desktop.
    ASSERT_EQ(RunCommand("DISPLAY=" + server_->Name() + " xdotool keydown Escape"), 0);
    Pump();
    // Checks the premise: if the toolkit did not see the key, the answer below would say nothing
    // about it.
    EXPECT_TRUE(wxGetKeyState(WXK_ESCAPE)) << "the server holds Escape";

    StartupDialog dialog;
    ASSERT_TRUE(wxXmlResource::Get()->LoadDialog(&dialog, nullptr, wxS("ID_STARTUPDIALOG")));
    dialog.Init();
    ClickWhenShown(dialog, XRCID("ID_STARTUP_OPEN"));
    const int answer = dialog.ShowModal();
    // Released before the answer is checked, so that the key does not stay down whatever the
    // outcome.
    RunCommand("DISPLAY=" + server_->Name() + " xdotool keyup Escape");
    EXPECT_EQ(answer, wxID_CANCEL);
}

TEST_F(ShellDialogTest, VersionDialogOffersTheLinkThroughTheSystemOpener)
{
    // The opener records its arguments, one per line.
    const std::string opener = folder_ + "/opener";
    const std::string record = folder_ + "/opened.txt";
    // The script writes one line for each argument, so an address split on its way would show as
    // several lines.
    ASSERT_TRUE(WriteScript(opener, "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done >> '" +
                                        record + "'\n"));
    if (!System::Instance())
        System::Install(new OSXSystem());
    // The opener is a setting of the class, not of one object, so it outlives the dialog; the last
    // line of the test clears it again.
    OSXSystem::SetDocumentOpener(opener);

    WebWrapper::SoftwareVersion version;
    version.major = 2;
    version.minor = 3;
    version.sub = 1;
    version.extraParam = L"rc1";
    version.description = L"Line one.\nLine two.";
    // Contains a space, an ampersand and a command substitution. A shell would act on them, so the
    // address arrives unchanged only if no shell reads it.
    version.url = L"https://example.invalid/get?a=1&b=$(touch x)";
    VersionAvailableDialog dialog;
    EXPECT_EQ(dialog.GetTitle(), wxS("New Version Available"));
    dialog.Init(version);
    dialog.Show();
    Pump();

    // The controls are found by their type among the dialog's children, and the first of each type
    // is kept.
    wxStaticText* message = nullptr;
    wxGenericHyperlinkCtrl* link = nullptr;
    for (wxWindow* child : dialog.GetChildren())
    {
        if (!message)
            message = dynamic_cast<wxStaticText*>(child);
        if (!link)
            link = dynamic_cast<wxGenericHyperlinkCtrl*>(child);
    }
    ASSERT_NE(message, nullptr);
    EXPECT_EQ(message->GetLabel(), wxS("Morvane 2.3.1 rc1 is now available\n\nLine one.\nLine two.\n"));
    ASSERT_NE(link, nullptr);
    EXPECT_EQ(link->GetLabel(), wxS("Download latest version"));
    EXPECT_EQ(link->GetURL(), wxString(version.url));
    auto* ok = dynamic_cast<wxButton*>(dialog.FindWindow(wxID_OK));
    ASSERT_NE(ok, nullptr);
    EXPECT_EQ(ok->GetLabel(), wxS("OK"));
    const wxSize text = message->GetSize();
    // The dialog is sized from its text, 50 wider and 100 higher, so a longer description makes a
    // larger window.
    EXPECT_EQ(dialog.GetSize(), wxSize(text.x + 50, text.y + 100));

    // The same event that a click on the link sends, with the link's own address, handed to the
    // link's handler chain.
    wxHyperlinkEvent follow(link, link->GetId(), link->GetURL());
    link->GetEventHandler()->ProcessEvent(follow);
    EXPECT_EQ(ReadWholeFile(record), "https://example.invalid/get?a=1&b=$(touch x)\n")
        << "the address reaches the opener as one argument";
    dialog.Hide();
    OSXSystem::SetDocumentOpener("");
}

TEST_F(ShellDialogTest, VersionDialogWithoutAWebAddressHasNoLink)
{
    WebWrapper::SoftwareVersion version;
    // A version with nothing set but a file address, which IsWebAddress turns down.
    version.url = L"file:///etc/passwd";
    VersionAvailableDialog dialog;
    dialog.Init(version);
    for (wxWindow* child : dialog.GetChildren())
        EXPECT_EQ(dynamic_cast<wxGenericHyperlinkCtrl*>(child), nullptr);
    // The button remains, so the dialog can still be closed when no link is offered.
    EXPECT_NE(dialog.FindWindow(wxID_OK), nullptr);
    // The refused address is logged with its text, once per Init.
    EXPECT_EQ(trace_->Count(L"The update's download address is not a web address: file:///etc/passwd"), 1u);
}

TEST_F(ShellDialogTest, MappingProgramStartsFromTheProgramFolderOrReportsItsAbsence)
{
    if (!System::Instance())
        System::Install(new OSXSystem());
    // The program is looked for under the "bin" alias, so pointing it at the temporary folder
    // decides whether it is found.
    Path::SetAlias(L"bin", StringService::Convert(folder_).c_str());
    // The folder holds no such program yet. The failure comes back as a non-zero result and is
    // logged as well.
    EXPECT_NE(MapperHelper::EditTessaplanarFile(), 0);
    EXPECT_EQ(trace_->Count(L"could not be started"), 1u);

    const std::string started = folder_ + "/started.txt";
    // Writes the number of its arguments, so that even a start without any leaves something to
    // read.
    ASSERT_TRUE(WriteScript(folder_ + "/Tessaplanar", "#!/bin/sh\necho \"$#\" > '" + started + "'\n"));
    EXPECT_EQ(MapperHelper::EditTessaplanarFile(), 0);
    // The started program runs on its own after the call has returned, so its file is polled: 100
    // times 20 ms, two seconds at most.
    for (int i = 0; i < 100 && ReadWholeFile(started).empty(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(ReadWholeFile(started), "0\n") << "started with no arguments";
    EXPECT_EQ(trace_->Count(L"launch appliation " + StringService::Convert(folder_) + L"/Tessaplanar"), 2u)
        << "each start is logged, the failed one too";
}

TEST_F(ShellDialogTest, PositionerLeavesADialogOnTheSameDisplayWhereItIs)
{
    wxFrame reference(nullptr, wxID_ANY, "reference", wxPoint(100, 100), wxSize(401, 301));
    wxFrame dialog(nullptr, wxID_ANY, "dialog", wxPoint(600, 500), wxSize(120, 81));
    reference.Show();
    dialog.Show();
    Pump();
    // The premise of the test. On two displays the positioner would be right to move the dialog.
    ASSERT_EQ(wxDisplay::GetFromWindow(&dialog), wxDisplay::GetFromWindow(&reference));
    // Read after the events have run, so that a placement made while showing the windows is not
    // taken for a move by the positioner.
    const wxPoint before = dialog.GetPosition();
    WindowPositioner::makeSureWindowIsOnTheSameScreen(reference, dialog);
    Pump();
    EXPECT_EQ(dialog.GetPosition(), before);
}

// The place is the window's corner plus half the window less half the dialog. For the first case x
// is 100 + 200 - 60 = 240 and y is 100 + 150 - 40 = 210.
TEST(WindowPositionerTest, ADialogOnAnotherDisplayIsCentredOverItsWindow)
{
    // Halves round toward zero; the size is never changed.
    EXPECT_EQ(WindowPositioner::CentredOver(wxRect(100, 100, 401, 301), wxSize(120, 81)), wxPoint(240, 210));
    EXPECT_EQ(WindowPositioner::CentredOver(wxRect(1920, 0, 1280, 720), wxSize(400, 300)),
              wxPoint(2360, 210));
    EXPECT_EQ(WindowPositioner::CentredOver(wxRect(0, 0, 100, 100), wxSize(301, 201)), wxPoint(-100, -50))
        << "a dialog larger than its window overhangs it evenly";
    // The two halves are cut separately: x is -1280 + 640 - 1 = -641 and y is 512 - 1 = 511.
    // Halving the difference once would give -642 and 510.
    EXPECT_EQ(WindowPositioner::CentredOver(wxRect(-1280, 0, 1280, 1024), wxSize(3, 3)), wxPoint(-641, 511));
}

TEST_F(ShellDialogTest, InformationZoneFollowsTheLastEnteredWidget)
{
    // The manager is shared by the whole program and keeps the zone it was given. It is reset here
    // and at the end, so that it does not hold on to a zone whose frame is gone.
    InformationManager::Reset();
    wxFrame frame(nullptr, wxID_ANY, "info", wxPoint(0, 0), wxSize(400, 300));
    // Created as a child of the frame, which deletes it with the other widgets, so the test does
    // not.
    auto* zone = new ZelInformationZone();
    zone->Create(&frame, wxID_ANY, wxEmptyString, wxPoint(0, 0), wxSize(300, 100),
                 wxTE_MULTILINE | wxTE_READONLY);
    auto* a = new wxWindow(&frame, wxID_ANY, wxPoint(0, 120), wxSize(50, 50));
    auto* b = new wxWindow(&frame, wxID_ANY, wxPoint(60, 120), wxSize(50, 50));
    InformationManager* info = InformationManager::Instance();

    // Before Init nothing is written and no tooltip set.
    zone->ChangeValue(wxS("untouched"));
    info->ProcessZoneEnter(*a, 19, 0.5f, true);
    EXPECT_EQ(zone->GetValue(), wxS("untouched"));
    EXPECT_EQ(a->GetToolTip(), nullptr);

    EXPECT_TRUE(info->Init(*zone));
    EXPECT_EQ(zone->GetValue(), wxString(InformationManager::kRestingText));
    // The last argument asks for the value in the tooltip, shown as a percentage with two
    // decimals: 0.25 becomes 25.00%. Without it, as for b below, the tip is the bare text.
    info->ProcessZoneEnter(*a, 19, 0.25f, true);
    EXPECT_EQ(zone->GetValue(), wxString(ContextHelpProvider::GetRegionText(19)));
    ASSERT_NE(a->GetToolTip(), nullptr);
    EXPECT_EQ(a->GetToolTip()->GetTip(), wxS("Master brightness: 25.00%"));

    // Into b, then out of a: b's text stays.
    info->ProcessZoneEnter(*b, 2, -1.0f, false);
    // The toolkit may report the new widget before the old one is left. A leave from a widget that
    // is no longer the current one must not clear the text.
    info->ProcessZoneLeave(*a, 19);
    EXPECT_EQ(zone->GetValue(), wxString(ContextHelpProvider::GetRegionText(2)));
    ASSERT_NE(b->GetToolTip(), nullptr);
    EXPECT_EQ(b->GetToolTip()->GetTip(), wxS("Toggle to mixer mode"));
    info->ProcessZoneLeave(*b, 2);
    EXPECT_EQ(zone->GetValue(), wxString(InformationManager::kRestingText));
    // A second leave of the same widget writes the invitation again.
    zone->ChangeValue(wxS("other"));
    info->ProcessZoneLeave(*b, 2);
    EXPECT_EQ(zone->GetValue(), wxString(InformationManager::kRestingText));

    // The cell region (1) has no tooltip: its text shows, the widget keeps no tip.
    auto* cell = new wxWindow(&frame, wxID_ANY, wxPoint(120, 120), wxSize(50, 50));
    // The tooltip test needs a widget that never had one, so the cell is new and not a or b.
    info->ProcessZoneEnter(*cell, 1, 0.5f, false);
    EXPECT_EQ(zone->GetValue(), wxString(ContextHelpProvider::GetRegionText(1)));
    EXPECT_EQ(cell->GetToolTip(), nullptr);
    InformationManager::Reset();
}

// A lasting notice brings the zone's page to the front, in its own colour; the help of a control
// covers it only while the pointer is in the control, and a click on the zone puts it away.
TEST_F(ShellDialogTest, ALastingNoticeComesBackAfterTheHelpUntilTheZoneIsClicked)
{
    InformationManager::Reset();
    wxFrame frame(nullptr, wxID_ANY, "info", wxPoint(0, 0), wxSize(400, 300));
    auto* book = new wxNotebook(&frame, wxID_ANY, wxPoint(0, 0), wxSize(300, 200));
    auto* other = new wxPanel(book);
    auto* page = new wxPanel(book);
    // The other page is selected first, so the selection can only reach 1 through the notice.
    book->AddPage(other, "Preview", true);
    book->AddPage(page, "Info");
    auto* zone = new ZelInformationZone();
    zone->Create(page, wxID_ANY, wxEmptyString, wxPoint(0, 0), wxSize(280, 150),
                 wxTE_MULTILINE | wxTE_READONLY);
    zone->Init();
    auto* control = new wxWindow(&frame, wxID_ANY, wxPoint(0, 220), wxSize(50, 50));
    InformationManager* info = InformationManager::Instance();
    ASSERT_TRUE(info->Init(*zone));
    // The colour before any notice is the reference: the notice must differ from it, and the help
    // and the resting text must return to it.
    const wxColour help = zone->GetForegroundColour();

    const std::wstring notice = L"OSC port 9000 is held by another Morvane (process 42)";
    info->SetLastingNotice(notice);
    EXPECT_EQ(zone->GetValue(), wxString(notice));
    EXPECT_EQ(book->GetSelection(), 1) << "the zone's page is shown";
    EXPECT_NE(zone->GetForegroundColour(), help);
    EXPECT_EQ(trace_->Count(L"Notice: OSC port 9000"), 1u);

    info->ProcessZoneEnter(*control, 19, -1.0f, false);
    EXPECT_EQ(zone->GetValue(), wxString(ContextHelpProvider::GetRegionText(19)));
    EXPECT_EQ(zone->GetForegroundColour(), help);
    info->ProcessZoneLeave(*control, 19);
    EXPECT_EQ(zone->GetValue(), wxString(notice)) << "back once the pointer left";
    EXPECT_NE(zone->GetForegroundColour(), help);
    // Setting the same text again is harmless: the notice stays and the log does not fill with
    // repeats.
    info->SetLastingNotice(notice);
    EXPECT_EQ(trace_->Count(L"Notice: OSC port 9000"), 1u) << "the same notice is logged once";

    // The zone reacts to the release of the left button. The event goes straight to its handlers,
    // so the pointer need not be over it.
    wxMouseEvent click(wxEVT_LEFT_UP);
    click.SetEventObject(zone);
    zone->GetEventHandler()->ProcessEvent(click);
    // The click forgets the notice and does not just hide it, which is why the enter and leave
    // that follow end at the resting text.
    EXPECT_TRUE(info->GetLastingNotice().empty());
    EXPECT_EQ(zone->GetValue(), wxString(InformationManager::kRestingText));
    EXPECT_EQ(zone->GetForegroundColour(), help);
    info->ProcessZoneEnter(*control, 19, -1.0f, false);
    info->ProcessZoneLeave(*control, 19);
    EXPECT_EQ(zone->GetValue(), wxString(InformationManager::kRestingText)) << "read: it stays away";
    InformationManager::Reset();
}
// Runs the steps once the modal loop of the dialog runs; the last of them ends it.
int runModal(wxDialog& dialog, std::function<void()> steps)
{
    // Queued first, because ShowModal returns only when the dialog has ended. The steps may
    // capture the caller's locals by reference for the same reason.
    dialog.CallAfter(std::move(steps));
    return dialog.ShowModal();
}

void click(wxDialog& dialog, int id)
{
    // Acts at once, unlike ClickWhenShown, so one set of steps can press several buttons in order,
    // as Apply and then Cancel.
    wxCommandEvent event(wxEVT_BUTTON, id);
    event.SetEventObject(dialog.FindWindow(id));
    dialog.GetEventHandler()->ProcessEvent(event);
}

TEST_F(ShellDialogTest, RenameOffersTheNameSelectedAndEnterOrOkTakeTheFieldCancelKeepsTheName)
{
    enum Way
    {
        Enter,
        Ok,
        Cancel
    };
    const struct
    {
        Way way;
        int result;
        // The spaces around the typed name are expected back, so the dialog does not trim. After
        // Cancel the name is the one the dialog was constructed with.
        const wchar_t* name;
    } cases[] = {
        {Enter, wxID_OK, L"  Loops "},
        {Ok, wxID_OK, L"  Loops "},
        {Cancel, wxID_CANCEL, L"Bank 3"},
    };
    for (const auto& c : cases)
    {
        RenameBankDialog dialog(L"Bank 3");
        ASSERT_TRUE(wxXmlResource::Get()->Load(kResourceFile));
        ASSERT_TRUE(wxXmlResource::Get()->LoadDialog(&dialog, nullptr, wxS("ID_DIALOG_RENAMEBANK")));
        ASSERT_TRUE(dialog.Init());
        auto* field = XRCCTRL(dialog, "ID_RENAMEBANK_NAME", wxTextCtrl);
        ASSERT_NE(field, nullptr);
        EXPECT_EQ(field->GetValue(), wxS("Bank 3"));
        long from = -1, to = -1;
        field->GetSelection(&from, &to);
        EXPECT_EQ(from, 0);
        // The selection runs from 0 to 6, the length of "Bank 3".
        EXPECT_EQ(to, 6) << "the whole name is selected, so that typing replaces it";
        const int result = runModal(dialog,
                                    [&]
                                    {
                                        // ChangeValue sends no text event, so the dialog has to
                                        // read the field when it is accepted and cannot rely on
                                        // having followed the typing.
                                        field->ChangeValue(wxS("  Loops "));
                                        if (c.way == Enter)
                                        {
                                            // Enter in the field arrives as an event of the text
                                            // control, not as a button press, and has to end the
                                            // dialog with the same result as OK.
                                            wxCommandEvent enter(wxEVT_TEXT_ENTER, field->GetId());
                                            enter.SetEventObject(field);
                                            field->GetEventHandler()->ProcessEvent(enter);
                                        }
                                        else
                                            click(dialog, c.way == Ok ? wxID_OK : wxID_CANCEL);
                                    });
        EXPECT_EQ(result, c.result) << c.way;
        // The dialog takes any name as it is: the bank applies it unchanged.
        EXPECT_EQ(dialog.GetBankName(), c.name) << c.way;
    }
}

TEST_F(ShellDialogTest, MatrixSizeShowsTheSizeAndGivesWhatTheSpinControlsHold)
{
    ASSERT_TRUE(wxXmlResource::Get()->Load(kResourceFile));
    const struct
    {
        int columns, rows;
        // What is put into the spin controls, as against what comes out: 0 columns become 1 and 20
        // rows become 12.
        int typedColumns, typedRows;
        int width, height;
    } cases[] = {
        {8, 2, 4, 2, 4, 2},
        {8, 2, 0, 20, 1, 12}, // the controls keep to the matrix's limits
        {1, 12, 12, 1, 12, 1},
    };
    for (const auto& c : cases)
    {
        MatrixSizeDialog dialog;
        ASSERT_TRUE(wxXmlResource::Get()->LoadDialog(&dialog, nullptr, wxS("ID_MATRIX_SIZE_DIALOG")));
        dialog.Init(c.columns, c.rows);
        // The size can be read as soon as Init has run, before the dialog is shown, and is then
        // the one passed in.
        EXPECT_EQ(dialog.GetWidth(), c.columns);
        EXPECT_EQ(dialog.GetHeight(), c.rows);
        auto* columns = XRCCTRL(dialog, "ID_HORIZONTAL", wxSpinCtrl);
        auto* rows = XRCCTRL(dialog, "ID_VERTICAL", wxSpinCtrl);
        ASSERT_NE(columns, nullptr);
        ASSERT_NE(rows, nullptr);
        EXPECT_EQ(runModal(dialog,
                           [&]
                           {
                               columns->SetValue(c.typedColumns);
                               rows->SetValue(c.typedRows);
                               click(dialog, wxID_OK);
                           }),
                  wxID_OK);
        EXPECT_EQ(dialog.GetWidth(), c.width) << c.typedColumns;
        EXPECT_EQ(dialog.GetHeight(), c.height) << c.typedRows;
    }
    MatrixSizeDialog dialog;
    ASSERT_TRUE(wxXmlResource::Get()->LoadDialog(&dialog, nullptr, wxS("ID_MATRIX_SIZE_DIALOG")));
    dialog.Init(8, 2);
    // Cancel is checked for its result only; a caller tells by it whether to take the size.
    EXPECT_EQ(runModal(dialog, [&] { click(dialog, wxID_CANCEL); }), wxID_CANCEL);
}

TEST_F(ShellDialogTest, AboutTextIsTheTitleThenAnEmptyLineTheRevisionAndTheBuildDay)
{
    ASSERT_TRUE(wxXmlResource::Get()->Load(kResourceFile));
    const std::string revision(40, 'a');
    // Only the day is kept of the build stamp: what follows the dash is dropped. The next call
    // passes a stamp without a time, which is used whole.
    EXPECT_EQ(AboutDialog::FormatText(L"Morvane 2.2.1", revision, "2026/12/18-07:20:15"),
              L"Morvane 2.2.1\n\ngit " + std::wstring(40, L'a') + L"\nBuild 2026/12/18");
    EXPECT_EQ(AboutDialog::FormatText(L"M", "0123", "1970/01/01"), L"M\n\ngit 0123\nBuild 1970/01/01");

    // Without a picture or an application the text still shows, at the dialog's size.
    AboutDialog dialog;
    ASSERT_TRUE(wxXmlResource::Get()->LoadDialog(&dialog, nullptr, wxS("ID_ABOUT_DIALOG")));
    ASSERT_TRUE(dialog.Init());
    auto* label = XRCCTRL(dialog, "ID_ABOUT_LABEL_1", wxStaticText);
    ASSERT_NE(label, nullptr);
    const std::wstring text = label->GetLabel().ToStdWstring();
    // A search backwards from position 0 can match only at the start, so this checks how the text
    // begins. The revision itself differs from build to build and is left open.
    EXPECT_EQ(text.rfind(L"Morvane\n\ngit ", 0), 0u) << text;
    EXPECT_NE(text.find(L"\nBuild "), std::wstring::npos) << text;
    EXPECT_EQ(dialog.GetSize(), wxSize(560, 420));
}

TEST_F(ShellDialogTest, LocateFileNamesTheFileAndEachButtonGivesItsCodeWithOk)
{
    ASSERT_TRUE(wxXmlResource::Get()->Load(kResourceFile));
    const Path missing(L"/media/show/clips/intro.mov");
    EXPECT_EQ(LocateFileDialog::FormatMessage(missing),
              L"The file intro.mov could not be found. Do you want to select the file manually?");
    // The modal result is wxID_OK for all four buttons, so the caller has to read the result code
    // to know which one was pressed.
    const struct
    {
        const char* button;
        int code;
    } cases[] = {{"ID_CANCEL", 1}, {"ID_SKIP", 2}, {"ID_SKIP_ALL", 3}, {"ID_LOCATE", 4}};
    for (const auto& c : cases)
    {
        LocateFileDialog dialog;
        ASSERT_TRUE(wxXmlResource::Get()->LoadDialog(&dialog, nullptr, wxS("ID_LOCATEFILE_DIALOG")));
        dialog.Init(missing);
        // Zero means that nothing has been chosen yet, and it must not be one of the four codes.
        EXPECT_EQ(dialog.GetResultCode(), 0);
        auto* message = XRCCTRL(dialog, "ID_LOCATEFILE_MESSAGE", wxStaticText);
        ASSERT_NE(message, nullptr);
        EXPECT_NE(message->GetLabel().Find(wxS("intro.mov")), wxNOT_FOUND);
        EXPECT_EQ(message->GetLabel().Find(wxS("/media")), wxNOT_FOUND) << "no folder in the message";
        const int id = XRCID(c.button);
        ASSERT_NE(dialog.FindWindow(id), nullptr) << c.button;
        EXPECT_EQ(runModal(dialog, [&] { click(dialog, id); }), wxID_OK) << c.button;
        EXPECT_EQ(dialog.GetResultCode(), c.code) << c.button;
    }
    // Closed by the window's close box, none of the four: 0, which the caller takes as Skip.
    LocateFileDialog dialog;
    ASSERT_TRUE(wxXmlResource::Get()->LoadDialog(&dialog, nullptr, wxS("ID_LOCATEFILE_DIALOG")));
    dialog.Init(missing);
    // The close box ends the dialog with Cancel, where the four buttons end it with OK.
    EXPECT_EQ(runModal(dialog, [&] { dialog.Close(); }), wxID_CANCEL);
    EXPECT_EQ(dialog.GetResultCode(), 0);

    // The keys keep the project: shown, the focus is on Locate, which Return presses, and Escape
    // answers Skip.
    {
        LocateFileDialog keys;
        ASSERT_TRUE(wxXmlResource::Get()->LoadDialog(&keys, nullptr, wxS("ID_LOCATEFILE_DIALOG")));
        keys.Init(missing);
        const wxWindow* focused = nullptr;
        EXPECT_EQ(runModal(keys,
                           [&]
                           {
                               // Recorded while the modal loop runs, since the focus is in the
                               // dialog only then, and compared after the dialog has ended.
                               focused = wxWindow::FindFocus();
                               // A dialog gets this event before the focused control sees the key,
                               // so Escape works wherever the focus is.
                               wxKeyEvent escape(wxEVT_CHAR_HOOK);
                               escape.m_keyCode = WXK_ESCAPE;
                               escape.SetEventObject(&keys);
                               keys.ProcessWindowEvent(escape);
                               // Escape not taken: closed, so that the test fails rather than waits.
                               if (keys.IsModal())
                                   keys.EndModal(wxID_CANCEL);
                           }),
                  wxID_OK);
        EXPECT_EQ(focused, keys.FindWindow(XRCID("ID_LOCATE")));
        // The code of the Skip button, and with wxID_OK as the result: Escape counts as an answer,
        // unlike the close box.
        EXPECT_EQ(keys.GetResultCode(), 2);
    }

    // A name longer than the message holds is cut, never overrun.
    const std::wstring longName = L"/m/" + std::wstring(5000, L'n') + L".mov";
    // The name alone has 5004 characters; the whole message ends at 2047, one short of 2048.
    EXPECT_EQ(LocateFileDialog::FormatMessage(Path(longName)).size(), 2047u);
}

TEST_F(ShellDialogTest, NetworkStreamApplyThenCancelKeepsTheAppliedAddress)
{
    ASSERT_TRUE(wxXmlResource::Get()->Load(kResourceFile));
    enum Step
    {
        ApplyThenCancel,
        CancelOnly,
        Ok
    };
    const struct
    {
        Step step;
        int result;
        // The spaces around the address are kept, as with the bank name.
        const wchar_t* url;
    } cases[] = {
        {ApplyThenCancel, wxID_CANCEL, L" rtsp://127.0.0.1/b "},
        {CancelOnly, wxID_CANCEL, L"rtsp://127.0.0.1/a"},
        {Ok, wxID_OK, L" rtsp://127.0.0.1/b "},
    };
    for (const auto& c : cases)
    {
        NetworkStreamDialog dialog(nullptr);
        ASSERT_TRUE(wxXmlResource::Get()->LoadDialog(&dialog, nullptr, wxS("ID_NETWORK_STREAM_DIALOG")));
        // Before SetURL there is no address, and the getter answers with an empty text.
        EXPECT_EQ(dialog.GetURL(), L"");
        ASSERT_TRUE(dialog.Init(L"Stream Address"));
        EXPECT_EQ(dialog.GetTitle(), wxS("Stream Address"));
        // Called after Init, and it must reach the field too, as the check on the field's value
        // shows.
        dialog.SetURL(L"rtsp://127.0.0.1/a");
        auto* field = XRCCTRL(dialog, "ID_NETWORK_STREAM_URL", wxTextCtrl);
        ASSERT_NE(field, nullptr);
        EXPECT_EQ(field->GetValue(), wxS("rtsp://127.0.0.1/a"));
        const int result = runModal(dialog,
                                    [&]
                                    {
                                        field->ChangeValue(wxS(" rtsp://127.0.0.1/b "));
                                        if (c.step == ApplyThenCancel)
                                        {
                                            // Apply takes over the address but leaves the dialog
                                            // open, so the steps can go on typing.
                                            click(dialog, wxID_APPLY);
                                            // A third address, typed but not applied. Cancel must
                                            // drop this one and keep the applied one, not go back
                                            // to the first.
                                            field->ChangeValue(wxS("rtsp://127.0.0.1/c"));
                                        }
                                        click(dialog, c.step == Ok ? wxID_OK : wxID_CANCEL);
                                    });
        EXPECT_EQ(result, c.result) << c.step;
        EXPECT_EQ(dialog.GetURL(), c.url) << c.step;
    }
}
} // namespace
