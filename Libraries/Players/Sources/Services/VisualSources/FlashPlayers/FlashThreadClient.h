#pragma once

#include <string>

namespace MozillaHost
{
// What the Flash thread runs for a hosted movie's requests; every call arrives on that thread.
class FlashThreadClient
{
public:
    virtual bool t_Init() = 0;
    virtual void t_Close() = 0;
    virtual bool t_Start() = 0;
    virtual void t_Stop() = 0;
    virtual void t_GrabFrame(double time) = 0;
    virtual bool t_HasVariable(const wchar_t* name) = 0;
    virtual bool t_GetVariableValue(const wchar_t* name, std::wstring& value) = 0;
    virtual bool t_SetVariableValue(const wchar_t* name, const wchar_t* value) = 0;
    virtual bool t_SetFlashVars(const wchar_t* vars) = 0;
    // Called between requests while the client is registered for it (OSXFlashThreadMessenger::
    // AddIdleClient): the time to hand a plug-in what arrived for it from other threads.
    virtual void t_OnIdle() {}

protected:
    ~FlashThreadClient() = default;
};
} // namespace MozillaHost
