/*
 * Carries a request to the main thread and blocks its poster until it is answered. Post stores the
 * request and signals one semaphore; DoIdle takes that signal, runs the handler and signals the
 * other, which lets the poster go on.
 */
#include "Services/VisualSources/Threading/MainThreadRequestMailbox.h"

#include "Framework/ApplicationBase.h"
#include "Services/VisualSources/Threading/MovieThreaderMessage.h"

namespace
{
std::mutex requesterMutex;
std::function<void()>& Requester()
{
    static std::function<void()> requester;
    return requester;
}
} // namespace

MainThreadRequestMailbox::MainThreadRequestMailbox(Handler handler)
    : handler_(std::move(handler)), mainThread_(std::this_thread::get_id())
{
}

void MainThreadRequestMailbox::Post(MovieThreaderMessage& request, bool handleInPlace)
{
    if (IsMainThread())
    {
        // Waiting here would block the very thread whose idle pass handles requests.
        handler_(request);
        return;
    }
    std::lock_guard<std::mutex> lock(requestMutex_);
    // Stored before the signal, so that whoever takes the signal finds the request.
    pending_.store(&request);
    posted_.release();
    RequestIdle();
    if (handleInPlace)
        DoIdle();
    treated_.acquire();
}

bool MainThreadRequestMailbox::DoIdle()
{
    if (!posted_.try_acquire())
        return false;
    MovieThreaderMessage* request = pending_.exchange(nullptr);
    if (request)
        handler_(*request);
    treated_.release();
    return true;
}

void MainThreadRequestMailbox::SetIdleRequester(std::function<void()> requester)
{
    std::lock_guard<std::mutex> lock(requesterMutex);
    Requester() = std::move(requester);
}

void MainThreadRequestMailbox::RequestIdle()
{
    std::function<void()> requester;
    {
        std::lock_guard<std::mutex> lock(requesterMutex);
        // Copied so that the requester runs without the lock and may itself call SetIdleRequester.
        requester = Requester();
    }
    if (requester)
        requester();
    else
        ApplicationBase::WakeUpIdle();
}
