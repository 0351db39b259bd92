#pragma once

#include <memory>
#include <string>

#include "Application/Feedback/FeedbackDevice.h"

class Channel;
class UdpTransmitSocket;
namespace LXv4
{
class Cell;
}

// Controller feedback as OSC over UDP to one host and port: mapped values as floats (several
// mappings of one address, an X/Y pad, in one message), cell states as colour names and the
// layer buttons as colours and floats. Sends only while OSC feedback is on. UI thread only.
class OscFeedbackDevice : public FeedbackDevice
{
public:
    explicit OscFeedbackDevice(FeedbackDeviceFactory* factory);
    ~OscFeedbackDevice() override;

    // A new target; the same switch, host and port keep the socket.
    void ChangeAddress(bool enable, const std::wstring& host, int port);
    bool HasSocket() const { return socket_ != nullptr; }

    bool OnMessage(MessageObserver& observer) override;
    void OnNewMapping(MessageObserver* observer, const std::wstring& device,
                      const std::wstring& channel) override;
    bool CanSend() override;
    void RebuildBankDisplay(Layer* selectedLayer) override;

    const wchar_t* getValueFromCell(Layer* selectedLayer, LXv4::Cell& cell, LXv4::Cell* const sources[8]);
    // The OSC path of a full channel address: its third field, empty fields not counted.
    static bool getOSCUrlFromMapping(const std::wstring& address, std::wstring& path);

protected:
    bool onInit() override { return true; }
    void onClose() override {}
    void updateLayerStates(Layer& selectedLayer) override;

private:
    bool sendColorCommand(const std::wstring& path, const char* colour);
    bool sendMessageForString(const std::wstring& path, float value);
    bool sendPacket(const char* data, std::size_t size);
    void adjustMessageObserver(MessageObserver& observer, const std::wstring& prefix, int count);

    Channel* activity_ = nullptr; // "osc:0:activity", not owned
    std::string host_;
    int port_ = -1;
    std::unique_ptr<UdpTransmitSocket> socket_;
};
