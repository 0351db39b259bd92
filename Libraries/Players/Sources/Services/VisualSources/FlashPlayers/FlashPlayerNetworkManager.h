#pragma once

#include <condition_variable>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "Services/VisualSources/FlashPlayers/PluginInterface.h"

typedef void CURL;
typedef void CURLM;

namespace MozillaHost
{
class FlashPlayerNetworkManager;

// What the streams need of the hosted movie an instance belongs to: an instance's `ndata` points at
// one.
class FlashInstanceOwner
{
public:
    // "file://" and the movie's path (UTF-8, percent-encoded); null when there is none.
    virtual const char* GetMovieURL() const = 0;
    // The movie's folder (UTF-8, without a trailing "/"): the one folder file requests may read.
    virtual const std::string& GetMovieFolder() const = 0;
    virtual FlashPlayerNetworkManager& GetNetworkManager() = 0;

protected:
    ~FlashInstanceOwner() = default;
};

// One stream the host feeds into a plug-in instance: the data of a file or of an "http:" transfer.
// The transfer's thread only appends what arrives; the plug-in is fed on the Flash thread, as much
// at a time as it says it is ready for, the rest kept for the next round.
struct _CURLStream
{
    NPP instance = nullptr;
    FlashPlayerNetworkManager* manager = nullptr;
    NPStream stream{};
    CURL* transfer = nullptr; // owned by the poll thread while it runs
    uint16_t type = NP_NORMAL;
    bool notify = true;
    std::string url; // what stream.url points at
    std::string transferURL;
    int32_t offset = 0;   // bytes the plug-in took
    size_t blockSize = 0; // largest write (0: as much as the plug-in is ready for)
    bool added = false;   // on the poll thread's multi handle

    // Guarded by the manager's mutex: written by the poll thread, read and emptied on the Flash thread.
    std::string pending;
    bool finished = false;
    NPReason reason = NPRES_DONE;
    bool paused = false;
    std::string failure;
};

// The streams of one hosted movie: files next to the movie, the movie's own address for
// "javascript:" requests, and "http:"/"https:" transfers through libcurl on one poll thread per
// movie, only when the preferences allow network access. A transfer checks the HTTP status (a
// status other than 2xx fails it), gives up on a connection after 10 s and on a transfer that moves
// less than a byte a second for 30 s, and pauses while more than 4 MB wait for the plug-in. When the
// instance goes, its open streams end with NPRES_USER_BREAK before it is destroyed.
//
// Threads: every operation but the destructor on the Flash thread; the poll thread runs libcurl.
class FlashPlayerNetworkManager
{
public:
    FlashPlayerNetworkManager() = default;
    // Stops the poll thread and frees the transfers, without calling the plug-in.
    ~FlashPlayerNetworkManager();
    FlashPlayerNetworkManager(const FlashPlayerNetworkManager&) = delete;
    FlashPlayerNetworkManager& operator=(const FlashPlayerNetworkManager&) = delete;

    void SetNetworkAllowed(bool allowed) { networkAllowed_ = allowed; }
    bool IsNetworkAllowed() const { return networkAllowed_; }

    // A transfer of `url` for `instance`, its stream already opened in the plug-in; null when the
    // plug-in refused the stream or libcurl could not start it.
    _CURLStream* newStream(NPP instance, const char* url, bool notify, void* notifyData);
    // Opens a stream of `data` for `instance` and feeds it at once, in blocks of `blockSize`; what
    // the plug-in does not take now is fed later by deliver(). An error of NPP_NewStream is answered.
    NPError newDataStream(NPP instance, const char* url, std::string data, size_t blockSize, bool notify,
                          void* notifyData);
    // Feeds the plug-in what arrived, and ends the streams that are complete.
    void deliver();
    // The instance goes: stops the transfers and ends every open stream with NPRES_USER_BREAK.
    void releaseAll();
    // Stops the poll thread; open streams stay.
    void close();
    size_t openStreams() const { return streams_.size(); }

private:
    void launchThread();
    void pollLoop();
    void stopThread();
    void freeTransfer(_CURLStream& record);
    // Feeds one stream; answers true when it ended (and is to be removed).
    bool deliverOne(_CURLStream& record);
    static size_t writeCallback(char* data, size_t size, size_t count, void* record);

    bool networkAllowed_ = false;
    std::list<std::unique_ptr<_CURLStream>> streams_; // Flash thread

    std::mutex mutex_;               // guards the records' arrived-data fields, stop_ and the hand-over list
    bool stop_ = false;              // guarded by mutex_
    std::list<_CURLStream*> toAdd_;  // guarded by mutex_: transfers for the poll thread to start
    std::list<_CURLStream*> active_; // the poll thread's (or anyone's once it is stopped)
    CURLM* transfers_ = nullptr;     // the poll thread's while it runs
    std::thread thread_;
};

// Where a file request of a movie in `folder` leads: a relative address (percent-decoded, without
// query or fragment) is taken in the movie's folder, a "file:" address as it is; the canonical
// result must lie inside the folder. False (with `why` set) for anything else.
bool ResolveMovieFileAddress(const std::string& folder, const char* url, std::string& resolved,
                             std::string& why);
// Percent-encodes a UTF-8 path for a "file://" address (unreserved characters and "/" stay).
std::string PercentEncodePath(const std::string& path);

// Streams answered for a plug-in's request (Host_NPN_GetURLNotify dispatches here).
NPError FileStream(NPP instance, const char* url, bool notify, void* notifyData);
_CURLStream* CURLStreamNew(NPP instance, const char* url, bool notify, void* notifyData);
} // namespace MozillaHost
