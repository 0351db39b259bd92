/*
 * Keeps a list of callbacks it does not own and calls them in order; removals made during a
 * notification only blank their entries, and the outermost notification compacts the list
 * afterwards.
 */
#include "LibBase/Framework/Notifications/Observable.h"

#include <algorithm>

namespace TQ
{

Observable::~Observable()
{
    callbacks.clear();
}

void Observable::AddCallback(__ObservableCallBackExecutable* callback)
{
    callbacks.push_back(callback);
}

void Observable::RemoveCallback(__ObservableCallBackExecutable* callback)
{
    // Erasing here would shift the entries under the walk: with A, B, C and B running, removing A
    // moves C to index 1, and the next step to index 2 would skip it.
    if (notifyDepth_ > 0)
    {
        for (auto& entry : callbacks)
        {
            if (entry == callback)
            {
                entry = nullptr;
                hasRemovedEntries_ = true;
            }
        }
        return;
    }
    callbacks.erase(std::remove(callbacks.begin(), callbacks.end(), callback), callbacks.end());
}

void Observable::RemoveAllCallbacks()
{
    if (notifyDepth_ > 0)
    {
        std::fill(callbacks.begin(), callbacks.end(), nullptr);
        hasRemovedEntries_ = true;
        return;
    }
    callbacks.clear();
}

void Observable::NotifyObservers(ObservableData* data)
{
    ++notifyDepth_;
    // Indexed walk: callbacks added during the walk are appended and also reached.
    for (size_t i = 0; i < callbacks.size(); ++i)
    {
        if (callbacks[i])
            callbacks[i]->Execute(*this, data);
    }
    if (--notifyDepth_ == 0 && hasRemovedEntries_)
    {
        callbacks.erase(std::remove(callbacks.begin(), callbacks.end(), nullptr), callbacks.end());
        hasRemovedEntries_ = false;
    }
}

} // namespace TQ
