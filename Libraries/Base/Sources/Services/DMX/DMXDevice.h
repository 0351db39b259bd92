#pragma once

#include <array>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "Services/ControllerSource.h"
#include "Services/DMX/DMXChannel.h"

// A DMX interface as a controller source of class "dmx": the channels that have been asked for,
// by universe, and the frames that set them. The interface drivers derive from it, keep the latest
// slots their listener thread read, and hand them over on each control tick.
class DMXDevice : public ControllerSource
{
public:
    static constexpr int kSlotCount = 512;

    DMXDevice(const std::wstring& name, DMXDeviceType type);
    ~DMXDevice() override;

    // "channel" (universe 0) or "universe:channel", decimal. Null for a channel outside 1 to 512
    // or a part that is not a number. The same address always gives the same channel.
    Channel* GetChannel(const std::wstring& address) override;
    // Triggers every channel: observers hear of the values that changed since the last trigger.
    void Trigger(double now) override;

    virtual bool Init() = 0;
    virtual void Close() = 0;
    virtual bool Start() = 0;
    virtual void Stop() = 0;

    // slots[i] is DMX channel i + 1; `count` at most 512 are read. Sets the universe's frame flag
    // when a channel changed.
    void updateFrame(int universe, const unsigned char* slots, int count);
    // Every channel to 0 (notified at the next trigger), every frame flag cleared.
    void reset();
    // The next Trigger notifies the observers of every channel.
    void ForceUpdate();
    // True when a universe's latest frame changed a channel; clears the first such flag.
    bool IsFrameUpdated();

    DMXDeviceType GetType() const { return type_; }

    // The universe and channel of an address ("universe:channel" or "channel"); false when it names no slot.
    static bool ParseAddress(const std::wstring& address, int& universe, int& channel);

protected:
    using Table = std::array<std::unique_ptr<DMXChannel>, kSlotCount>;

    std::recursive_mutex lock_; // guards tables_ and frameFlags_; UI thread and the control tick
    DMXDeviceType type_;
    std::map<int, std::unique_ptr<Table>> tables_;
    std::map<int, bool> frameFlags_;
};
