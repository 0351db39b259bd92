#pragma once

// The real project and control tree with the virtual MIDI pads in front of them, for the tests of
// windows that list or follow mappings. The windows go before the model does.

#include <gtest/gtest.h>

#include <memory>

#include "../Model/ModelTestSupport.h"
#include "Application/CommandProcessor.h"
#include "Application/MappingManager.h"
#include "VirtualPads.h"

class PadsProject
{
public:
    // False when the project does not start.
    bool Start()
    {
        modelHost_ = new modeltest::TestHost();
        ModelHost::Install(modelHost_);
        pads = std::make_unique<VirtualPads>();
        T_Singleton<LayerList>::Instance();
        MasterControl::Instance()->Init();
        return Project::Instance()->Init();
    }
    // After the windows that follow the model are gone.
    void Stop()
    {
        T_Singleton<MappingManager>::Reset();
        T_Singleton<CommandProcessor>::Reset();
        modeltest::ResetModel();
        pads.reset();
        ModelHost::Install(nullptr);
    }

    std::unique_ptr<VirtualPads> pads;

private:
    modeltest::TestHost* modelHost_ = nullptr;
};
