/*
 * Runs the splash window's life. LXSplashScreen keeps the picture's path and a raw pointer to the
 * window; Close destroys the window and clears the pointer, and Show builds it anew from the path.
 * The window paints its picture and one text line itself, and Printf replaces that line.
 * LoadingSplash ties one showing to a scope through the singleton.
 */
#include "UI/LXSplashScreen.h"

#include <cstdarg>
#include <cwchar>

#include <wx/dcbuffer.h>
#include <wx/thread.h>

#include "Framework/BitmapResourceService.h"
#include "Framework/Path.h"
#include "UI/ThemeManager.h"

ZelSplashScreenWidget::ZelSplashScreenWidget()
    : wxFrame(nullptr, wxID_ANY, wxS("Zentil Morvane"), wxDefaultPosition, wxSize(400, 300),
              wxBORDER_NONE | wxSTAY_ON_TOP | wxFRAME_NO_TASKBAR)
{
    // wxAutoBufferedPaintDC in onPaint requires this background style, which also leaves all
    // erasing to onPaint.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    Bind(wxEVT_PAINT, &ZelSplashScreenWidget::onPaint, this);
}

bool ZelSplashScreenWidget::Init(const Path& picture)
{
    picture_ = BitmapResourceService::Instance()->GetBitmap(picture);
    CentreOnScreen(wxBOTH);
    wxFrame::Show();
    if (ThemeManager::Instance()->controlFont.IsOk())
        SetFont(ThemeManager::Instance()->controlFont);
    return true;
}

void ZelSplashScreenWidget::Printf(const wchar_t* format, ...)
{
    wchar_t buffer[kMaxText + 1];
    va_list arguments;
    va_start(arguments, format);
    const int n = std::vswprintf(buffer, kMaxText + 1, format, arguments);
    va_end(arguments);
    // vswprintf fails on output that does not fit: keep what fits.
    buffer[kMaxText] = L'\0';
    if (n < 0 && buffer[0] == L'\0')
        return;
    text_ = buffer;
    Refresh(false);
    if (wxThread::IsMain())
        Update();
}

void ZelSplashScreenWidget::onPaint(wxPaintEvent&)
{
    wxAutoBufferedPaintDC dc(this);
    dc.SetBackground(*wxBLACK_BRUSH);
    dc.Clear();
    if (picture_ && picture_->IsOk())
        dc.DrawBitmap(*picture_, 0, 0);
    dc.SetFont(GetFont());
    dc.SetTextForeground(*wxBLACK);
    dc.DrawText(wxString(text_), 15, 255);
}

LXSplashScreen::~LXSplashScreen()
{
    Close();
}

bool LXSplashScreen::Init(const Path& picture)
{
    // The path outlives the window, so that Show can rebuild it after Close.
    picture_ = std::make_unique<Path>(picture);
    if (!widget)
        widget = new ZelSplashScreenWidget();
    return widget->Init(picture);
}

void LXSplashScreen::Show()
{
    if (!widget && picture_)
    {
        widget = new ZelSplashScreenWidget();
        widget->Init(*picture_);
        // The widget's Init has already centred and shown the window.
        return;
    }
    if (!widget)
        return;
    widget->CentreOnScreen(wxBOTH);
    widget->wxFrame::Show();
}

void LXSplashScreen::Hide()
{
    if (widget)
        widget->wxFrame::Hide();
}

bool LXSplashScreen::IsShown() const
{
    return widget && widget->IsShown();
}

void LXSplashScreen::ShowOnTop(bool onTop)
{
    if (!widget)
        return;
    // Sets or clears just the stay-on-top bit; the other style bits are passed back unchanged.
    long style = widget->GetWindowStyleFlag();
    widget->SetWindowStyleFlag(onTop ? (style | wxSTAY_ON_TOP) : (style & ~static_cast<long>(wxSTAY_ON_TOP)));
}

void LXSplashScreen::Close()
{
    if (!widget)
        return;
    widget->Destroy();
    // With the pointer cleared, a second Close does nothing and the next Show makes a new window.
    widget = nullptr;
}

LoadingSplash::LoadingSplash(const std::wstring& fileName)
{
    LXSplashScreen* splash = LXSplashScreen::Instance();
    splash->Show();
    // Show leaves the pointer null when no picture path has been kept yet.
    if (splash->widget)
        splash->widget->Printf(L"Loading file %ls", fileName.c_str());
}

void LoadingSplash::Close()
{
    if (LXSplashScreen::Exists())
        LXSplashScreen::Instance()->Close();
}
