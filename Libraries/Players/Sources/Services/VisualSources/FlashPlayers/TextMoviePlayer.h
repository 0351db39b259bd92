#pragma once

#include <atomic>
#include <map>
#include <mutex>
#include <string>

#include "Services/VisualSources/FlashPlayers/FlashMoviePlayer.h"
#include "Services/VisualSources/FlashPlayers/TextMovieRenderer.h"

class ZelBitmap;

// A text or subtitle movie drawn by our own text renderer: a movie whose program is this class. It
// answers the movie variables a text movie has ("statement", the subtitle settings "text_font",
// "text_box_width" ..., "text_colour" ("#RRGGBB"), the standard variables and a declared
// "duration"; it offers no cell parameters) and draws its statement with that look on every trigger.
// A subtitle movie (its name follows the subtitle rule) is keyed by brightness.
//
// It is no seekable movie: the engine triggers it every frame and reads its picture (GetBitmap),
// so a new text shows while the cell is paused.
//
// Threads: Init and Close on the caller's thread; start, stop and drawing on the source's worker;
// SetText and SetParameter on the engine thread (or the previewer's). variablesMutex_ guards the
// variable values; frameMutex_ (the source's Lock) guards the picture while it is drawn and read.
class TextMoviePlayer : public FlashMoviePlayer
{
public:
    explicit TextMoviePlayer(const wchar_t* path);
    ~TextMoviePlayer() override;

    int GetWidth() override { return width_; }
    int GetHeight() override { return height_; }
    bool HasAlphaChannel() override { return lumaAlpha_; }
    ZelBitmap* GetBitmap() override { return bitmap_; }
    GPU::Texture2D* GetTexture(GPU::Renderer& renderer) override;
    VisualSourceType GetType() override { return VST_Flash; }
    bool IsThreadSafe() override { return true; }
    bool IsSeekable() const override { return false; }
    const wchar_t* GetPlayerName() override { return L"Text Movie Player"; }
    double GetFrameDuration() override;
    double GetFramePosition() override { return framePosition_; }
    VisualSourceFrame* AllocateFrame() override;
    void ReleaseFrame(VisualSourceFrame* frame) override;

    bool HasVariable(const wchar_t* name) override;
    bool GetVariableValue(const wchar_t* name, std::wstring& value) override;
    bool SetVariableValue(const wchar_t* name, const wchar_t* value) override;
    bool SetFlashVars(const wchar_t*) override { return false; }

    // The look the movie's variables give at a time (seconds of the time service), for the drawing
    // and for tests.
    TextMovieLook CurrentLook(double now);

    // The movie's own duration, declared through "duration".
    static constexpr double kDeclaredDuration = 60.0;

protected:
    bool onInit() override;
    void onClose() override {}
    bool onStart() override;
    void onStop() override;
    void onLock() override { frameMutex_.lock(); }
    void onUnlock() override { frameMutex_.unlock(); }
    bool updated() override { return fresh_.load(); }
    void grabFrame(VisualSourceFrame* frame, double time) override;

private:
    struct Picture;
    struct Frame;
    bool draw(Picture& picture, const TextMovieLook& look);
    double numberVariable(const wchar_t* name, double fallback);

    int width_ = 1920;
    int height_ = 1080;
    bool lumaAlpha_ = false;
    double framePosition_ = 0.0; // worker

    std::mutex variablesMutex_;
    std::map<std::wstring, std::wstring> values_; // variablesMutex_
    double statementTime_ = 0.0;                  // when the statement last changed; variablesMutex_

    std::mutex frameMutex_;
    Picture* picture_ = nullptr;  // owned; drawn on the worker under frameMutex_
    ZelBitmap* bitmap_ = nullptr; // borrows picture_'s pixels; frameMutex_
    // A picture drawn and not yet uploaded: set by the worker, cleared by the upload, both under
    // frameMutex_ (an atomic because updated() is also asked outside the lock).
    std::atomic<bool> fresh_{false};
};
