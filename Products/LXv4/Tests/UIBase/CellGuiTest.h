/*
 * Brings up a whole project around the test window in SetUp and takes it down in TearDown, so that
 * a test body can load a visual into a cell, trigger it and read back its layer and variables.
 * SetUp goes from paths, model host and clock to the project, and then to the host, dispatcher and
 * recorder that work on it. TearDown removes the views first and empties the layers before it
 * uninstalls those services. The raw pointers are borrowed: the fixture deletes none of them, and
 * they are meant for use between the two calls.
 */
#pragma once

// Trigger cell and bank view tests: the kit's toolkit and skins, and a project with its layers,
// dispatcher, undo history and action recorder, on a clock the test sets. The model's host opens
// every visual path (one record per path).

#include <memory>

#include "../Model/ModelTestSupport.h"
#include "ActionRecorder/ActionRecorderService.h"
#include "ActionRecorder/ActionTargetDirectory.h"
#include "ActionRecorder/MorvaneActionRecording.h"
#include "Application/ApplicationHost.h"
#include "Application/CellActionTargets.h"
#include "Application/CommandProcessor.h"
#include "Application/StackLayerDispatcher.h"
#include "Framework/TimeService.h"
#include "KitGuiTest.h"
#include "Model/Bank.h"
#include "Model/BankSet.h"
#include "Model/Cell.h"
#include "Model/FourCC.h"
#include "Testing/FakeClock.h"

class CellGuiTest : public KitGuiTest
{
protected:
    // The program's mode and learn mode as a test sets them.
    class Host : public ApplicationHost
    {
    public:
        int GetMode() override { return mode; }
        int GetMappingEditionMode() override { return learn; }
        std::wstring ChooseFileToOpen(const wchar_t*, const wchar_t*) override { return chosen; }
        std::wstring ChooseFileToSave(const wchar_t*, const wchar_t*) override { return chosen; }
        int mode = 0;
        int learn = 0;
        std::wstring chosen; // what the file dialogs answer (empty: cancelled)
    };

    void SetUp() override
    {
        KitGuiTest::SetUp();
        // A skip or a fatal assertion in the base SetUp returns from that function alone, so it
        // has to be asked for here. TearDown still runs after an early return, which is why it
        // tests frame_ and the layer list before using them.
        if (IsSkipped() || HasFatalFailure())
            return;
        std::filesystem::create_directories(home_ + "/bin");
        std::filesystem::create_directories(home_ + "/.local/share/Zentil/Morvane");
        Path::SetAlias(L"bin", Wide(home_ + "/bin").c_str());
        Path::SetAlias(L"userres", Wide(home_ + "/.local/share/Zentil/Morvane").c_str());
        modelHost_ = new modeltest::TestHost;
        ModelHost::Install(modelHost_);
        clock_ = std::make_unique<ScopedFakeClock>();
        // The fake clock is in place before this reset, so a time service made from here on starts
        // on the test's time. TearDown keeps the reverse order: service first, then clock.
        T_Singleton<TimeService>::Reset();
        T_Singleton<LayerList>::Instance();
        MasterControl::Instance()->Init();
        ASSERT_TRUE(Project::Instance()->Init());
        host_ = new Host;
        ApplicationHost::Install(host_);
        LayerDispatcher::Install(new StackLayerDispatcher());
        ActionTargetDirectory::Install(new CellActionTargets());
        ActionFactory::Install(new MorvaneActionFactory());
        ActionRecorderService::Instance()->Init();
        // The recorder gets the address of a fixture member, so TearDown must reset the service
        // before the fixture goes.
        ActionRecorderService::Instance()->SetCurrentRecording(&recording_);
        matrix_ = Project::Instance()->GetBankSet(BankSetType_Matrix);
        keyboard_ = Project::Instance()->GetBankSet(BankSetType_Keyboard);
        matrix_->SetActiveBank(matrix_->GetBank(0));
        keyboard_->SetActiveBank(keyboard_->GetBank(0));
    }

    void TearDown() override
    {
        if (frame_)
            frame_->DestroyChildren();
        Pump();
        T_Singleton<CommandProcessor>::Reset();
        T_Singleton<ActionRecorderService>::Reset();
        if (LayerList::Exists())
            for (int i = 0; i < LayerList::kLayerCount; ++i)
                LayerList::Instance()->GetLayer(i).Reset();
        ActionTargetDirectory::Uninstall();
        ActionFactory::Uninstall();
        LayerDispatcher::Uninstall();
        ApplicationHost::Uninstall();
        modeltest::ResetModel();
        T_Singleton<TimeService>::Reset();
        clock_.reset();
        KitGuiTest::TearDown();
    }

    void Load(LXv4::Cell& cell, const wchar_t* path)
    {
        // A failed assertion leaves Load, not the calling test, which runs on with the cell as it
        // is.
        ASSERT_TRUE(ApplicationHost::Get().SetCellVisual(cell, path));
    }
    static bool Playing(LXv4::Cell& cell)
    {
        return LayerDispatcher::Instance()->FindRunningLayer(cell) != nullptr;
    }
    static float Var(LXv4::Cell& cell, int id)
    {
        WatchedVariable* v = cell.FindVariable(id);
        // A missing variable reads as -1, so a comparison with an expected value of zero or more
        // fails instead of crashing.
        return v ? v->GetFloat() : -1.0f;
    }
    static std::wstring VisualPath(LXv4::Cell& cell)
    {
        return cell.GetVisual() ? ModelHost::Get().GetVisualPath(cell.GetVisual()) : std::wstring();
    }

    static wxMouseEvent Mouse(wxEventType type, int x, int y, bool left = false)
    {
        wxMouseEvent event(type);
        event.m_x = x;
        event.m_y = y;
        event.m_leftDown = left;
        return event;
    }

    modeltest::TestHost* modelHost_ = nullptr;
    Host* host_ = nullptr;
    std::unique_ptr<ScopedFakeClock> clock_;
    MorvaneActionRecording recording_;
    BankSet* matrix_ = nullptr;
    BankSet* keyboard_ = nullptr;
};
