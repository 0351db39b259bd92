#pragma once

#include "Model/ModelLibrariesHost.h"

// The model host of a program with controller feedback: the mapping model's connect and
// disconnect notices go to the feedback manager (when it exists), which tells the devices of the
// address's controller kind. The program's own host derives from it. UI thread only.
class FeedbackModelHost : public ModelLibrariesHost
{
public:
    void OnPropertyMappingUpdate(WatchedVariable* variable, const std::wstring& address, bool added) override;
    void OnNodeMappingUpdate(const std::wstring& nodePath, const std::wstring& address, bool added) override;
    void OnCellTriggerMappingUpdate(LXv4::Cell* cell, const std::wstring& address, bool added) override;
};
