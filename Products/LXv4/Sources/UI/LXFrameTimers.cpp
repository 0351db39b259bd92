/*
 * Does the window's periodic and delayed work: the heartbeat's steps, resizes, time code display,
 * effect preparation, project opening, fullscreen switching and closing. Events mostly just record
 * a wish, such as pendingResize_, pendingOpen_ or engineChanged_, and a later call carries it out.
 * The timers are started as one-shots, so whoever handles or stops one has to start it again. Code
 * that shows a message box or stops the engine for a switch holds timer1_ and timer2_ meanwhile
 * where re-entry matters. closing_ tells delayed work that the window is going away, and is taken
 * back when a close is refused.
 */
#include <exception>
#include "Model/ApplicationModes.h"

#include <wx/menu.h>
#include <wx/defs.h>
#include <wx/dirctrl.h>
#include <wx/msgdlg.h>
#include <wx/xrc/xmlres.h>

#include "Application/EngineAdapter.h"
#include "Application/Feedback/FeedbackManager.h"
#include "Application/LayerDispatcher.h"
#include "Framework/Breakpad.h"
#include "Framework/Path.h"
#include "Framework/SetupData.h"
#include "Framework/TimeService.h"
#include "Framework/Trace.h"
#include "Model/Control/AssignableControlNode.h"
#include "Model/Control/ControlRoom.h"
#include "Model/ControlVariable.h"
#include "Model/FourCC.h"
#include "Model/LayerList.h"
#include "Model/MasterControl.h"
#include "Model/Preferences.h"
#include "Model/Project.h"
#include "Model/TQIntegration/TQIntegrationService.h"
#include "Model/VisualLibrary.h"
#include "Services/Channel.h"
#include "Services/ControllerService.h"
#include "Services/OscService.h"
#include "Services/TimeCode.h"
#include "System/System.h"
#include "UI/Displayers/DisplayerServiceWX.h"
#include "Effects/EffectLibrary.h"
#include "Effects/QuartzComposer/QuartzComposerEffect.h"
#include "Model/LXPreviewerControl.h"
#include "UI/LXApplication.h"
#include "UI/LXFrame.h"
#include "Model/EventRecorderControl.h"
#include "UI/EventRecorderDialog.h"
#include "UI/LXSplashScreen.h"
#include "UIBase/Browsers/ZelEffectLibrary.h"
#include "UI/LayoutManager.h"
#include "UI/ToolTipSwitch.h"
#include "ActionRecorder/ActionRecorderService.h"
#include "Application/MRUList.h"
#include "UI/LXLayerPreviewPane.h"
#include "UI/Panels/Panels.h"
#include "UIBase/Widgets/InformationManager.h"
#include "UIBase/Widgets/ZelInformationZone.h"
#include "UIBase/Widgets/RUDToggleButton.h"
#include "UIBase/Widgets/ZelAudioMonitor.h"
#include "UIBase/Widgets/ZelHSlider.h"
#include "UIBase/Widgets/ZelStaticText.h"
#include "UIBase/Widgets/ZelStatusText.h"
#include "UIBase/Widgets/ZelTimeCodeText.h"
#include "UIBase/Widgets/LXSplitterWindow.h"
#include "UIBase/Widgets/RUDStaticBitmap.h"
#include "UIBase/Widgets/ZelPanel.h"

namespace
{
// A null pointer stands for something thrown that is not a std::exception. Both kinds are logged
// before the dump is written.
void reportException(const std::exception* e)
{
    if (e)
        Trace::UserLog(__FILE_NAME__, __LINE__, L"Exception [%s]", e->what());
    else
        Trace::UserLog(__FILE_NAME__, __LINE__, L"%ls", L"Unknown exception");
    Breakpad::Dump();
}

} // namespace

void LXFrame::onTimer(wxTimerEvent&)
{
    // One exception is reported; the heartbeat goes on with the next tick.
    try
    {
        LXHeartbeat::Run(*this);
    }
    catch (const std::exception& e)
    {
        reportException(&e);
        // The timer is a one-shot and the exception cut the run short, so without this start the
        // heartbeat would end here.
        timer1_.StartOnce(LXHeartbeat::kPeriodMs);
    }
    catch (...)
    {
        reportException(nullptr);
        timer1_.StartOnce(LXHeartbeat::kPeriodMs);
    }
}

void LXFrame::ApplyToolTips()
{
    // Tool tips need the preference, a pointer watch and a pointer that has moved since; both
    // switches get the same answer so that they cannot disagree.
    const bool on =
        Preferences::Instance()->GetDisplayContextualInfo() && pointerWatch_ && pointerWatch_->HasMoved();
    ToolTipSwitch::Apply(on);
    InformationManager::Instance()->AllowToolTips(on);
}

// Carries out the last recorded resize; pendingResize_ must be set. It can take several passes:
// moved sashes or logos that reappear put the same size back as pending and return, and a later
// call goes on from there. The last pass fits the tool bar and notifies the displayers.
void LXFrame::ApplyPendingResize()
{
    const wxSize size = *pendingResize_;
    // Cleared before the work starts, since the steps below may set it again for another pass.
    pendingResize_.reset();
    Layout();
    if (LayoutManager::Instance()->ApplyPendingSashes())
    {
        // Laid out again, and reported, once the toolkit has placed the panes.
        pendingResize_ = std::make_unique<wxSize>(size);
        lastResizeTime_ = TimeService::Instance()->GetTime();
        return;
    }
    // Logos need a window of at least 1350 pixels, and one wider than the width at which
    // fitToolbar last dropped them. If they were dropped at 1400, a pass at 1400 leaves them
    // hidden and 1401 tries them again; without the second test the two methods would show and
    // hide them in turn.
    if (size.x > 1349 && size.x > logosDroppedAt_)
    {
        bool changed = false;
        for (RUDStaticBitmap* logo : {leftLogo_, rightLogo_})
            if (logo && !logo->IsShown())
            {
                logo->SetMinSize(wxSize(216, 45));
                logo->SetSize(wxSize(216, 45));
                logo->Show();
                changed = true;
            }
        if (changed)
        {
            if (toolbar_)
                toolbar_->Layout();
            // Reported once the toolbar has its new places.
            pendingResize_ = std::make_unique<wxSize>(size);
            lastResizeTime_ = TimeService::Instance()->GetTime();
            return;
        }
    }
    else
    {
        for (RUDStaticBitmap* logo : {leftLogo_, rightLogo_})
            if (logo && logo->IsShown())
            {
                logo->Hide();
                // The sizer goes by the minimum size, so it is reduced along with the size itself;
                // the showing branch sets both back to 216 by 45.
                logo->SetMinSize(wxSize(1, 1));
                logo->SetSize(wxSize(1, 1));
            }
        if (toolbar_)
            toolbar_->Layout();
    }
    // Runs after the logos are settled, because they take part in what has to fit.
    fitToolbar(size.x);
    // A window less than 900 pixels high passes true: 899 does, 900 does not.
    if (layerPreviewPane_)
        layerPreviewPane_->changePreviewPanelSize(size.y < 900);
    Layout();
    if (auto* displayers = dynamic_cast<DisplayerServiceWX*>(DisplayerService::Instance()))
    {
        displayers->NotifyResize();
        resizeLogged_ = true;
        // Once the panes have laid out their children at the new size.
        LogSettledLayout();
    }
}

void LXFrame::fitToolbar(int windowWidth)
{
    // The controls the tool bar has no room for at this width are hidden until there is: the sizer
    // gives them no width, and the toolkit still hands them the pointer over their neighbours (a
    // click on the record button reached a separator pushed off the end). The logos go first.
    if (!toolbar_)
        return;
    // The controls hidden last time are shown first, so that each width is judged afresh and a
    // wider window gets them back. Controls hidden by others are not in this list and stay hidden.
    for (wxWindow* hidden : toolbarOverflow_)
        hidden->Show();
    toolbarOverflow_.clear();
    toolbar_->Layout();
    const int width = toolbar_->GetClientSize().x;
    const auto overflowing = [&]
    {
        std::vector<wxWindow*> found;
        // GetRight is the last pixel inside the rectangle. In a bar 1000 wide, a control ending at
        // 999 fits and one ending at 1000 does not. A control squeezed to no width counts as
        // overflowing as well.
        for (wxWindow* child : toolbar_->GetChildren())
            if (child->IsShown() && (child->GetRect().GetRight() >= width || child->GetRect().width <= 0))
                found.push_back(child);
        return found;
    };
    if (!overflowing().empty() && leftLogo_ && leftLogo_->IsShown())
    {
        for (RUDStaticBitmap* logo : {leftLogo_, rightLogo_})
            if (logo)
            {
                logo->Hide();
                logo->SetMinSize(wxSize(1, 1));
                logo->SetSize(wxSize(1, 1));
            }
        // Shown again only once the window is wider than now.
        logosDroppedAt_ = windowWidth;
        toolbar_->Layout();
    }
    else if (leftLogo_ && leftLogo_->IsShown())
        logosDroppedAt_ = 0;
    // Measured anew, since hiding the logos may have made enough room.
    toolbarOverflow_ = overflowing();
    if (toolbarOverflow_.empty())
        return;
    for (wxWindow* child : toolbarOverflow_)
        child->Hide();
    toolbar_->Layout();
    Trace::UserLog(__FILE_NAME__, __LINE__, L"Tool bar: %d controls hidden at %d pixels of width",
                   static_cast<int>(toolbarOverflow_.size()), width);
}

// Writes one line with the screen rectangles of the main controls. Without a master displayer or a
// blackout button nothing is logged; a missing clear button or matrix page is reported as all
// zeros.
void LXFrame::logLayout()
{
    // Where the window put its output and its blackout switch, for support and the window tests.
    auto* displayers = dynamic_cast<DisplayerServiceWX*>(DisplayerService::Instance());
    if (wxWindow* master = displayers ? displayers->GetMasterDisplayer() : nullptr; master && blackoutButton_)
    {
        const wxRect w = GetScreenRect();
        const wxRect m = master->GetScreenRect();
        const wxRect b = blackoutButton_->GetScreenRect();
        const wxRect clear = clearButton_ ? clearButton_->GetScreenRect() : wxRect();
        wxWindow* page = matrixNotebook_ ? matrixNotebook_->GetCurrentPage() : nullptr;
        const wxRect c = page ? page->GetScreenRect() : wxRect();
        // The keyboard banks only when they are in sight (a mode or a layout can hide them).
        std::wstring keyboard;
        if (wxWindow* keys = keyboardNotebook_ ? keyboardNotebook_->GetCurrentPage() : nullptr;
            keys && keys->IsShownOnScreen())
        {
            const wxRect k = keys->GetScreenRect();
            keyboard = wxString::Format(wxS(", keyboard bank at [x:%d, y:%d, w:%d, h:%d]"), k.x, k.y, k.width,
                                        k.height)
                           .ToStdWstring();
        }
        Trace::UserLog(
            __FILE_NAME__, __LINE__,
            L"Layout: window at [x:%d, y:%d, w:%d, h:%d], master preview at [x:%d, y:%d, "
            L"w:%d, h:%d], blackout at [x:%d, y:%d, w:%d, h:%d], clear at [x:%d, y:%d, w:%d, h:%d], "
            L"matrix bank at [x:%d, y:%d, w:%d, h:%d]%ls",
            w.x, w.y, w.width, w.height, m.x, m.y, m.width, m.height, b.x, b.y, b.width, b.height, clear.x,
            clear.y, clear.width, clear.height, c.x, c.y, c.width, c.height,
            (keyboard + browserLayout() + previewLayout(*displayers)).c_str());
    }
}

std::wstring LXFrame::previewLayout(const DisplayerServiceWX& displayers) const
{
    // Each registered layer preview by its layer number: the k-th registered shows layer index
    // 7 - k, whose number is k + 1.
    std::wstring text;
    const std::vector<wxWindow*>& previews = displayers.GetPreviewDisplayers();
    for (size_t k = 0; k < previews.size(); ++k)
        if (previews[k] && previews[k]->IsShownOnScreen())
        {
            // Only a preview the scrolled pane shows whole: the others are out of sight.
            const wxRect r = previews[k]->GetScreenRect();
            wxRect seen = r;
            // Cuts the rectangle down by each parent below the frame. If anything was cut off,
            // seen differs from r and the preview is skipped, its slider included.
            for (wxWindow* parent = previews[k]->GetParent(); parent && parent != this;
                 parent = parent->GetParent())
                seen.Intersect(parent->GetScreenRect());
            if (seen != r)
                continue;
            text += wxString::Format(wxS(", layer preview %d at [x:%d, y:%d, w:%d, h:%d]"),
                                     static_cast<int>(k + 1), r.x, r.y, r.width, r.height)
                        .ToStdWstring();
            // The strip's transparency slider: the strip of layer n carries the resource number 9 - n.
            const wxString slider = wxString::Format(wxS("ID_LAYER%d_TRANSPARENCY"), static_cast<int>(8 - k));
            if (wxWindow* transparency = FindWindow(XRCID(slider.c_str()));
                transparency && transparency->IsShownOnScreen())
            {
                const wxRect t = transparency->GetScreenRect();
                text += wxString::Format(wxS(", layer %d transparency at [x:%d, y:%d, w:%d, h:%d]"),
                                         static_cast<int>(k + 1), t.x, t.y, t.width, t.height)
                            .ToStdWstring();
            }
        }
    return text;
}

std::wstring LXFrame::browserLayout() const
{
    // Each browser's tab, then the page shown.
    std::wstring text;
    auto add = [&text](const wxString& name, const wxRect& r)
    {
        text += wxString::Format(wxS(", %s at [x:%d, y:%d, w:%d, h:%d]"), name, r.x, r.y, r.width, r.height)
                    .ToStdWstring();
    };
    // Without the browser notebook the whole report is empty, including the later entries that do
    // not belong to the browsers.
    if (!browserNotebook_)
        return text;
    auto addTabs = [&add](wxAuiNotebook& book)
    {
        for (size_t i = 0; i < book.GetPageCount(); ++i)
        {
            wxAuiTabCtrl* tabs = nullptr;
            int index = 0;
            // A notebook can be split into several tab strips, so the strip and the index within
            // it are looked up for each page; the page's own number would not do.
            if (!book.FindTab(book.GetPage(i), &tabs, &index) || !tabs)
                continue;
            const wxRect tab = tabs->GetPage(index).rect;
            // The tab's rectangle is relative to its strip and is turned into screen coordinates
            // like the others in the report.
            add(book.GetPageText(i) + wxS(" tab"),
                wxRect(tabs->ClientToScreen(tab.GetPosition()), tab.GetSize()));
        }
    };
    addTabs(*browserNotebook_);
    if (infoZoneNotebook_)
    {
        addTabs(*infoZoneNotebook_);
        if (wxWindow* zone = infoZoneNotebook_->GetInformationZone(); zone && zone->IsShownOnScreen())
            add(wxS("information zone"), zone->GetScreenRect());
    }
    if (wxWindow* page = browserNotebook_->GetCurrentPage())
    {
        add(wxS("browser page"), page->GetScreenRect());
        text += wxString::Format(wxS(", browser shows \"%s\""),
                                 browserNotebook_->GetPageText(browserNotebook_->GetSelection()))
                    .ToStdWstring();
    }
    // The master panel's tempo button and global crossfader.
    if (masterPreviewPanel_)
        text += masterPreviewPanel_->LayoutReport();
    // Two controls of the matrix bank-select strip, the source previewer's window and buttons, and
    // the mode switches.
    for (const wchar_t* id :
         {L"ID_MATRIX_BANK_3", L"ID_MATRIX_BANK_PREVIOUS", L"ID_SOURCE_PREVIEW_BITMAP_CONTAINER",
          L"ID_SOURCE_PREVIEW_PLAYBUTTON", L"ID_SOURCE_PREVIEW_STOPBUTTON", L"ID_MODE_MIXER", L"ID_MODE_LX"})
        if (wxWindow* control = FindWindow(wxXmlResource::GetXRCID(id)))
            add(wxString(id), control->GetScreenRect());
    // The recorder's tool-bar controls, once it runs and shows them.
    for (const wchar_t* id : {L"ID_EVTRECTLB_RECORD", L"ID_EVTRECTLB_PLAYPAUSE", L"ID_EVTRECTLB_STOP"})
        if (wxWindow* control = FindWindow(wxXmlResource::GetXRCID(id));
            control && control->IsShownOnScreen())
            add(wxString(id), control->GetScreenRect());
    if (wxMenuBar* menus = GetMenuBar())
        add(wxS("menu bar"), menus->GetScreenRect());
    return text;
}

void LXFrame::TriggerPreviewer(double now)
{
    if (auto* previewer = dynamic_cast<LXPreviewerControl*>(PreviewerControl::Instance()))
        previewer->Trigger(now);
}

void LXFrame::TriggerAudioMonitors(double now)
{
    if (inputMonitor_)
        inputMonitor_->Trigger(now);
    if (outputMonitor_)
        outputMonitor_->Trigger(now);
}

void LXFrame::UpdateActivityLamps()
{
    // The title's modified mark is a lamp too: an edit lights it, a save puts it out.
    if (LXApplication* app = LXApplication::Instance(); app && app->IsModified() != titleMarked_)
    {
        // A copy, because updateTitle assigns titleText_ and would otherwise be given a pointer
        // into the very string it is changing.
        const std::wstring text = titleText_;
        updateTitle(text.c_str());
    }
    for (auto [lamp, channel] : {std::pair{midiLamp_, midiActivity_}, std::pair{oscLamp_, oscActivity_}})
    {
        if (!lamp || !channel)
            continue;
        const float v = channel->GetValue();
        // A lamp is touched only when it has to change side of 0.5. Going from 0.1 to 0.4 does
        // nothing, 0.6 lights a dark lamp, and exactly 0.5 counts as off.
        if ((v > 0.5f) != lamp->GetToggleValue())
            lamp->SetValue(v, true);
    }
}

void LXFrame::BlinkRecordButton(double now)
{
    if (recordButton_)
        recordButton_->Trigger(now);
}

void LXFrame::UpdatePlaybackCursor()
{
    if (parameterPanel_)
        parameterPanel_->UpdatePlaybackCursor();
}

void LXFrame::TriggerMasterControl(double now)
{
    // The master control advances first; the preview panel then follows the host transport.
    MasterControl::Instance()->Trigger(now);
    if (masterPreviewPanel_)
        masterPreviewPanel_->FollowHostTransport();
}

void LXFrame::NotifyFrameNotifier()
{
    if (frameNotifier_)
        frameNotifier_->Update();
}

void LXFrame::TriggerProject(double now)
{
    if (project_)
        project_->Trigger(now);
    // Pending visuals are released after the project's turn, and also when there is no project.
    VisualLibrary::Instance()->ReleasePending();
}

void LXFrame::TriggerIntegration(double now)
{
    if (TQIntegrationService* service = TQIntegrationService::Instance())
        service->Trigger(now);
}

bool LXFrame::TakeEngineChanged()
{
    // Reads and clears the flag in one step, so a change reported between a separate read and
    // clear could not get lost.
    return engineChanged_.exchange(false);
}

// Reacts to a change of the engine by stopping it. A failed engine gets a message and goes back to
// windowed mode; one in exclusive mode goes back without a message. It is not started again here.
void LXFrame::HandleEngineChange()
{
    EngineAdapter* engine = EngineAdapter::Instance();
    // Taken before Stop, so the test below sees the state that led to this call.
    const int state = engine->GetState();
    engine->Stop();
    if (state == EngineAdapter::Failed)
    {
        Trace::UserLog(__FILE_NAME__, __LINE__, L"%ls", L"Error: the engine failed; it stays stopped");
        wxMessageBox(wxS("The engine failed to start, please check the display preferences."),
                     wxS("Zentil Morvane"), wxOK | wxICON_ERROR);
        engine->SetMode(false, nullptr);
    }
    else if (engine->IsExclusiveMode())
        engine->SetMode(false, nullptr);
    if (statusDisplay_)
        statusDisplay_->SetLabel(wxS("engine stopped"));
}

void LXFrame::ShowTimingAndPurge(double now)
{
    float rate = 0.0f, average = 0.0f, frequency = 0.0f;
    EngineAdapter* engine = EngineAdapter::Instance();
    engine->GetTiming(rate, average, frequency);
    // The status never shows figures of an engine that is not running.
    if (statusDisplay_ && engine->GetState() == EngineAdapter::Running)
        statusDisplay_->SetTiming(rate, average, frequency);
    else if (statusDisplay_ && engine->GetState() != EngineAdapter::Starting)
        statusDisplay_->SetLabel(wxS("engine stopped"));
    probeCompositionsOnceShown(now);
    retireFailedEffects();
    LXApplication* application = LXApplication::Instance();
    const int minutes = Preferences::Instance()->GetAutoPurgeTimer();
    // 0 minutes turns the timed purge off. With 5, a purge happens once more than 300 seconds have
    // passed since the last one.
    if (minutes > 0 && now - lastPurge_ > minutes * 60.0)
    {
        if (application)
            application->PurgeVisuals();
        lastPurge_ = now;
    }
    const int megabytes = Preferences::Instance()->GetAutoPurgeMemory();
    System* system = System::Instance();
    if (megabytes != 0 && memoryPurgeArmed_ && system && system->GetFreePhysicalMemory() < megabytes)
    {
        if (application)
            application->PurgeVisuals();
        // If the purge did not bring free memory back above the limit, it is disarmed; otherwise
        // each later call would purge again to no effect.
        if (system->GetFreePhysicalMemory() < megabytes)
            memoryPurgeArmed_ = false;
    }
}

void LXFrame::probeCompositionsOnceShown(double now)
{
    // The composition effects' inputs are probed once the first frame is out (or the engine had
    // its time for it), off the way to it: one helper for all of them, on the loader's thread.
    if (compositionsProbed_)
        return;
    auto* displayers = dynamic_cast<DisplayerServiceWX*>(DisplayerService::Instance());
    // Waits while no frame has been presented, but not beyond kProbeCompositionsBy, so an engine
    // that never shows a frame does not put the probe off for ever.
    if ((!displayers || displayers->GetPresentedCount() == 0) && now < kProbeCompositionsBy)
        return;
    compositionsProbed_ = true;
    QuartzComposerEffectLoader::Instance()->ProbeInBackground();
}

void LXFrame::retireFailedEffects()
{
    // The shader effects are compiled, and the composition effects probed, after the engine's
    // first frame; those that failed are offered no more, in the library's tree or anywhere else.
    // The tree is first filled then: it never lists an effect that may still fail.
    EffectLibrary* effects = EffectLibrary::Instance();
    const int failed = effects->RetireFailed();
    // The tree is filled when effects have just been retired, or for the first time once the
    // effects are settled or no engine is left to settle them. If the tree window is not found,
    // effectTreeFilled_ stays false and a later call tries again.
    if (failed > 0 || (!effectTreeFilled_ && (effects->IsSettled() || !engineMaySettleEffects())))
        if (auto* tree = dynamic_cast<ZelEffectLibrary*>(FindWindow(XRCID("ID_EFFECT_TREE"))))
        {
            tree->Init(effects);
            effectTreeFilled_ = true;
        }
}

bool LXFrame::engineMaySettleEffects() const
{
    // A running engine prepares its effects within its first two frames; one that failed or
    // stopped never will, and a project waits no longer for it.
    const int state = EngineAdapter::Instance()->GetState();
    return state == EngineAdapter::Starting || state == EngineAdapter::Running;
}

// Tells whether a requested project can be opened now. It leaves pendingOpen_ set; RunPendingOpen
// clears it.
bool LXFrame::HasPendingOpen()
{
    if (!pendingOpen_)
        return false;
    // A project opened before the effects of this start are known could take one that fails
    // (its cell would draw nothing): it waits, at most kSettleEffectsWait seconds.
    retireFailedEffects();
    const double now = TimeService::Instance()->GetTime();
    if (!EffectLibrary::Instance()->IsSettled() && engineMaySettleEffects())
    {
        // A negative value means that no wait has begun. The first refused call stores the time,
        // and later ones measure from it.
        if (openWaitSince_ < 0.0)
            openWaitSince_ = now;
        if (now - openWaitSince_ < kSettleEffectsWait)
            return false;
        Trace::UserLog(__FILE_NAME__, __LINE__, L"%ls",
                       L"The effects were not prepared in time: the project opens all the same");
    }
    // Reset for the next request, which gets its full waiting time again.
    openWaitSince_ = -1.0;
    return true;
}

// Opens the requested project, or reports that its file is gone and drops it from the recent list.
// Returns false only when LoadApplication does; the previewer is then left disabled.
bool LXFrame::RunPendingOpen()
{
    // Nothing is previewed while a project loads (its library replaces the previewed visuals);
    // the previewer is enabled again as it was.
    auto* previewer = dynamic_cast<LXPreviewerControl*>(PreviewerControl::Instance());
    const bool previewerEnabled = previewer && previewer->IsEnabled();
    if (previewer)
        previewer->EnablePreviewerControl(false);
    pendingOpen_ = false;
    const std::wstring path = pendingPath_;
    Path file(path.c_str());
    if (file.Exists() && file.IsFile())
    {
        // The old path is kept before it is replaced: LoadApplication returns to it when the file
        // fails its check.
        previousProjectPath_ = currentProjectPath_;
        currentProjectPath_ = path;
        const std::wstring name = path.substr(path.find_last_of(L'/') + 1);
        updateTitle(name.c_str());
        const bool goOn = LoadApplication(file);
        if (goOn && previewer)
            previewer->EnablePreviewerControl(previewerEnabled);
        return goOn;
    }
    Raise();
    Trace::UserLog(__FILE_NAME__, __LINE__, L"The selected file could not be found: %ls", path.c_str());
    wxMessageBox(wxS("The selected file could not be found."), wxS("Zentil Morvane"),
                 wxOK | wxICON_INFORMATION, this);
    MRUList::Instance()->Delete(path);
    if (previewer)
        previewer->EnablePreviewerControl(previewerEnabled);
    return true;
}

void LXFrame::RequestAutomaticClose(double endTime)
{
    Trace::UserLog(__FILE_NAME__, __LINE__, L"Automatic timeout %f", endTime);
    Close(false);
}

void LXFrame::onTimerCode(wxTimerEvent&)
{
    timer2_.Stop();
    checkTimeCode();
    timer2_.StartOnce(LXHeartbeat::kTimeCodeStatusPeriodMs);
}

void LXFrame::onTimerLabel(wxTimerEvent&)
{
    // The status shown by a click on the time code is over: the value is emptied, the time code is
    // checked again, and the regular check on timer2_ resumes.
    timer3_.Stop();
    timeCodeValue_->SetLabel(wxString());
    checkTimeCode();
    timeCodeLabel_->SetTextColor(idleColour_);
    timeCodeValue_->SetTextColor(idleColour_);
    timer2_.StartOnce(LXHeartbeat::kTimeCodeStatusPeriodMs);
}

void LXFrame::OnLeftTimeCodeDown(wxCommandEvent&)
{
    // Both timers stop so that neither the regular check nor an earlier click's timer replaces the
    // status text before its 2000 ms are up.
    timer2_.Stop();
    timer3_.Stop();
    timeCodeValue_->SetLabel(statusText_);
    timer3_.StartOnce(2000);
}

// The reader's time is used in whole seconds, and the part below is made up here: it grows by 10
// with each call within the same second and restarts at 0 with a new one.
void LXFrame::onTimeCodeValueUpdate(wxTimerEvent&)
{
    TimeCode* reader = LXApplication::Instance() ? LXApplication::Instance()->GetTimeCode() : nullptr;
    if (!reader)
        return;
    double speed = 1.0;
    const int second = static_cast<int>(reader->GetLastTime(speed));
    if (second == lastTimeCodeSecond_)
        timeCodeSubSecond_ += 10;
    else
    {
        timeCodeSubSecond_ = 0;
        lastTimeCodeSecond_ = second;
    }
    // If the second lasts longer than ten calls, the count holds at 90 instead of reaching 100.
    if (timeCodeSubSecond_ > 90)
        timeCodeSubSecond_ = 90;
    timeCodeValue_->SetTime(second, timeCodeSubSecond_);
}

void LXFrame::TriggerFeedback(double now)
{
    if (FeedbackManager::Exists())
        FeedbackManager::Instance()->Trigger(now);
}

void LXFrame::onStartFullScreenTimer(wxTimerEvent&)
{
    if (EngineAdapter::Instance()->GetState() == EngineAdapter::Running)
    {
        // Stopped before the switch, which can show message boxes; a further tick during one of
        // them would switch back again.
        timer5_.Stop();
        GoFullscreen();
    }
}

void LXFrame::onFullscreen(wxCommandEvent&)
{
    GoFullscreen();
}

// GoFullscreen calls this before it changes the mode, so it acts when exclusive fullscreen is
// being left: a window at the very top (y = 0) is moved down to 30.
void LXFrame::correctWindowPosition()
{
    EngineAdapter* engine = EngineAdapter::Instance();
    if (engine->IsFullscreen() && engine->IsExclusiveMode() && GetPosition().y == 0)
        Move(GetPosition().x, 30);
}

// Switches between windowed and fullscreen output, whichever is not in force. The engine must be
// running and is stopped around the change. A fullscreen start that fails falls back to the
// window, and the button, the blackout switch and the integration service are told of each step.
void LXFrame::GoFullscreen()
{
    EngineAdapter* engine = EngineAdapter::Instance();
    TQIntegrationService* integration = TQIntegrationService::Instance();
    const auto showToggle = [this](bool on)
    {
        if (fullscreenButton_)
            fullscreenButton_->SetToggleValue(on);
    };
    if (integration && integration->GetMode() == 1)
    {
        // The click may already have flipped the button, so a refused switch sets it back to the
        // true state.
        showToggle(false);
        wxMessageBox(wxS("Cannot go on Fullscreen from Morvane while the Tessaplanar is running. Please try "
                         "going Fullscreen within the Tessaplanar or close the Tessaplanar and try again."),
                     wxS("Zentil Morvane"), wxOK | wxICON_WARNING);
        return;
    }
    if (engine->GetState() != EngineAdapter::Running)
    {
        Trace::UserLog(__FILE_NAME__, __LINE__, L"%ls",
                       L"Error in fullScreen command : Engine Adapter is not running");
        showToggle(engine->IsFullscreen());
        return;
    }
    timer1_.Stop();
    timer2_.Stop();
    engine->Stop();
    correctWindowPosition();
    const bool was = engine->IsFullscreen();
    engine->SetMode(!was, nullptr);
    showToggle(!was);
    if (blackoutButton_)
        blackoutButton_->Enable(!was);
    if (integration)
        integration->OnFullScreenStateChange(!was);
    // Asks the engine again after SetMode, so it is true only if fullscreen was really taken up.
    // If the engine is back in the window further down, this is what brings up the warning.
    const bool entering = !was && engine->IsFullscreen();
    bool started = engine->Start();
    if (!started && engine->IsFullscreen())
    {
        Trace::UserLog(__FILE_NAME__, __LINE__, L"%ls",
                       L"Error in fullScreen command : Engine Adapter did not start in fullscreen mode");
        engine->SetMode(false, nullptr);
        if (integration)
            integration->OnFullScreenStateChange(false);
        showToggle(false);
        if (blackoutButton_)
            blackoutButton_->Disable();
        // The windowed output comes back: the performer keeps a running engine and its preview.
        started = engine->Start();
    }
    Trace::UserLog(__FILE_NAME__, __LINE__, L"Output %ls (engine %ls)",
                   engine->IsFullscreen() ? L"fullscreen" : L"in the window",
                   started ? L"running" : L"stopped");
    // Both timers were stopped at the start of the switch and resume whether or not the engine
    // runs.
    timer1_.StartOnce(LXHeartbeat::kPeriodMs);
    timer2_.StartOnce(LXHeartbeat::kTimeCodeStatusPeriodMs);
    if (engine->IsFullscreen())
        SetFocus();
    else if (entering)
    {
        showToggle(false);
        if (blackoutButton_)
            blackoutButton_->Disable();
        wxMessageBox(
            wxS("Fullscreen is only available if at least one display is active in the Tessaplanar."),
            wxS("Zentil Morvane"), wxOK | wxICON_WARNING);
    }
}

void LXFrame::onTimeCodeReset(wxTimerEvent&)
{
    timeCodeReset_ = true;
}

// The event carries a project path and a number n. A positive n sets an end time n seconds from
// now, counted from this event and not from the project's opening. With a path, any n but 0 also
// sets the AUPL variable to 1: 30 does both, -1 sets the variable without an end time.
void LXFrame::OnStartEvent(wxCommandEvent& event)
{
    const long n = event.GetInt();
    if (event.GetString().empty())
    {
        // Without a project an unattended run still ends after its seconds (nothing plays).
        if (n > 0)
            automaticEndTime_ = TimeService::Instance()->GetTime() + static_cast<double>(n);
        return;
    }
    // The project is not loaded here; HasPendingOpen decides when it may be, and RunPendingOpen
    // does it.
    pendingOpen_ = true;
    pendingPath_ = event.GetString().ToStdWstring();
    if (n != 0)
        if (ControlVariable* play = MasterControl::Instance()->FindVariable(MakeFourCC("AUPL")))
            play->SetFloat(1.0f);
    if (n > 0)
        automaticEndTime_ = TimeService::Instance()->GetTime() + static_cast<double>(n);
}

void LXFrame::onIdle(wxCommandEvent&)
{
    if (LXApplication* application = LXApplication::Instance())
        application->DoIdle();
}

// Records the size and the time only. While the window is being dragged each event replaces the
// last, and ApplyPendingResize works with the newest.
void LXFrame::onSize(wxSizeEvent& event)
{
    pendingResize_ = std::make_unique<wxSize>(event.GetSize());
    lastResizeTime_ = TimeService::Instance()->GetTime();
    // Until the window is initialised the toolkit's own handling lays it out; afterwards
    // ApplyPendingResize does.
    if (!initialised_)
        event.Skip();
}

// Closes the window in two parts. The first can still refuse, because of fullscreen or the answer
// about unsaved changes, and must then take closing_ back. The second detaches observers, stops
// the timers and the engine, and saves the layout; from there on there is no way back.
void LXFrame::onClose(wxCloseEvent& event)
{
    // Set before any message box, so that delayed work running in its event loop sees that the
    // window is closing.
    closing_ = true;
    LXApplication* application = LXApplication::Instance();
    if (application && application->GetMode() == ApplicationMode_Mixer &&
        Preferences::Instance()->SaveMixerState())
        application->SaveMixerState();
    if (application)
        application->SetRestartNeeded(restartNeeded_);
    EngineAdapter* engine = EngineAdapter::Instance();
    if (engine->IsFullscreen() && !sessionEnding_)
    {
        Raise();
        wxMessageBox(
            wxS("Cannot exit application while fullscreen is activated. Please leave fullscreen first."),
            wxS("Zentil Morvane"), wxOK | wxICON_INFORMATION);
        closing_ = false;
        if (event.CanVeto())
            event.Veto();
        return;
    }
    // Quit closes with force, and still asks: only an ending session cannot wait for an answer.
    if (!sessionEnding_ && !saveIfModified())
    {
        // The program keeps running with its control processing.
        closing_ = false;
        // A refused close must leave the heartbeat going; a timer that is still running keeps its
        // current delay.
        if (!timer1_.IsRunning())
            timer1_.StartOnce(LXHeartbeat::kPeriodMs);
        if (event.CanVeto())
            event.Veto();
        return;
    }
    // The observers are removed while the nodes are still at hand; a later notification would
    // reach a destroyed window.
    if (blackoutNode_)
        blackoutNode_->RemoveObserver(*this);
    blackoutNode_ = nullptr;
    if (EventRecorderControl* recorder = EventRecorderControl::Instance())
        UnregisterCallback(recorder->GetGUINotifier());
    if (eventRecorderDialog_)
        eventRecorderDialog_->Hide();
    disconnectToIntegrationService();
    timer1_.Stop();
    timer2_.Stop();
    QuartzComposerEffectLoader::Instance()->StopProbing();
    Trace::UserLog(__FILE_NAME__, __LINE__, L"%ls", L"Closing the application");
    // An exception while the engine stops is reported and goes no further, so the rest of the
    // closing still happens.
    try
    {
        engine->Stop();
        if (engineObserved_)
            engine->RemoveObserver(*this);
        engineObserved_ = false;
    }
    catch (const std::exception& e)
    {
        reportException(&e);
    }
    catch (...)
    {
        reportException(nullptr);
    }
    // The layers go after the engine has been told to stop, as it draws from them.
    T_Singleton<LayerList>::Shutdown();
    if (inputVolumeNode_)
        inputVolumeNode_->RemoveObserver(*this);
    if (outputVolumeNode_)
        outputVolumeNode_->RemoveObserver(*this);
    inputVolumeNode_ = outputVolumeNode_ = nullptr;
    // Saved while the panes and the directory control still exist, that is, before Destroy.
    LayoutManager::Instance()->SavePerspective();
    if (auto* files = dynamic_cast<wxGenericDirCtrl*>(FindWindow(XRCID("ID_DIRCTRL"))))
        SetupData::Instance()->SaveString(L"LASTPATH", files->GetPath().ToStdWstring());
    T_Singleton<LXSplashScreen>::Shutdown();
    // The toolkit deletes a top-level window later, once its pending events are dealt with, so
    // this handler can still return normally.
    Destroy();
}

void LXFrame::TriggerLayout()
{
    LayoutManager::Instance()->Trigger();
}

void LXFrame::TriggerActionRecorder(double now)
{
    // Plays the current recording, if one plays; the result is not needed here.
    ActionRecorderService::Instance()->Trigger(now);
}
