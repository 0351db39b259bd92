#pragma once

#include "Framework/T_Installable.h"

#include <string>

// Text values in the per-user preferences domain of the application. Installed as
// T_Installable<RegistryService> by the application's platform set-up.
class RegistryService : public T_Installable<RegistryService>
{
public:
    ~RegistryService() override = default;

    virtual bool SetData(const std::wstring& key, const std::wstring& value) = 0;
    // From domain when it is not empty, else from the application's domain.
    virtual bool GetData(const std::wstring& key, std::wstring& value, const std::wstring& domain) = 0;
    virtual bool DeleteData(const std::wstring& key) = 0;
};
