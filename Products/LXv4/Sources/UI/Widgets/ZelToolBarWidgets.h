#pragma once

#include <memory>
#include <string>

#include <wx/bitmap.h>
#include <wx/panel.h>

class Channel;

// The least of the skinned widget kit that the main window's toolbar needs: a panel with two
// background colours, a static picture, a horizontal slider and an audio level bar. GUI thread.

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

// A value in [0, 1] dragged along a track; the lit part of the track shows the value. Changes by
// the user go to the bound channel (the node of its mapping target), marked changed.
class ZelHSlider : public wxPanel
{
public:
    ZelHSlider();
    // Nine piece names of "bitmap:skin/": lit centre, left, right, knob, (unused), unlit centre,
    // left, right, knob. The fifth may be null.
    bool Init(const wchar_t* const pieces[9], int region);
    void SetValue(float value, bool markChanged);
    float GetValue() const { return value_; }
    void SetMappingChannel(Channel* channel) { channel_ = channel; }
    int GetRegion() const { return region_; }

private:
    void onPaint(wxPaintEvent&);
    void onMouse(wxMouseEvent&);
    wxBitmap pieces_[9];
    float value_ = 0.0f;
    int region_ = 0;
    Channel* channel_ = nullptr;

    wxDECLARE_DYNAMIC_CLASS(ZelHSlider);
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
