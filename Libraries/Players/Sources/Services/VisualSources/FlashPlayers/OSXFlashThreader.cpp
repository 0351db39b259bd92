#include "Services/VisualSources/FlashPlayers/OSXFlashThreader.h"

#include <mutex>

#include "Services/VisualSources/FlashPlayers/OSXFlashThreadMessenger.h"

OSXFlashThreader::OSXFlashThreader() : thread_(new OSXFlashThreadMessenger()) {}

OSXFlashThreader::~OSXFlashThreader()
{
    // The messenger's destructor posts the quit request and joins the thread, so that it never
    // outlives what it serves.
    delete thread_;
    thread_ = nullptr;
}

OSXFlashThreadMessenger* OSXFlashThreader::Thread()
{
    // Hosted movies are initialised on loader threads as well as on the GUI thread.
    static std::mutex creation;
    std::lock_guard<std::mutex> lock(creation);
    return Instance()->GetThread();
}
