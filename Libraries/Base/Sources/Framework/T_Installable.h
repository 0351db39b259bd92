#pragma once

#include <memory>

#include "Framework/I_AutoFree.h"

// A service interface with exactly one installed implementation, held in one shared pointer per
// interface. Installed on the GUI thread during start-up and emptied during the end of the run; read
// from any thread in between (users test for null where the service may be missing).
template <class X> class T_Installable : public I_AutoFree
{
public:
    static std::shared_ptr<X>& instance_()
    {
        static std::shared_ptr<X> installed;
        return installed;
    }
    static X* Instance() { return instance_().get(); }
    static void Install(X* implementation) { instance_().reset(implementation); }
    static void Uninstall() { instance_().reset(); }
};
