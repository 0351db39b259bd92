#pragma once

#include "Framework/I_AutoFree.h"
#include "Framework/SingletonRegistry.h"

// A lazily created process-wide object. Every object of X registers itself on construction; the
// registry frees it at the end of the run (most recent first). Instance() is not thread-safe: the
// first call happens on the GUI thread.
template <class X> class T_Singleton : public I_AutoFree
{
public:
    static X* Instance()
    {
        if (!instance_)
            instance_ = new X();
        return instance_;
    }

    // Closes the instance but keeps it alive and registered.
    static void Shutdown()
    {
        if (instance_)
            instance_->Close();
    }

    // Frees the instance now; the next Instance() builds a new one.
    static void Reset()
    {
        if (instance_)
        {
            X* object = instance_;
            SingletonRegistry::Instance().Remove(static_cast<T_Singleton<X>&>(*object));
            instance_ = nullptr;
        }
    }

    static bool Exists() { return instance_ != nullptr; }

    ~T_Singleton() override
    {
        // Normally already unlinked by the registry; this covers an X whose constructor threw.
        SingletonRegistry::Instance().Unlink(*this);
        instance_ = nullptr;
    }

protected:
    T_Singleton() { SingletonRegistry::Instance().Insert(*this); }

    static inline X* instance_ = nullptr;
};
