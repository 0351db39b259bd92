#pragma once

#include "Framework/T_Singleton.h"

class OSXFlashThreadMessenger;

// The process-wide owner of the Flash thread, made at the first use by any hosted movie and freed
// with the other singletons at exit.
class OSXFlashThreader : public T_Singleton<OSXFlashThreader>
{
public:
    OSXFlashThreader();
    ~OSXFlashThreader() override;

    OSXFlashThreadMessenger* GetThread() { return thread_; }
    // The instance's thread, the instance made on first use; safe from any thread.
    static OSXFlashThreadMessenger* Thread();

private:
    OSXFlashThreadMessenger* thread_;
};
