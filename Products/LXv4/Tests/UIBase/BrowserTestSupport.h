#pragma once

// What the browser tests share: a previewer that records what it is asked, a fixture that
// installs one, effects and transitions that draw nothing, the main window's resources, the
// toolkit's event loop run for a while, and what the screen shows at a point.

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <wx/colour.h>
#include <wx/evtloop.h>
#include <wx/image.h>
#include <wx/utils.h>
#include <wx/xrc/xmlres.h>

#include "Effects/Effect.h"
#include "Effects/EffectLibrary.h"
#include "Framework/FourCC.h"
#include "Framework/ObservableBase.h"
#include "Framework/Path.h"
#include "KitGuiTest.h"
#include "Model/ControlVariable.h"
#include "Model/PreviewerControl.h"
#include "Services/KeyboardService.h"
#include "Transitions/Transition.h"
#include "Transitions/TransitionLibrary.h"

class RecordingPreviewer : public PreviewerControl
{
public:
    struct Request
    {
        std::wstring what; // "file", "effect", "transition", "stop", "start", "pause", "position"
        std::wstring text;
        int origin = 0;
    };

    RecordingPreviewer()
        : play_(L"SPPL", MakeFourCC("SPPL"), PropertyGroup_Visual, 0.0f, L"Play"),
          stop_(L"SPST", MakeFourCC("SPST"), PropertyGroup_Visual, 0.0f, L"Stop")
    {
    }

    bool IsEnabled() override { return enabled; }
    VisualSource* GetSource() override { return source; }
    SourcePreviewType GetPreviewType() override { return type; }
    SourcePreviewState GetPlayState() override { return state; }
    bool IsAutoPreviewEnabled() override { return autoPreview; }
    void EnableAutoPreview(bool on) override { autoPreview = on; }
    bool IsAudioEnabled() override { return audio; }
    void EnableAudio(bool on) override { audio = on; }
    std::wstring GetTitle() override { return title; }
    double GetCurrentTime() override { return time; }
    ControlVariable* FindVariable(int id) override
    {
        if (id == play_.GetID())
            return &play_;
        if (id == stop_.GetID())
            return &stop_;
        return nullptr;
    }
    void SetPositionSourcePreview(float position) override
    {
        requests.push_back({L"position", std::to_wstring(position), 0});
    }
    void StartSourcePreview() override
    {
        requests.push_back({L"start", L"", 0});
        state = SPS_Playing;
    }
    void PauseSourcePreview() override
    {
        requests.push_back({L"pause", L"", 0});
        state = SPS_Paused;
    }
    void StopSourcePreview() override { requests.push_back({L"stop", L"", 0}); }
    void SetFocusToVisualPreview(bool focused) override { focus = focused; }
    void SetSourcePreview_FromFile(const Path& path, ESourcePreviewOrigin_FileType origin) override
    {
        requests.push_back({L"file", path.GetPath(), origin});
    }
    void SetSourcePreview_FromEffect(Effect& effect) override
    {
        requests.push_back({L"effect", effect.GetName(), 0});
    }
    void SetSourcePreview_FromTransition(Transition& transition) override
    {
        requests.push_back({L"transition", transition.GetName(), 0});
    }
    Observable& GetUINotifier() override { return notifier_; }

    // Tells the observers as the previewer's tick would.
    void Notify(int type)
    {
        PreviewerNotification data(type);
        notifier_.SetChanged();
        notifier_.NotifyObservers(&data);
    }
    // The requests of one kind, in order.
    std::vector<Request> Of(const std::wstring& what) const
    {
        std::vector<Request> found;
        for (const Request& r : requests)
            if (r.what == what)
                found.push_back(r);
        return found;
    }

    bool enabled = true;
    VisualSource* source = nullptr;
    SourcePreviewType type = SPT_None;
    SourcePreviewState state = SPS_Stopped;
    bool autoPreview = false;
    bool audio = false;
    std::wstring title;
    double time = 0.0;
    bool focus = false;
    std::vector<Request> requests;

private:
    ControlVariable play_;
    ControlVariable stop_;
    class Notifier : public ObservableBase<ObserverSmallVector>
    {
    } notifier_;
};

// A kit test with a recording previewer installed. The browsers' key eaters start the keyboard
// source, which goes with the test.
class BrowserGuiTest : public KitGuiTest
{
protected:
    void SetUp() override
    {
        KitGuiTest::SetUp();
        if (IsSkipped())
            return;
        previewer_ = new RecordingPreviewer();
        PreviewerControl::Install(previewer_);
    }
    void TearDown() override
    {
        DestroyFrame();
        PreviewerControl::Uninstall();
        T_Singleton<KeyboardService>::Reset();
        KitGuiTest::TearDown();
    }

    RecordingPreviewer* previewer_ = nullptr;
};

// An effect or transition that draws nothing.
template <class Base> class QuietEffect : public Base
{
public:
    explicit QuietEffect(const wchar_t* name, int level = -1) : Base(name)
    {
        this->requiredGPULevel_ = level;
    }
    bool Init(GPU::Renderer&) override { return true; }
    void Close() override {}
    Processor* CreateProcessor() override { return nullptr; }
    int GetParameterCount() const override { return 0; }
    const wchar_t* GetParameterName(int) const override { return nullptr; }
    float GetPameterDefault(int) const override { return 0.5f; }
};
using QuietFx = QuietEffect<Effect>;
using QuietTransition = QuietEffect<Transition>;

// The main window's resource file, read once per test program, for the panels it describes.
inline bool LoadWindowResources()
{
    static const bool loaded = []
    {
        wxXmlResource::Get()->InitAllHandlers();
        return wxXmlResource::Get()->Load(MRV_SOURCE_DIR "/Products/LXv4/Sources/UI/Resources/lx4.xrc");
    }();
    return loaded;
}

// Runs the toolkit's event loop for a while, so that input and exposures from the X server reach
// the windows.
inline void DeliverInput(int ms)
{
    wxEventLoop loop;
    wxEventLoopActivator active(&loop);
    for (int waited = 0; waited < ms; waited += 10)
    {
        wxMilliSleep(10);
        while (loop.Pending())
            loop.Dispatch();
    }
}

// The colour the X server shows at a screen point, from a screenshot ImageMagick takes into
// `file`; an invalid colour when the shot fails.
inline wxColour ScreenPixel(const std::string& file, const wxPoint& at)
{
    const std::string command = "import -window root '" + file + "'";
    wxImage shot;
    if (std::system(command.c_str()) != 0 || !shot.LoadFile(file, wxBITMAP_TYPE_PNG) || at.x < 0 ||
        at.y < 0 || at.x >= shot.GetWidth() || at.y >= shot.GetHeight())
        return wxColour();
    return wxColour(shot.GetRed(at.x, at.y), shot.GetGreen(at.x, at.y), shot.GetBlue(at.x, at.y));
}
