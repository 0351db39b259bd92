#include "TCPclient.h"

#include "BroadcastListener.h"
#include "ZentilStreamConnection.h"
#include "ZentilStreamLog.h"

TCPclient::TCPclient() : midi_(3) {}

TCPclient::~TCPclient()
{
    CloseClient();
}

bool TCPclient::InitializeClient()
{
    connection_ = new StreamServer(kClientConnection);
    listener_ = new BroadcastListener;
    listener_->init();
    initialised_ = true;
    return true;
}

void TCPclient::CloseClient()
{
    if (!initialised_)
        return;
    delete connection_;
    connection_ = nullptr;
    delete listener_;
    listener_ = nullptr;
    initialised_ = false;
}

bool TCPclient::IsConnected() const
{
    return connection_ && connection_->isConnected();
}

bool TCPclient::getServerNameList(std::list<std::string*>& names)
{
    if (listener_)
        listener_->GetServerNameList(names);
    return true;
}

void TCPclient::connectTo(const std::string& serverName)
{
    if (const ServerReference* server = listener_->getServer(serverName.c_str()))
        connection_->init(&server->address, server->GetStreamPort());
}

void TCPclient::ReceiveBroadcastedMessagesAndConnect(const std::string& serverName, bool forceReconnect,
                                                     bool& discoveryReceived)
{
    discoveryReceived = false;
    if (!initialised_)
        return;
    listener_->setWantedName(serverName);
    discoveryReceived = listener_->processUDPMessages();
    if (connection_->getState() == 0 && listener_->getNumServers() > 0)
    {
        if (connection_->getLastError() != 0)
        {
            // A failed connect leaves the object half set up: try again with a fresh one.
            delete connection_;
            connection_ = new StreamServer(kClientConnection);
        }
        connectTo(serverName);
    }
    else if (forceReconnect && connection_->getState() == 1 && listener_->getNumServers() > 0)
    {
        delete connection_;
        connection_ = new StreamServer(kClientConnection);
        connectTo(serverName);
    }
}

bool TCPclient::rcvData(bool reconnect, char** audioData, int& audioBytes, int& frames, int& value2,
                        std::list<std::vector<char>>& midiMessages, int& trackNumber, int& sampleRate,
                        bool& audioReceived, bool& midiReceived)
{
    audioReceived = false;
    midiReceived = false;
    frames = 0;
    if (!connection_ || connection_->getState() == 0)
        return false;
    if (!connection_->idleConnections(reconnect))
        return false;
    switch (connection_->getCurrentMessage())
    {
    case kZentilMIDI:
    {
        // The connection has checked the body header against the message length.
        const int* w = connection_->getMIDIHeader();
        const unsigned char* bytes = connection_->getMIDIData();
        for (int i = 0; i < 3; ++i)
            midi_[i] = i < w[0] ? static_cast<char>(bytes[i]) : 0;
        midiMessages.push_back(midi_);
        midiReceived = true;
        return true;
    }
    case kZentilAudio:
    {
        const int* w = connection_->getAudioHeader();
        *audioData = reinterpret_cast<char*>(connection_->getAudioData());
        audioBytes = w[0];
        trackNumber = w[1];
        value2 = w[2];
        sampleRate = w[3];
        frames = w[4];
        audioReceived = true;
        return true;
    }
    default:
        return false;
    }
}
