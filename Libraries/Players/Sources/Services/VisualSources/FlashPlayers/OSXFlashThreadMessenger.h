#pragma once

#include <atomic>
#include <mutex>
#include <semaphore>
#include <thread>
#include <vector>

#include "Services/VisualSources/FlashPlayers/OSXMovieThreaderMessage.h"

// The Flash thread: the one thread that enters the movie plug-in, for every hosted movie of the
// process. Requests go through a mailbox of one slot; posters from other threads are admitted one
// at a time (s_flashThreadMutex) and each waits for its answer. A request posted from the Flash
// thread itself (a variable push inside a drawing) runs at once, nested in the request in hand.
//
// Lock order: s_flashThreadMutex is held by a poster while the Flash thread serves it, so the Flash
// thread takes only locks below it (a movie's frameMutex); nobody may post while holding a movie's
// frame lock.
class OSXFlashThreadMessenger
{
public:
    OSXFlashThreadMessenger();
    // Ends the loop (a quit request) and joins the thread.
    ~OSXFlashThreadMessenger();
    OSXFlashThreadMessenger(const OSXFlashThreadMessenger&) = delete;
    OSXFlashThreadMessenger& operator=(const OSXFlashThreadMessenger&) = delete;

    // Serves the request on the Flash thread and returns once it is served (a quit at once).
    void PostMessage(MozillaHost::OSXMovieThreaderMessage& message);
    // Runs one request; an exception is reported once and the answer keeps its defaults.
    static void ProcessThreadMessage(MozillaHost::OSXMovieThreaderMessage& message);

    bool IsFlashThread() const { return std::this_thread::get_id() == threadId_; }

    // Flash thread only: clients whose t_OnIdle runs about every 10 ms while no request comes.
    void AddIdleClient(MozillaHost::FlashThreadClient* client);
    void RemoveIdleClient(MozillaHost::FlashThreadClient* client);

private:
    void Entry();

    MozillaHost::OSXMovieThreaderMessage* mailbox_ = nullptr; // written by the admitted poster
    std::counting_semaphore<> requestSemaphore_{0};
    std::counting_semaphore<> replySemaphore_{0};
    bool quit_ = false;                                        // Flash thread only
    std::vector<MozillaHost::FlashThreadClient*> idleClients_; // Flash thread only
    std::thread::id threadId_;                                 // set before the first request can arrive
    std::thread thread_;                                       // last: starts once the fields above exist
};
