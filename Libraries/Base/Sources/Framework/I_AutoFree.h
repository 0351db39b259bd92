#pragma once

// Objects the singleton registry (or an installed-service pointer) frees at the end of the run.
class I_AutoFree
{
public:
    virtual ~I_AutoFree() = default;
};
