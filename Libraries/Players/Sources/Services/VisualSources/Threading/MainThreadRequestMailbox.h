#pragma once

#include <atomic>
#include <functional>
#include <mutex>
#include <semaphore>
#include <thread>

class MovieThreaderMessage;

// The mailbox through which a player family hands requests to the main (GUI) thread: one request
// pending at a time, serialised by the family's mutex. A request made on the main thread runs at
// once; from any other thread it is posted, the application is asked for an idle pass, and the
// poster waits until the main thread's idle hook (DoIdle) has handled it.
class MainThreadRequestMailbox
{
public:
    using Handler = std::function<void(MovieThreaderMessage&)>;

    // The main thread is the constructing thread until SetMainThread says otherwise; a family's
    // mailbox is made at start-up on the GUI thread.
    explicit MainThreadRequestMailbox(Handler handler);
    MainThreadRequestMailbox(const MainThreadRequestMailbox&) = delete;
    MainThreadRequestMailbox& operator=(const MainThreadRequestMailbox&) = delete;

    void SetMainThread(std::thread::id id) { mainThread_.store(id); }
    bool IsMainThread() const { return std::this_thread::get_id() == mainThread_.load(); }

    // Returns once the request has been handled. With handleInPlace the poster also runs the idle
    // hook itself right after posting (the capture cards do), so whichever thread takes the
    // request first handles it.
    void Post(MovieThreaderMessage& request, bool handleInPlace = false);

    // The idle hook: handles a posted request if there is one (never blocks). True when it did.
    bool DoIdle();

    // How a poster asks the application for an idle pass on the main thread. The application
    // installs its own at start-up; until then the toolkit is woken directly.
    static void SetIdleRequester(std::function<void()> requester);
    static void RequestIdle();

private:
    Handler handler_;
    std::mutex requestMutex_;                             // serialises posters
    std::atomic<MovieThreaderMessage*> pending_{nullptr}; // written by the poster under requestMutex_
    std::binary_semaphore posted_{0};
    std::binary_semaphore treated_{0};
    std::atomic<std::thread::id> mainThread_;
};
