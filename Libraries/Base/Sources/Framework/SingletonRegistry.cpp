#include "Framework/SingletonRegistry.h"

SingletonRegistry::SingletonRegistry() : T_SimpleList<I_AutoFree>(true, false) {}

SingletonRegistry& SingletonRegistry::Instance()
{
    // Built on first use so that singletons made during static initialisation find it.
    static SingletonRegistry registry;
    return registry;
}
