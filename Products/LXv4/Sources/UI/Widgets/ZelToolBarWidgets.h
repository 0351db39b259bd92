#pragma once

#include <memory>
#include <string>

#include <wx/bitmap.h>
#include <wx/panel.h>

class Channel;

// The least of the skinned widget kit that the main window's toolbar needs: a panel with two
// background colours, a static picture and an audio level bar. GUI thread.

// A panel filled with a vertical gradient of its two colours.
class ZelPanel : public wxPanel
{
public:
    ZelPanel();
    void SetColors(const wxColour& top, const wxColour& bottom);

private:
    void onPaint(wxPaintEvent&);
    wxColour top_;
    wxColour bottom_;

    wxDECLARE_DYNAMIC_CLASS(ZelPanel);
};

class ZelToolBarPanel : public ZelPanel
{
    wxDECLARE_DYNAMIC_CLASS(ZelToolBarPanel);
};

class RUDStaticBitmap : public wxPanel
{
public:
    RUDStaticBitmap();
    void SetBitmap(std::shared_ptr<const wxBitmap> bitmap);
    const wxBitmap* GetBitmap() const { return bitmap_.get(); }

private:
    void onPaint(wxPaintEvent&);
    std::shared_ptr<const wxBitmap> bitmap_;

    wxDECLARE_DYNAMIC_CLASS(RUDStaticBitmap);
};

// A level bar of the channel "audio:0:volume" (input mark set) or "audio:0:out_volume".
class ZelAudioMonitor : public wxPanel
{
public:
    ZelAudioMonitor();
    void SetInput(bool input) { input_ = input; }
    bool IsInput() const { return input_; }
    void SetRegion(int region) { region_ = region; }
    int GetRegion() const { return region_; }
    // Reads the level channel and repaints, at most every 0.05 s.
    void Trigger(double now);
    float GetLevel() const { return level_; }

private:
    void onPaint(wxPaintEvent&);
    bool input_ = true;
    int region_ = 0;
    float level_ = 0.0f;
    double lastPaint_ = -1.0;

    wxDECLARE_DYNAMIC_CLASS(ZelAudioMonitor);
};
