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

// The splash of the start-up and of every project load. Its window exists only while one of them
// runs: a hidden window of its own would still be there for the toolkit to show again (a message
// box without a parent of its own takes the first top-level window for its parent and brings it up
// with it), so the end of each closes it and the next load makes it anew.
class LXSplashScreen : public T_Singleton<LXSplashScreen>
{
public:
    ~LXSplashScreen() override;

    bool Init(const Path& picture);
    void SetParent(wxWindow&) {}
    // Shows the window, making it again with the picture of Init when it was closed.
    void Show();
    void Hide();
    bool IsShown() const;
    void ShowOnTop(bool onTop);
    // Destroys the window.
    void Close();

    ZelSplashScreenWidget* widget = nullptr;

private:
    std::unique_ptr<Path> picture_;
};

// The splash of one project load: shown with "Loading file <name>" from its making, and closed at
// every end of the load (a return, an exception) or before, by Close.
class LoadingSplash
{
public:
    explicit LoadingSplash(const std::wstring& fileName);
    ~LoadingSplash() { Close(); }
    LoadingSplash(const LoadingSplash&) = delete;
    LoadingSplash& operator=(const LoadingSplash&) = delete;
    void Close();
};
