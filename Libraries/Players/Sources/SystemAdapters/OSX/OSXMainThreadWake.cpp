// The GUI thread's idle processing is the toolkit's: waking it makes the application run its
// idle pass, which services the players' main-thread mailboxes.
#include <wx/app.h>

void WakeMainThreadForIdle()
{
    if (wxTheApp)
        wxWakeUpIdle();
}
