/*
 * Finds a server by its announced name, connects to it and hands its messages on as MIDI bytes or
 * audio blocks. InitializeClient creates the listener and the connection that the other calls
 * share. ReceiveBroadcastedMessagesAndConnect polls for announcements and makes or replaces the
 * connection, while rcvData only reads from it. Failed connects are remembered per address and
 * port in this object, so their pauses outlive the connection that failed.
 */
#include "TCPclient.h"

#include <algorithm>
#include <arpa/inet.h>
#include <chrono>
#include <cstring>

#include "BroadcastListener.h"
#include "ZentilStreamConnection.h"
#include "ZentilStreamLog.h"

namespace
{
long long steadyMicroseconds()
{
    return std::chrono::duration_cast<std::chrono::microseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}
} // namespace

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
    // Makes a second call harmless, so the destructor can follow an explicit close.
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

// Matches on address and port, not on the name, because several servers may share a name. The
// pointer leads into failures_ and is good only until that vector changes.
TCPclient::Failure* TCPclient::failureOf(const ServerReference& server)
{
    for (Failure& f : failures_)
        if (f.address == server.address.sin_addr.s_addr && f.port == server.GetStreamPort())
            return &f;
    return nullptr;
}

void TCPclient::forgetUnlisted()
{
    const ServerReference* servers = nullptr;
    unsigned long count = 0;
    listener_->getServers(servers, count);
    // Drops the failures of servers no longer listed, so the vector cannot grow without end. A
    // server that vanishes and is announced again starts without a pause.
    std::erase_if(failures_,
                  [&](const Failure& f)
                  {
                      return std::none_of(servers, servers + count,
                                          [&](const ServerReference& s) {
                                              return s.address.sin_addr.s_addr == f.address &&
                                                     s.GetStreamPort() == f.port;
                                          });
                  });
}

const ServerReference* TCPclient::pick(const std::string& serverName, long long now)
{
    const ServerReference* servers = nullptr;
    unsigned long count = 0;
    listener_->getServers(servers, count);
    const ServerReference* due = nullptr;
    for (unsigned long i = 0; i < count; ++i)
    {
        if (serverName != servers[i].GetName())
            continue;
        const Failure* failure = failureOf(servers[i]);
        // A server without a failure wins at once, even when an earlier entry's pause is over;
        // that entry is only kept in due as the fallback.
        if (!failure)
            return &servers[i];
        if (!due && failure->retryAt <= now)
            due = &servers[i];
    }
    return due;
}

void TCPclient::connectTo(const std::string& serverName)
{
    forgetUnlisted();
    // Read once, before the connect, so the pause below counts from the start of the attempt.
    const long long now = steadyMicroseconds();
    const ServerReference* server = pick(serverName, now);
    if (!server)
        return;
    ++connectAttempts_;
    if (connection_->init(&server->address, server->GetStreamPort()) == 0 && connection_->isConnected())
    {
        // A success wipes the history, so a later failure starts again at the shortest pause. The
        // pointer difference is the entry's index.
        if (Failure* failure = failureOf(*server))
            failures_.erase(failures_.begin() + (failure - failures_.data()));
        return;
    }
    Failure* failure = failureOf(*server);
    if (!failure)
    {
        failures_.push_back({server->address.sin_addr.s_addr, server->GetStreamPort(), 0, 0});
        failure = &failures_.back();
    }
    // A new entry has delay 0 and gets 1 s; further failures give 2, 4, 8 and 16 s, and from there
    // min(32, 16) keeps it at 16 s.
    failure->delay =
        failure->delay == 0 ? kFirstRetryDelay : std::min(failure->delay * 2, kLongestRetryDelay);
    failure->retryAt = now + failure->delay;
    char dotted[INET_ADDRSTRLEN] = "";
    inet_ntop(AF_INET, &server->address.sin_addr, dotted, sizeof dotted);
    const int error = connection_->getLastSystemError();
    ZentilStreamLog("Could not connect to \"%s\" at %s:%d (%s); next try in %lld s\n", serverName.c_str(),
                    dotted, server->GetStreamPort(), std::strerror(error), failure->delay / 1000000);
}

void TCPclient::ReceiveBroadcastedMessagesAndConnect(const std::string& serverName, bool forceReconnect,
                                                     bool& discoveryReceived)
{
    discoveryReceived = false;
    if (!initialised_)
        return;
    // Set before the poll, so that the wanted server can claim a place in a full list during this
    // very pass.
    listener_->setWantedName(serverName);
    discoveryReceived = listener_->processUDPMessages();
    // With no server listed there is nothing to connect to, so the present connection is left
    // alone, even when forceReconnect is set.
    if (listener_->getNumServers() == 0)
        return;
    // A connection that ended, or failed to come up, starts again as a new one through the same
    // pauses as the first: a server that refuses is not asked again on every announcement.
    const bool ended = connection_->getState() == 1 && !connection_->isConnected();
    const bool failed = connection_->getState() == 0 && connection_->getLastError() != 0;
    if (forceReconnect || ended || failed)
    {
        // Only the connection is replaced. failures_ stays, so even a forced reconnect waits out
        // the pause of a server that refused.
        delete connection_;
        connection_ = new StreamServer(kClientConnection);
    }
    if (connection_->getState() == 0)
        connectTo(serverName);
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
    // A connection that ended is made again by ReceiveBroadcastedMessagesAndConnect, with the
    // pauses of a failed connect, not here on every announcement.
    (void)reconnect;
    if (!connection_->idleConnections(false))
        return false;
    switch (connection_->getCurrentMessage())
    {
    case kZentilMIDI:
    {
        // The connection has checked the body header against the message length.
        const int* w = connection_->getMIDIHeader();
        const unsigned char* bytes = connection_->getMIDIData();
        // Always yields three bytes: w[0] is the byte count, a shorter message is padded with
        // zeros and a longer one is cut. Two bytes C0 05 become C0 05 00.
        for (int i = 0; i < 3; ++i)
            midi_[i] = i < w[0] ? static_cast<char>(bytes[i]) : 0;
        // The list receives a copy, so midi_ can be reused for the next message.
        midiMessages.push_back(midi_);
        midiReceived = true;
        return true;
    }
    case kZentilAudio:
    {
        // The samples are not copied here; the caller gets the pointer the connection returns. The
        // output arguments are written only for an audio message, so audioReceived must be checked
        // before using them.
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
    // Other messages carry nothing for the caller, so false does not by itself mean that the
    // connection is lost.
    default:
        return false;
    }
}
