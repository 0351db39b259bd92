#pragma once

#include <atomic>
#include <mutex>
#include <vector>

#include <wx/image.h>

#include "UI/Displayers/DisplayerService.h"

class wxPaintEvent;

// The displayer service over toolkit windows: the latest master frame is copied under a mutex and
// painted, scaled to fit with its aspect kept, by the master window's paint handler. Without a
// frame (no engine output yet) the window shows the theme's preview background.
class DisplayerServiceWX : public DisplayerService
{
public:
    DisplayerServiceWX();
    ~DisplayerServiceWX() override;

    void SetMasterDisplayer(wxWindow* window) override;
    void AddPreviewDisplayer(wxWindow* window) override;
    void NotifyResize() override;
    void ActivateMaster(bool on) override { masterActive_ = on; }
    void ActivatePreviews(bool on) override { previewsActive_ = on; }
    void ActivateVisualPreview(bool on) override { visualActive_ = on; }
    int GetPreviewDisplayerCount() const override { return static_cast<int>(previews_.size()); }
    const std::vector<wxWindow*>& GetPreviewDisplayers() const { return previews_; }
    wxWindow* GetMasterDisplayer() const { return master_; }

    void PresentMaster(const std::uint8_t* rgba, int width, int height, int stride) override;
    long GetPresentedCount() const override { return presented_.load(); }
    double GetFirstPresentTime() const override { return firstPresent_.load(); }

private:
    void onMasterPaint(wxPaintEvent& event);
    void onMasterDestroy(wxWindowDestroyEvent& event);

    wxWindow* master_ = nullptr;            // GUI thread
    std::vector<wxWindow*> previews_;       // GUI thread
    std::atomic<bool> masterActive_{true};  // written on the GUI thread, read by PresentMaster
    std::atomic<bool> previewsActive_{true};
    std::atomic<bool> visualActive_{true};
    std::mutex frameMutex_;                 // guards frame_ and repaintQueued_
    wxImage frame_;
    bool repaintQueued_ = false;
    std::atomic<long> presented_{0};
    std::atomic<double> firstPresent_{-1.0};
};
