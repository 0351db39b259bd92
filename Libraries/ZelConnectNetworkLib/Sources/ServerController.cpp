/*
 * Joins discovery and streaming behind one object: the broadcaster announces the server, and the
 * stream server it owns carries the connections. init must come before the sends, since it
 * prepares both halves. Most other calls pass straight on to the stream server and return its
 * result.
 */
#include "ServerController.h"

#include "ZentilStreamConnection.h"
#include "ZentilStreamLog.h"

ServerController::ServerController() : server_(new StreamServer(kServerConnection)) {}

ServerController::~ServerController()
{
    delete server_;
}

void ServerController::init(const char* name, bool needAcknowledgement)
{
    broadcaster_.initSocket(name);
    server_->init();
    server_->setNeedAcknowlegement(needAcknowledgement);
}

int ServerController::sendDiscoveryMessage()
{
    // Announces with no track or client records. The number of networks reached is dropped; the
    // caller gets the keep-alive's result instead.
    broadcaster_.broadcastDiscoveryMessage(0, nullptr, 0, nullptr);
    return server_->sendKeepAlive();
}

bool ServerController::idle()
{
    return server_->idleConnections(false);
}

void ServerController::processMessage(long long timeStamp)
{
    ++processed_;
    // Every call counts, but only the 100th, 200th and so on reach the log, which keeps a fast
    // stream from flooding it.
    if (processed_ % 100 != 0)
        return;
    ZentilStreamLog("Processed Message %d : %u\n", processed_, server_->getCurrentMessage());
    if (server_->getCurrentMessage() == kZentilAcknowledgement)
    {
        ZentilStreamerHeaderValues ack = server_->getAcknowledgementHeader();
        ZentilStreamLog("Received acknowledgement message for %ld delta %lld\n", static_cast<long>(ack.id),
                        timeStamp - ack.timeStamp);
    }
}

int ServerController::sendMIDI(long long timeStamp, int value, int length, const void* bytes)
{
    return server_->sendMIDI(timeStamp, value, length, bytes);
}

int ServerController::sendAudio(long long timeStamp, int value1, int value2, int frames, int sampleRate,
                                int channels, int bitsPerSample, int length, const void* pcm)
{
    return server_->sendAudio(timeStamp, value1, value2, frames, sampleRate, channels, bitsPerSample, length,
                              pcm);
}

int ServerController::getNbActiveConnections() const
{
    return server_->getNbActiveConnections();
}
