#pragma once

#include <memory>
#include <string>

#include <wx/frame.h>

#include "Framework/T_Singleton.h"

class Path;
class wxBitmap;

// The borderless picture window with one progress line that stays on top while Morvane starts and
// while a project loads. GUI thread.
class ZelSplashScreenWidget : public wxFrame
{
public:
    static constexpr std::size_t kMaxText = 1023;

    ZelSplashScreenWidget();
    bool Init(const Path& picture);
    // Formats into at most kMaxText characters and repaints at once on the GUI thread, so the line
    // shows while the caller keeps that thread busy.
    void Printf(const wchar_t* format, ...);
    const std::wstring& GetText() const { return text_; }

private:
    void onPaint(wxPaintEvent&);
    std::shared_ptr<wxBitmap> picture_;
    std::wstring text_ = L"log";
};

class LXSplashScreen : public T_Singleton<LXSplashScreen>
{
public:
    bool Init(const Path& picture);
    void SetParent(wxWindow&) {}
    void Show();
    void Hide();
    void ShowOnTop(bool onTop);
    void Close();

    ZelSplashScreenWidget* widget = nullptr;
};
