#pragma once

namespace TQ
{

// One process-wide instance of T, made on the first call (thread-safe) and destroyed at exit.
template <class T> class T_StaticSingleton
{
public:
    static T& Instance()
    {
        static T instance;
        return instance;
    }

protected:
    T_StaticSingleton() = default;
    virtual ~T_StaticSingleton() = default;
};

} // namespace TQ
