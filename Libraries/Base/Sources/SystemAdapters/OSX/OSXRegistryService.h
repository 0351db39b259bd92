#pragma once

#include "System/RegistryService.h"

// The preferences domain as a small key/value file of ours in the "prefs" folder, one file per
// domain ("prefs:<domain>.prefs", UTF-8 lines of key, tab, value). Every write goes to disk at once.
class OSXRegistryService : public RegistryService
{
public:
    void Init(const std::wstring& domain);

    bool SetData(const std::wstring& key, const std::wstring& value) override;
    bool GetData(const std::wstring& key, std::wstring& value, const std::wstring& domain) override;
    bool DeleteData(const std::wstring& key) override;

    const std::wstring& GetDomain() const { return domain_; }

private:
    std::wstring domain_;
};
