/*
 * Runs requests on one dedicated thread and lets the posting thread wait for the outcome. A poster
 * leaves a pointer to its message in a one-slot mailbox and releases the request semaphore; the
 * thread's loop takes the pointer, dispatches it to the message's source, writes results back into
 * the message and releases the reply semaphore. Between requests the same loop gives registered
 * clients their idle calls, so requests and idle work never overlap.
 */
#include "Services/VisualSources/FlashPlayers/OSXFlashThreadMessenger.h"

#include <algorithm>
#include <chrono>
#include <pthread.h>

#include "Framework/Breakpad.h"

namespace
{
// One request in flight for the whole process.
std::mutex s_flashThreadMutex;
} // namespace

using MozillaHost::FlashThreadClient;
using MozillaHost::OSXMovieThreaderMessage;

OSXFlashThreadMessenger::OSXFlashThreadMessenger()
{
    thread_ = std::thread(&OSXFlashThreadMessenger::Entry, this);
    threadId_ = thread_.get_id();
}

OSXFlashThreadMessenger::~OSXFlashThreadMessenger()
{
    // This message lives on the destructor's stack; the join keeps it alive until the loop has
    // read its type.
    OSXMovieThreaderMessage quit(MozillaHost::OMTM_Quit);
    PostMessage(quit);
    if (thread_.joinable())
        thread_.join();
}

void OSXFlashThreadMessenger::PostMessage(OSXMovieThreaderMessage& message)
{
    // A request made from the Flash thread itself, say from inside a t_ call, is handled in place:
    // queued, it would wait for a reply that only this thread can give.
    if (IsFlashThread())
    {
        if (message.GetType() == MozillaHost::OMTM_Quit)
            quit_ = true;
        else
            ProcessThreadMessage(message);
        return;
    }
    // Held until the reply arrives, so a second poster can neither overwrite the mailbox nor take
    // the first one's reply.
    std::lock_guard<std::mutex> lock(s_flashThreadMutex);
    mailbox_ = &message;
    requestSemaphore_.release();
    if (message.GetType() != MozillaHost::OMTM_Quit)
        replySemaphore_.acquire();
}

void OSXFlashThreadMessenger::ProcessThreadMessage(OSXMovieThreaderMessage& message)
{
    FlashThreadClient* source = message.GetSource();
    // The results stay unset here, yet Entry still releases the reply, so the poster wakes.
    if (!source)
        return;
    Breakpad::Guard(__FILE_NAME__, __LINE__,
                    [&]
                    {
                        switch (message.GetType())
                        {
                        case MozillaHost::OMTM_Init:
                            message.SetBoolResult(source->t_Init());
                            break;
                        case MozillaHost::OMTM_Close:
                            source->t_Close();
                            break;
                        case MozillaHost::OMTM_Start:
                            message.SetBoolResult(source->t_Start());
                            break;
                        case MozillaHost::OMTM_Stop:
                            source->t_Stop();
                            break;
                        case MozillaHost::OMTM_GrabFrame:
                            source->t_GrabFrame(message.GetTimeArgument());
                            break;
                        case MozillaHost::OMTM_HasVariable:
                            message.SetBoolResult(source->t_HasVariable(message.GetTextArgument()));
                            break;
                        case MozillaHost::OMTM_GetVariable:
                        {
                            std::wstring value;
                            // A failed read leaves the message's text result untouched instead of
                            // storing an empty string.
                            if (source->t_GetVariableValue(message.GetTextArgument(), value))
                                message.SetTextResult(std::move(value));
                            break;
                        }
                        case MozillaHost::OMTM_SetVariable:
                        {
                            std::wstring name, value;
                            message.GetTextArguments(name, value);
                            message.SetBoolResult(source->t_SetVariableValue(name.c_str(), value.c_str()));
                            break;
                        }
                        case MozillaHost::OMTM_SetFlashVars:
                            message.SetBoolResult(source->t_SetFlashVars(message.GetTextArgument()));
                            break;
                        default:
                            break;
                        }
                    });
}

void OSXFlashThreadMessenger::AddIdleClient(FlashThreadClient* client)
{
    // Adding a client twice keeps one entry, so it gets one idle call per pass. The list has no
    // lock and Entry reads it on the Flash thread, so changes belong on that thread.
    if (std::find(idleClients_.begin(), idleClients_.end(), client) == idleClients_.end())
        idleClients_.push_back(client);
}

void OSXFlashThreadMessenger::RemoveIdleClient(FlashThreadClient* client)
{
    idleClients_.erase(std::remove(idleClients_.begin(), idleClients_.end(), client), idleClients_.end());
}

void OSXFlashThreadMessenger::Entry()
{
    pthread_setname_np(pthread_self(), "flash");
    quit_ = false;
    while (!quit_)
    {
        // Without idle clients the thread sleeps until a request comes. With some, it waits up to
        // 10 ms: a request after 4 ms is served at once and the idle pass is skipped, so requests
        // arriving faster than that postpone idle calls.
        if (idleClients_.empty())
            requestSemaphore_.acquire();
        else if (!requestSemaphore_.try_acquire_for(std::chrono::milliseconds(10)))
        {
            // A copy: a client may leave the list from inside its own idle call.
            const std::vector<FlashThreadClient*> clients = idleClients_;
            // Each client is looked up again in the live list, since an earlier one's idle call
            // may have removed it.
            for (FlashThreadClient* client : clients)
                if (std::find(idleClients_.begin(), idleClients_.end(), client) != idleClients_.end())
                    Breakpad::Guard(__FILE_NAME__, __LINE__, [&] { client->t_OnIdle(); });
            continue;
        }
        OSXMovieThreaderMessage* message = mailbox_;
        mailbox_ = nullptr;
        // A quit's poster does not wait: its record is not read again.
        if (message->GetType() == MozillaHost::OMTM_Quit)
        {
            quit_ = true;
            continue;
        }
        ProcessThreadMessage(*message);
        // Released last: once awake, the poster may read the results and destroy the message.
        replySemaphore_.release();
    }
}
