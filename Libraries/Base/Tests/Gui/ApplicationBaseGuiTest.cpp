/*
 * Checks how idle processing travels through a tree of real windows.
 * ApplicationBase::SendIdleEvents walks from a window down to its children and reports whether
 * more idle time is wanted, and the boot application routes the toolkit's own idle pass through
 * the installed application. The installed application, the singleton registry and the toolkit's
 * application instance are shared by the whole process, so the tests have to clear or restore what
 * they replace.
 */
#include <gtest/gtest.h>

#include <vector>

#include <wx/button.h>
#include <wx/frame.h>
#include <wx/panel.h>

#include "Framework/ApplicationBase.h"
#include "Framework/SingletonRegistry.h"
#include "SystemAdapters/WXW/AbstractBootApp.h"
#include "Testing/ToolkitGuiTest.h"

namespace
{
// Does nothing in each of its overrides, so the idle walk inherited from ApplicationBase is what
// runs unless a test overrides it.
struct IdleApplication : ApplicationBase
{
    bool Init(int, wchar_t**) override { return true; }
    void InitSpecific() override {}
    void Close() override {}
    void CloseSpecific() override {}
    wxWindow* GetMainWindow() override { return nullptr; }
    void ReportFileOpen(const wchar_t*) override {}
    void PostRequestForIdle() override {}
    void DoIdle() override {}
    const wchar_t* GetProductName() override { return L"Idle"; }
    std::vector<std::wstring> GetArguments() override { return {}; }
    bool GetRestartNeeded() override { return false; }
};

// Real windows on a private X server: idle processing walks the whole window tree.
class ApplicationBaseGuiTest : public ToolkitGuiTest
{
protected:
    static void SetUpTestSuite() { StartToolkit({"1920x1080x24", "1280x720x24"}, "ApplicationBaseGuiTest"); }
    static void TearDownTestSuite() { StopToolkit(); }
};
} // namespace

TEST_F(ApplicationBaseGuiTest, IdleEventsReachEveryWindowAndAnyRequestForMoreCounts)
{
    auto* frame = new wxFrame(nullptr, wxID_ANY, "idle");
    auto* panel = new wxPanel(frame);
    auto* first = new wxButton(panel, wxID_ANY, "first");
    auto* second = new wxButton(panel, wxID_ANY, "second");
    std::vector<wxWindow*> reached;
    bool askMore = false;
    for (wxWindow* w : std::vector<wxWindow*>{frame, panel, first, second})
        w->Bind(wxEVT_IDLE,
                [&reached, &askMore, w, second](wxIdleEvent& event)
                {
                    reached.push_back(w);
                    // Only the window visited last can ask for more, so a true result shows that
                    // requests are gathered over the whole walk and not taken from the frame
                    // alone.
                    if (w == second && askMore)
                        event.RequestMore();
                });

    // The registry outlives a single test, so it is emptied before the application is installed
    // and again after it is removed.
    SingletonRegistry::Instance().Empty(true);
    ApplicationBase::Install(new IdleApplication);
    wxIdleEvent quiet;
    EXPECT_FALSE(ApplicationBase::Instance()->SendIdleEvents(frame, quiet));
    // A parent comes before its children, and siblings come in the order they were created.
    EXPECT_EQ(reached, (std::vector<wxWindow*>{frame, panel, first, second}));

    reached.clear();
    askMore = true;
    wxIdleEvent busy;
    EXPECT_TRUE(ApplicationBase::Instance()->SendIdleEvents(frame, busy));
    EXPECT_EQ(reached.size(), 4u);

    ApplicationBase::Uninstall();
    SingletonRegistry::Instance().Empty(true);
    frame->Destroy();
}

TEST_F(ApplicationBaseGuiTest, BootAppAnswersNoIdleWorkWithoutAnApplication)
{
    struct Probe : AbstractBootApp
    {
    };
    ApplicationBase::Uninstall();
    auto* frame = new wxFrame(nullptr, wxID_ANY, "idle");
    wxIdleEvent event;
    // The event already asks for more when it is handed over, so the false below cannot simply be
    // the event's own state passed back.
    event.RequestMore();
    // A toolkit application made and destroyed here takes the process's place as the running
    // one; the next suite gets its own back.
    wxAppConsole* running = wxAppConsole::GetInstance();
    {
        Probe probe;
        EXPECT_FALSE(probe.SendIdleEvents(frame, event));
    }
    wxAppConsole::SetInstance(running);
    frame->Destroy();
}

TEST_F(ApplicationBaseGuiTest, TheToolkitsIdlePassWalksTheWindowsThroughTheApplication)
{
    struct Counted : wxPanel
    {
        using wxPanel::wxPanel;
        // Counts the call and then does the panel's normal idle work, so the count is the only
        // difference from a plain panel.
        void OnInternalIdle() override
        {
            ++visits;
            wxPanel::OnInternalIdle();
        }
        int visits = 0;
    };
    // An application whose walk leaves out everything below one window.
    struct Pruning : IdleApplication
    {
        bool SendIdleEvents(wxWindow* window, wxIdleEvent& event) override
        {
            // Counts the top-level windows the walk enters, as proof that the toolkit's pass came
            // through this override.
            if (window->IsTopLevel())
                ++roots;
            // This override replaces the inherited walk, so it has to give the window its internal
            // idle call itself. The call comes before the check for stop: the pruned window is
            // still served and only its children are left out.
            window->OnInternalIdle();
            if (window == stop)
                return false;
            for (wxWindow* child : window->GetChildren())
                SendIdleEvents(child, event);
            // Never asks for more idle time, whatever the children answered.
            return false;
        }
        wxWindow* stop = nullptr;
        int roots = 0;
    };
    struct Probe : AbstractBootApp
    {
    };
    wxAppConsole* running = wxAppConsole::GetInstance();
    // The same tree is walked both ways. With the application installed, the panel below the
    // pruned one gets 0 visits; without it, the toolkit's own walk reaches it once.
    for (const bool installed : {true, false})
    {
        SCOPED_TRACE(installed ? "with an application" : "without one");
        auto* frame = new wxFrame(nullptr, wxID_ANY, "idle");
        auto* walked = new Counted(frame);
        auto* pruned = new wxPanel(frame);
        auto* below = new Counted(pruned);
        SingletonRegistry::Instance().Empty(true);
        auto* application = new Pruning;
        application->stop = pruned;
        if (installed)
            ApplicationBase::Install(application);
        else
            ApplicationBase::Uninstall();
        {
            Probe probe;
            probe.ProcessIdle();
        }
        wxAppConsole::SetInstance(running);
        EXPECT_EQ(walked->visits, 1);
        // The cells of the banks are left out of the pass only through the application's walk.
        EXPECT_EQ(below->visits, installed ? 0 : 1);
        // The count is read before Uninstall, while the installed application is still in use. An
        // application that was never installed still belongs to the test and is deleted here.
        if (installed)
            EXPECT_GE(application->roots, 1);
        else
            delete application;
        ApplicationBase::Uninstall();
        SingletonRegistry::Instance().Empty(true);
        // The frame takes its child panels with it, so their visit counts must have been read by
        // now.
        frame->Destroy();
    }
}
