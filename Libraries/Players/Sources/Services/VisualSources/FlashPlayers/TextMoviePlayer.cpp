/*
 * Plays a text movie by drawing its text itself from a table of named variables. Setters write
 * strings into values_; each grab updates the variables, turns them into a TextMovieLook and
 * redraws only if that look differs from the one last drawn. The result goes to the shared
 * picture_, or to a snapshot's own Frame. variablesMutex_ guards the values and frameMutex_ the
 * picture, and they are taken one after the other, not nested. onInit sets the size and defaults
 * before anything is drawn, and onStart creates the shared picture that grabs need.
 */
#include "Services/VisualSources/FlashPlayers/TextMoviePlayer.h"

#include <algorithm>
#include <cmath>
#include <cwchar>
#include <set>
#include <vector>

#include "Framework/TimeService.h"
#include "Framework/ZelBitmap.h"
#include "Services/VisualSources/VisualSizer.h"
#include "Services/VisualSources/VisualSourceFrame.h"
#include "Services/VisualSources/VisualSourceService.h"

// bitmap is given the address of the storage in pixels, so resizing that vector elsewhere than in
// draw() would leave it pointing at old memory. look is what the pixels show and counts only while
// drawn is true.
struct TextMoviePlayer::Picture
{
    std::vector<unsigned char> pixels;
    int rowBytes = 0;
    ZelBitmap bitmap;
    TextMovieLook look;
    bool drawn = false;
};

// A frame asked for by a snapshot: a picture of its own.
struct TextMoviePlayer::Frame : VisualSourceFrame
{
    // bitmap_ points into this object's own picture, which is destroyed before the base destructor
    // runs, so the pointer is cleared first.
    ~Frame() override { bitmap_ = nullptr; }
    Picture picture;
};

namespace
{
// The variables a text movie has, besides the standard ones of every movie it takes: the
// statement, the subtitle settings and its colour.
const std::set<std::wstring>& movieVariables()
{
    // Built once on first use and only read afterwards. A name missing here is refused by
    // SetVariableValue.
    static const std::set<std::wstring> names = {L"statement",
                                                 L"text_size",
                                                 L"text_font",
                                                 L"text_italic",
                                                 L"text_box_width",
                                                 L"text_box_height",
                                                 L"text_box_position_x",
                                                 L"text_box_position_y",
                                                 L"zoom_start",
                                                 L"zoom_end",
                                                 L"zoom_time",
                                                 L"background_luminance",
                                                 L"buffer_width",
                                                 L"buffer_height",
                                                 L"text_colour",
                                                 L"duration",
                                                 L"position",
                                                 L"moviespeed",
                                                 L"tempo",
                                                 L"beattime",
                                                 L"beatcount"};
    return names;
}

// Writes at most six significant digits: 1920 stays "1920", while 1234567 becomes "1.23457e+06".
// numberVariable can read both forms.
std::wstring number(double value)
{
    wchar_t text[64];
    std::swprintf(text, 64, L"%g", value);
    return text;
}

} // namespace

TextMoviePlayer::TextMoviePlayer(const wchar_t* path) : FlashMoviePlayer(path) {}

TextMoviePlayer::~TextMoviePlayer()
{
    delete picture_;
}

bool TextMoviePlayer::onInit()
{
    // The size used when there is no service or sizer; a sizer receives these numbers and may
    // change them.
    width_ = 1920;
    height_ = 1080;
    VisualSourceService* service = VisualSourceService::Instance();
    if (VisualSizer* sizer =
            service ? (snapshotMode ? service->GetSnapshotSizer() : service->GetSizer(VST_Flash)) : nullptr)
        sizer->Size(width_, height_);
    // The floor keeps the picture from being empty and the limits derived from its size in
    // CurrentLook above zero.
    width_ = std::max(16, width_);
    height_ = std::max(16, height_);
    {
        std::lock_guard<std::mutex> lock(variablesMutex_);
        // The movie's own defaults: a centred box, our sans font, white, no zoom.
        values_.clear();
        // Shown until the cell's text is pushed (snapshots of the movie); a subtitle movie says
        // "Subtitle" itself.
        values_[L"statement"] = L"Text";
        values_[L"text_font"] = L"DejaVu Sans";
        // At 1920x1080 the box is centred on 960, 540 and measures 1440 by 432.
        values_[L"text_box_position_x"] = number(width_ / 2);
        values_[L"text_box_position_y"] = number(height_ / 2);
        values_[L"text_box_width"] = number(3 * width_ / 4);
        values_[L"text_box_height"] = number(2 * height_ / 5);
        values_[L"zoom_start"] = values_[L"zoom_end"] = L"100";
        values_[L"text_colour"] = L"#FFFFFF";
        values_[L"duration"] = number(kDeclaredDuration);
    }
    wchar_t frames[64];
    std::swprintf(frames, 64, L"Text %dx%d", width_, height_);
    SetInfo(frames);
    SetDuration(kDeclaredDuration);
    const bool result = OnInit();
    // Read after OnInit() has run, so it reflects the subtitle settings as they stand then.
    // CurrentLook asks the settings again for each look.
    lumaAlpha_ = GetSubtitleSettings().isSubtitleMovie != 0;
    return result;
}

bool TextMoviePlayer::onStart()
{
    if (!MoviePlayer::onStart())
        return false;
    std::lock_guard<std::mutex> lock(frameMutex_);
    // A further start while the movie is running keeps the existing picture; clearing drawn makes
    // the next grab redraw it even if the look is unchanged.
    if (!picture_)
        picture_ = new Picture();
    picture_->drawn = false;
    return true;
}

void TextMoviePlayer::onStop()
{
    MoviePlayer::onStop();
    // The picture is shared by all starts, so it is freed only when the last one has been stopped.
    if (GetStartCount() > 0)
        return;
    std::lock_guard<std::mutex> lock(frameMutex_);
    // Cleared before the picture is deleted because it may point at the bitmap inside it; the lock
    // keeps a grab from drawing meanwhile.
    bitmap_ = nullptr;
    delete picture_;
    picture_ = nullptr;
    fresh_ = false;
}

double TextMoviePlayer::GetFrameDuration()
{
    VisualSourceService* service = VisualSourceService::Instance();
    const double rate = service ? service->GetMonitorFrameRate() : 0.0;
    // Seconds per frame: a rate of 50 gives 0.02, and an unknown rate counts as 60.
    return 1.0 / (rate > 0.0 ? rate : 60.0);
}

GPU::Texture2D* TextMoviePlayer::GetTexture(GPU::Renderer& renderer)
{
    // Called under the source's lock: the picture is uploaded once per drawing.
    GPU::Texture2D* texture = FlashMoviePlayer::GetTexture(renderer);
    // Ends the "new picture" state that grabFrame reports, so it comes after the base call has had
    // the picture.
    fresh_ = false;
    return texture;
}

bool TextMoviePlayer::HasVariable(const wchar_t* name)
{
    // The match is exact and case-sensitive, and a null name is refused.
    return name && movieVariables().count(name) != 0;
}

bool TextMoviePlayer::GetVariableValue(const wchar_t* name, std::wstring& value)
{
    std::lock_guard<std::mutex> lock(variablesMutex_);
    auto it = name ? values_.find(name) : values_.end();
    // A variable that is known but empty reads as missing, so HasVariable can be true where this
    // returns false.
    if (it == values_.end() || it->second.empty())
    {
        value.clear();
        return false;
    }
    value = it->second;
    return true;
}

bool TextMoviePlayer::SetVariableValue(const wchar_t* name, const wchar_t* value)
{
    // Checked first because values_[name] below would create an entry for an unknown name.
    if (!HasVariable(name))
        return false;
    std::lock_guard<std::mutex> lock(variablesMutex_);
    std::wstring& held = values_[name];
    const std::wstring given = value ? value : L"";
    // Restarts the zoom clock only when the text really changes; pushing the same statement again
    // leaves a running zoom alone.
    if (held != given && std::wcscmp(name, L"statement") == 0)
        statementTime_ = TimeService::Instance()->GetTime();
    held = given;
    return true;
}

// Call it with variablesMutex_ held; it does not lock, as the mutex is not recursive and
// CurrentLook already has it. A leading number is enough, so "12px" gives 12, while "abc", an
// empty text or an infinite value gives the fallback.
double TextMoviePlayer::numberVariable(const wchar_t* name, double fallback)
{
    auto it = values_.find(name);
    if (it == values_.end())
        return fallback;
    wchar_t* end = nullptr;
    const double value = std::wcstod(it->second.c_str(), &end);
    return end != it->second.c_str() && std::isfinite(value) ? value : fallback;
}

TextMovieLook TextMoviePlayer::CurrentLook(double now)
{
    std::lock_guard<std::mutex> lock(variablesMutex_);
    TextMovieLook look;
    look.text = values_[L"statement"];
    look.font = values_[L"text_font"];
    look.italic = numberVariable(L"text_italic", 0) != 0;
    look.boxX = static_cast<int>(numberVariable(L"text_box_position_x", width_ / 2));
    look.boxY = static_cast<int>(numberVariable(L"text_box_position_y", height_ / 2));
    // Limits the box to between 1 pixel and four picture widths, so at width 1920 a value of 10000
    // becomes 7680.
    look.boxWidth = std::clamp(static_cast<int>(numberVariable(L"text_box_width", width_)), 1, 4 * width_);
    look.boxHeight =
        std::clamp(static_cast<int>(numberVariable(L"text_box_height", height_)), 1, 4 * height_);
    look.backgroundLuminance =
        std::clamp(static_cast<int>(numberVariable(L"background_luminance", 0)), 0, 255);
    look.textSize = std::clamp(static_cast<int>(numberVariable(L"text_size", 0)), 0, 4 * height_);
    // Subtitles keep a reading size; a text movie fills its box.
    look.maxAutoSize = lumaAlpha_ || GetSubtitleSettings().isSubtitleMovie ? height_ / 14 : 0;
    // Only the form of "#" and six digits is taken: "#FF8000" gives 0xFF8000. Any other length or
    // start keeps the look's default colour.
    const std::wstring colour = values_[L"text_colour"];
    if (colour.size() == 7 && colour[0] == L'#')
        look.colour = static_cast<uint32_t>(std::wcstoul(colour.c_str() + 1, nullptr, 16));
    const double zoomStart = numberVariable(L"zoom_start", 100);
    const double zoomEnd = numberVariable(L"zoom_end", 100);
    const double zoomTime = numberVariable(L"zoom_time", 0);
    // In milliseconds, the unit of zoom_time. From 100 to 120 over 2000, half a second after a new
    // statement gives 100 + 20 * 500 / 2000 = 105. The clamp holds the end value afterwards, and a
    // zoom time of 0 goes straight to it.
    const double elapsed = (now - statementTime_) * 1000.0;
    look.zoom =
        zoomTime > 0 ? zoomStart + (zoomEnd - zoomStart) * std::clamp(elapsed / zoomTime, 0.0, 1.0) : zoomEnd;
    look.lumaAlpha = GetSubtitleSettings().isSubtitleMovie != 0;
    return look;
}

bool TextMoviePlayer::draw(Picture& picture, const TextMovieLook& look)
{
    // A still text costs one comparison per grab. A running zoom changes the look and so is drawn
    // anew.
    if (picture.drawn && picture.look == look)
        return false;
    const int rowBytes = TextMovieRowBytes(width_);
    // The bitmap must be given the address again after assign, which may move the pixels.
    if (picture.rowBytes != rowBytes || picture.pixels.size() != static_cast<size_t>(rowBytes) * height_)
    {
        picture.rowBytes = rowBytes;
        picture.pixels.assign(static_cast<size_t>(rowBytes) * height_, 0);
        picture.bitmap.SetContent(width_, height_, picture.pixels.data(), ZBT_ARGB, rowBytes, false);
    }
    // If drawing fails, drawn stays false and the next grab tries again, even with the same look.
    // The return value says that a drawing was attempted, not that it succeeded.
    picture.drawn = DrawTextMovie(look, picture.pixels.data(), width_, height_, rowBytes);
    picture.look = look;
    return true;
}

void TextMoviePlayer::grabFrame(VisualSourceFrame* frame, double time)
{
    // Comes before CurrentLook so that the look sees the updated values, and before any lock,
    // since SetVariableValue takes variablesMutex_ itself.
    variables.Update(time);
    framePosition_ = time;
    // Uses the service clock and not the movie time, because statementTime_ was taken from that
    // same clock.
    const TextMovieLook look = CurrentLook(TimeService::Instance()->GetTime());
    std::lock_guard<std::mutex> lock(frameMutex_);
    if (frame)
    {
        // The cast is valid only for frames made by AllocateFrame. This path leaves picture_ and
        // fresh_ untouched, so a snapshot does not disturb the running display.
        Picture& picture = static_cast<Frame*>(frame)->picture;
        draw(picture, look);
        frame->bitmap_ = &picture.bitmap;
        frame->position_ = time;
        setUpdated(true);
        return;
    }
    // Without a start, or after the last stop, there is no shared picture to draw into.
    if (!picture_)
        return;
    if (draw(*picture_, look))
    {
        bitmap_ = &picture_->bitmap;
        fresh_ = true;
    }
    // Stays true over several grabs until GetTexture has fetched the picture, so a change is not
    // lost when a later grab finds nothing new to draw.
    setUpdated(fresh_.load());
}

VisualSourceFrame* TextMoviePlayer::AllocateFrame()
{
    // The caller gives it back through ReleaseFrame; its pixels are allocated by the first grab
    // into it.
    return new Frame();
}

void TextMoviePlayer::ReleaseFrame(VisualSourceFrame* frame)
{
    if (!frame)
        return;
    // Must come before the delete, while the pointer still names a live frame.
    ForgetFrame(frame);
    delete static_cast<Frame*>(frame);
}
