#pragma once

#include "LibBase/Framework/Notifications/Observable.h"

#include <map>

namespace TQ
{

// Mix-in of an observing class T: one member-function callback per observable. An observable must
// outlive the observers still registered with it.
template <class T> class T_CallbackObserver
{
public:
    using Method = typename ObservableCallback<T>::Method;

    T_CallbackObserver() = default;
    T_CallbackObserver(const T_CallbackObserver&) = delete;
    T_CallbackObserver& operator=(const T_CallbackObserver&) = delete;

    virtual ~T_CallbackObserver()
    {
        for (auto& [source, callback] : registrations)
        {
            source->RemoveCallback(callback);
            delete callback;
        }
        registrations.clear();
    }

    // A second registration for the same observable is ignored.
    void RegisterCallback(Observable& source, Method method)
    {
        if (registrations.count(&source))
            return;
        auto* callback = new ObservableCallback<T>(static_cast<T*>(this), method);
        source.AddCallback(callback);
        registrations[&source] = callback;
    }

    void UnregisterCallback(Observable& source)
    {
        auto it = registrations.find(&source);
        if (it == registrations.end())
            return;
        source.RemoveCallback(it->second);
        delete it->second;
        registrations.erase(it);
    }

protected:
    std::map<Observable*, __ObservableCallBackExecutable*> registrations;
};

} // namespace TQ
