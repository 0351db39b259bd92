#pragma once

#include <string>

#include "Framework/ObservableBase.h"
#include "Framework/ObserverContainers.h"
#include "Services/VisualSources/VisualSource.h"

class VisualSourceFrame;
class ZelBitmap;

// The base of every time-based source. The render graph sets a wanted position and a frame to
// fill, then triggers; the base calls grabFrame only when the wanted position moved since the
// last grab (Flash movies grab on every trigger). Snapshots start and stop the source themselves.
//
// Threads: SetPosition, RequestFrame and the hints come from the controlling (engine) thread;
// onTrigger and grabFrame run on the worker of a thread-safe player. The single-slot mailbox of the
// worker orders a SetPosition/RequestFrame pair before the grab that uses it.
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

    virtual bool IsSeekable() const { return true; }
    virtual double GetDuration() { return duration_; }
    virtual double GetFrameDuration() { return 0.0; }
    virtual double GetPosition() { return position_; }
    virtual double GetFramePosition() { return 0.0; }
    // The caller is done with a requested frame.
    virtual void EndRequestFrame(VisualSourceFrame&) {}
    virtual void SetAudioPriority(bool) {}

    void SetPosition(double position) { wantedPosition_ = position; }
    void RequestFrame(VisualSourceFrame& frame);
    void SetSpeedHint(float speed) { speedHint_ = speed; }
    float GetSpeedHint() const { return speedHint_; }
    void SetTimeHint(double time) { timeHint_ = time; }
    double GetTimeHint() const { return timeHint_; }
    int getPlayMode() const { return playMode_; }
    double GetWantedPosition() const { return wantedPosition_; }

    // Seconds to hours, minutes, seconds and hundredths, each truncated.
    static void GetHumanReadableTimeValues(double seconds, unsigned char& hours, unsigned char& minutes,
                                           unsigned char& secs, unsigned char& hundredths);

protected:
    void onTrigger(double& time, const RenderTargetProperties* properties) override;
    bool onInit() override { return true; }
    void onClose() override {}
    bool onStart() override;
    void onStop() override { playMode_ = 0; }

    // Produces the picture for a time in seconds into the requested frame.
    virtual void grabFrame(double time) = 0;

    VisualSourceFrame* GetRequestedFrame() const { return requestedFrame_; }
    void SetRequestedFrame(VisualSourceFrame* frame) { requestedFrame_ = frame; }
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
    // Takes ownership and deletes the previous snapshot.
    void SetCachedSnapshotBitmap(ZelBitmap* snapshot);

    std::wstring fileName_;

private:
    double duration_ = 0.0;
    float snapshotPosition_ = 0.5f;
    std::wstring info_ = L"Unknown";
    VisualSourceFrame* requestedFrame_ = nullptr; // not owned
    VisualSourceFrame* grabbedFrame_ = nullptr;   // not owned: the frame the last grab filled
    ZelBitmap* cachedSnapshot_ = nullptr;         // owned
    float speedHint_ = 1.0f;
    double position_ = -1.0; // time of the last grab; worker thread
    double timeHint_ = 0.0;
    double wantedPosition_ = -1.0; // written by the controlling thread, read by the worker
    int playMode_ = 0;
};
