#include "SystemAdapters/OSX/OSXDatagramSocketService.h"

#include <wx/app.h>
#include <wx/socket.h>

#include "SystemAdapters/OSX/OSXDatagramSocket.h"

OSXDatagramSocketService::OSXDatagramSocketService()
{
    // The toolkit's socket layer needs the application object; the sockets themselves are POSIX
    // sockets and work without it (command-line tools, tests).
    if (wxAppConsole::GetInstance())
        wxSocketBase::Initialize();
}

DatagramSocket* OSXDatagramSocketService::CreateSocket(unsigned port)
{
    return new OSXDatagramSocket(port, GetBindAddress());
}
