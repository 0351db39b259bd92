/*
 * Turns a variable's change into one observer round, resetting its re-entry mark even on
 * exceptions.
 */
#include "Framework/WatchedVariable.h"

void WatchedVariable::onChange()
{
    if (notifying_)
        return;
    SetChanged();
    notifying_ = true;
    try
    {
        NotifyObservers(nullptr);
    }
    catch (...)
    {
        notifying_ = false;
        throw;
    }
    notifying_ = false;
}
