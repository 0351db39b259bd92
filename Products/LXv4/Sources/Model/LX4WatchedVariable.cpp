/*
 * Checks the observer list's capacity before each registration; a refused observer gets no
 * updates, and its caller gets no error.
 */
#include "Model/LX4WatchedVariable.h"

#include "Framework/Trace.h"

void LX4WatchedVariable::AddObserver(Observer& observer)
{
    if (GetObserverCount() >= static_cast<int>(observers_.max_size()))
    {
        Trace::UserLog(__FILE_NAME__, __LINE__, L"Variable %ls: already %d observers, one more refused",
                       GetName(), GetObserverCount());
        return;
    }
    WatchedVariable::AddObserver(observer);
}
