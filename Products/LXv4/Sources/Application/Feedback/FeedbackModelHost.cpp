/*
 * Forwards the mapping model's notices to FeedbackManager and drops them while no manager exists.
 * The Exists check comes before each use of Instance for that reason. A node mapping made earlier
 * is not lost to the devices, because buildMappings reads the full node list when a device is
 * added.
 */
#include "Application/Feedback/FeedbackModelHost.h"

#include "Application/Feedback/FeedbackManager.h"

void FeedbackModelHost::OnPropertyMappingUpdate(WatchedVariable* variable, const std::wstring& address,
                                                bool added)
{
    if (FeedbackManager::Exists())
        FeedbackManager::Instance()->OnPropertyMappingUpdate(variable, address, added);
}

void FeedbackModelHost::OnNodeMappingUpdate(const std::wstring& nodePath, const std::wstring& address,
                                            bool added)
{
    if (FeedbackManager::Exists())
        FeedbackManager::Instance()->OnNodeMappingUpdate(nodePath, address, added);
}

void FeedbackModelHost::OnCellTriggerMappingUpdate(LXv4::Cell* cell, const std::wstring& address, bool added)
{
    if (FeedbackManager::Exists())
        FeedbackManager::Instance()->OnCellTriggerMappingUpdate(cell, address, added);
}
