#pragma once

#include <string>

#include "Framework/ObservableBase.h"
#include "Framework/ObserverContainers.h"
#include "Services/VisualSources/VisualSource.h"

class UnseekableMoviePlayer;
class VisualSourceFrame;
class ZelBitmap;

// The base of every time-based source. The render graph asks for a frame at a position
// (VisualSource::RequestFrame); the base calls grabFrame only when the position or the frame moved
// since the last grab (Flash movies grab on every request). A plain trigger is a request without
// a frame at the trigger's time. Snapshots start and stop the source themselves.
//
// Threads: requests and the hints come from the controlling (engine) thread; onFrameRequest,
// onTrigger and grabFrame run on the worker of a thread-safe player. A request carries its frame
// and position through the worker's mailbox, so nothing else crosses.
class MoviePlayer : public VisualSource, public ObservableBase<ObserverStaticVector<16>>
{
public:
    explicit MoviePlayer(const wchar_t* fileName);
    ~MoviePlayer() override;

    bool CanUnload() override { return true; }
    VisualSourceType GetType() override { return VST_Movie; }
    ZelBitmap* GetSnapshot(float position) override;
    const wchar_t* GetInfo() override { return info_.c_str(); }
    std::wstring GetTestInfoDetails() override;
    bool GetCachedSnapshot(wxImage& image) override;
    bool WriteThumbnailFile() const override { return true; }
    MoviePlayer* GetMoviePlayer() override { return this; }

    virtual bool IsSeekable() const { return true; }
    virtual double GetDuration() { return duration_; }
    virtual double GetFrameDuration() { return 0.0; }
    virtual double GetPosition() { return position_; }
    // Where the picture of the last grab stands, in seconds.
    virtual double GetFramePosition() { return 0.0; }
    // The caller is done with a requested frame.
    virtual void EndRequestFrame(VisualSourceFrame&) {}
    virtual void SetAudioPriority(bool) {}
    // The player as a stream that cannot seek, else null.
    virtual UnseekableMoviePlayer* GetUnseekablePlayer() { return nullptr; }

    void SetSpeedHint(float speed) { speedHint_ = speed; }
    float GetSpeedHint() const { return speedHint_; }
    void SetTimeHint(double time) { timeHint_ = time; }
    double GetTimeHint() const { return timeHint_; }
    int getPlayMode() const { return playMode_; }

    // Seconds to hours, minutes, seconds and hundredths, each truncated.
    static void GetHumanReadableTimeValues(double seconds, unsigned char& hours, unsigned char& minutes,
                                           unsigned char& secs, unsigned char& hundredths);

protected:
    void onTrigger(double& time, const RenderTargetProperties* properties) override;
    void onFrameRequest(VisualSourceFrame& frame, double position) override;
    bool onInit() override { return true; }
    void onClose() override {}
    bool onStart() override;
    void onStop() override { playMode_ = 0; }

    // Produces the picture for a time in seconds into the frame (null for a plain trigger).
    virtual void grabFrame(VisualSourceFrame* frame, double time) = 0;

    // A released frame may come back at the same address: it no longer holds the last grab.
    void ForgetFrame(VisualSourceFrame* frame)
    {
        if (grabbedFrame_ == frame)
            grabbedFrame_ = nullptr;
    }
    void SetDuration(double duration) { duration_ = duration; }
    void SetInfo(const std::wstring& info) { info_ = info; }
    std::wstring& Info() { return info_; }
    ZelBitmap* GetCachedSnapshotBitmap() const { return cachedSnapshot_; }
    bool HasCachedSnapshot(float position) const { return cachedSnapshot_ && position == snapshotPosition_; }
    // Takes ownership and deletes the previous snapshot.
    void SetCachedSnapshotBitmap(ZelBitmap* snapshot);

    std::wstring fileName_;

private:
    void grab(VisualSourceFrame* frame, double position);

    double duration_ = 0.0;
    float snapshotPosition_ = 0.5f;
    std::wstring info_ = L"Unknown";
    VisualSourceFrame* grabbedFrame_ = nullptr; // not owned: the frame the last grab filled; worker
    ZelBitmap* cachedSnapshot_ = nullptr;       // owned
    float speedHint_ = 1.0f;
    double position_ = -1.0; // time of the last grab; worker thread
    double timeHint_ = 0.0;
    int playMode_ = 0;
};
