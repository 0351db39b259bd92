#pragma once

#include "Framework/I_AutoFree.h"
#include "Framework/T_SimpleList.h"

// Every singleton of the process in creation order; emptied backwards at the end of the run.
class SingletonRegistry : public T_SimpleList<I_AutoFree>
{
public:
    static SingletonRegistry& Instance();

private:
    SingletonRegistry();
};
