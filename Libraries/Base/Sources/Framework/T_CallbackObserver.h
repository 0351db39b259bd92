#pragma once

#include <map>
#include <memory>
#include <type_traits>

#include "Framework/Observable.h"

// Calls one member function of its owner for notifications of one observable.
template <class T> class ObservableCallback : public Observer
{
public:
    typedef void (T::*Callback)(Observable&, ObservableData*);

    ObservableCallback(T& owner, Callback callback) : owner_(owner), callback_(callback) {}
    void ObserverUpdate(Observable& observable, ObservableData* data) override
    {
        (owner_.*callback_)(observable, data);
    }

private:
    T& owner_;
    Callback callback_;
};

// Lets T observe several observables with a different member function for each. T normally derives
// from T_CallbackObserver<T>; otherwise pass the owner to the constructor. The destructor deletes
// the callbacks without unregistering them: the owner unregisters every observable first.
template <class T> class T_CallbackObserver
{
public:
    typedef typename ObservableCallback<T>::Callback Callback;

    T_CallbackObserver() = default;
    explicit T_CallbackObserver(T& owner) : owner_(&owner) {}
    T_CallbackObserver(const T_CallbackObserver&) = delete;
    T_CallbackObserver& operator=(const T_CallbackObserver&) = delete;
    virtual ~T_CallbackObserver() = default;

    // A second registration for the same observable keeps the first member function.
    void RegisterCallback(Observable& observable, Callback callback)
    {
        if (callbacks_.count(&observable))
            return;
        auto created = std::make_unique<ObservableCallback<T>>(owner(), callback);
        ObservableCallback<T>& entry = *created;
        callbacks_.emplace(&observable, std::move(created));
        observable.AddObserver(entry);
    }

    void UnregisterCallback(Observable& observable)
    {
        auto it = callbacks_.find(&observable);
        if (it == callbacks_.end())
            return;
        observable.RemoveObserver(*it->second);
        callbacks_.erase(it);
    }

    bool HasCallback(Observable& observable) const { return callbacks_.count(&observable) != 0; }

private:
    T& owner()
    {
        if constexpr (std::is_base_of_v<T_CallbackObserver<T>, T>)
            return owner_ ? *owner_ : static_cast<T&>(*this);
        else
            return *owner_;
    }

    T* owner_ = nullptr;
    std::map<Observable*, std::unique_ptr<ObservableCallback<T>>> callbacks_;
};
