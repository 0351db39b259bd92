#pragma once

#include <wx/thread.h>

class SysThread;

// Detached toolkit thread running one SysThread; deletes itself when its body returns.
class WXSysThread : public wxThread
{
public:
    explicit WXSysThread(SysThread& thread);

protected:
    ExitCode Entry() override;

private:
    SysThread& thread_;
};
