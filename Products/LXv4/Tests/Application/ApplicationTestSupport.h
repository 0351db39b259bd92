#pragma once

#include "../Model/ModelTestSupport.h"

#include "Application/ApplicationHost.h"
#include "Application/StackLayerDispatcher.h"
#include "Model/Control/AssignableControlNode.h"
#include "Model/Control/ControlRoom.h"
#include "Model/LayerList.h"
#include "Model/MasterControl.h"
#include "Model/Project.h"

namespace apptest
{
// A controller value through a control-tree leaf, announced by the tick's walk of the tree.
inline void SendToLeaf(const wchar_t* path, float value, TriggerSource source)
{
    AssignableControlNode* leaf = ControlRoom::Instance()->GetControlNode(path);
    ASSERT_NE(leaf, nullptr) << path;
    leaf->SetTriggerSource(source);
    leaf->SetValue(value, true);
    leaf->SetChanged();
    ControlRoom::Instance()->GetRoot().Trigger();
}

// The model with its layer list, master control and project (after what the test sets up in
// beforeModel), an application host of the test's kind (makeHost) and the stack layer dispatcher.
// At the end every layer is reset, the model goes, then what the test closes in closeServices, then
// the dispatcher and the host.
class ApplicationTest : public modeltest::ModelTest
{
protected:
    void SetUp() override
    {
        ModelTest::SetUp();
        if (HasFatalFailure())
            return;
        beforeModel();
        T_Singleton<LayerList>::Instance();
        MasterControl::Instance()->Init();
        ASSERT_TRUE(Project::Instance()->Init());
        ApplicationHost::Install(makeHost());
        LayerDispatcher::Install(new StackLayerDispatcher());
    }

    void TearDown() override
    {
        for (int i = 0; i < LayerList::kLayerCount; ++i)
            LayerList::Instance()->GetLayer(i).Reset();
        ModelTest::TearDown();
        closeServices();
        LayerDispatcher::Uninstall();
        ApplicationHost::Uninstall();
    }

    // What the test needs in place before the model starts.
    virtual void beforeModel() {}
    // The host to install; the fixture owns it until the end.
    virtual ApplicationHost* makeHost() { return new ApplicationHost(); }
    // Services of the test that go after the model and before the host.
    virtual void closeServices() {}
};
} // namespace apptest
