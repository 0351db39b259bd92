// The application object's files: projects, the mixer state, bank files and mapping templates.

#include <exception>

#include <tinyxml.h>
#include <wx/filedlg.h>
#include <wx/msgdlg.h>

#include "Application/ApplicationHost.h"
#include "Application/CommandProcessor.h"
#include "Application/Feedback/FeedbackManager.h"
#include "Application/LayerDispatcher.h"
#include "Application/MappingTemplateHelper.h"
#include "Model/Persistency/FileExtension.h"
#include "Model/Persistency/ProjectFile.h"
#include "Framework/Breakpad.h"
#include "Framework/Path.h"
#include "Framework/Trace.h"
#include "Model/Bank.h"
#include "Model/BankSet.h"
#include "Model/LayerList.h"
#include "Model/Mappings/MappingTemplate.h"
#include "Model/Project.h"
#include "Model/VisualLibrary.h"
#include "UI/LXApplication.h"
#include "UI/LXFrame.h"
#include "UI/LayoutManager.h"

namespace
{
// Both argument-less mixer state methods below take their path from here, so what one writes the
// other reads back.
const wchar_t* const kMixerStateFile = L"prefs:Morvane_mixer_state.xml";
}

bool LXApplication::Load(const Path& path)
{
    // Mapping edition ends before the file is even checked, so a refused file also leaves the
    // edition mode at 0.
    SetMappingEditionMode(0);
    Project& project = *Project::Instance();
    const std::wstring file = path.GetPath();
    // The file is checked before the open project is touched; should the restore still fail,
    // the project comes back from its own text.
    if (ProjectFile::Check(file) != ProjectFile::Loaded)
        return false;
    // Taken before the load starts, because a load that fails partway may already have altered the
    // project; this text is the way back.
    const std::wstring previous = project.ToString();
    if (ProjectFile::Load(project, file) == ProjectFile::Loaded)
    {
        // Cleared before the event goes out, so observers of the project change already find the
        // new project unmodified.
        modified_ = false;
        LXApplicationEvent::ProjectChange event;
        notify(event);
        return true;
    }
    Trace::UserLog(__FILE_NAME__, __LINE__, L"Error: %ls did not restore; the previous project is kept",
                   file.c_str());
    // Whatever the failed load left behind is closed first, so the old text is read into a closed
    // project.
    project.Close();
    if (!project.FromString(previous))
    {
        // Last resort when the old text does not restore either: the user gets a freshly
        // initialised project, and the result is still false.
        project.Close();
        project.Init();
    }
    return false;
}

bool LXApplication::Save(const Path& path)
{
    if (hasFrame())
        LayoutManager::Instance()->SavePerspective();
    SetMappingEditionMode(0);
    const std::wstring file = path.GetPath();
    // Starts as false so that an exception and a plain refusal by ProjectFile::Save end in the
    // same error branch.
    bool saved = false;
    try
    {
        saved = ProjectFile::Save(*Project::Instance(), file);
    }
    catch (const std::exception& e)
    {
        Trace::UserLog(__FILE_NAME__, __LINE__, L"Exception [%s]", e.what());
    }
    if (!saved)
    {
        // The previous file is whole and the project keeps its unsaved mark.
        Trace::UserLog(__FILE_NAME__, __LINE__, L"Error: the project could not be saved to %ls",
                       file.c_str());
        if (hasFrame())
            wxMessageBox(wxS("The project could not be saved."), wxS("Zentil Morvane"), wxOK | wxICON_ERROR,
                         frame_);
        return false;
    }
    modified_ = false;
    return true;
}

void LXApplication::New()
{
    // Same order as in Load: mapping edition ends while the old project still exists, then the
    // project is replaced.
    SetMappingEditionMode(0);
    Project::Instance()->Close();
    Project::Instance()->Init();
    if (hasFrame())
        frame_->OnProjectChanged();
    // The mark is cleared after Close, Init and the frame's own update, so a change flagged during
    // those steps does not leave the new project marked as modified.
    modified_ = false;
    LXApplicationEvent::ProjectChange event;
    notify(event);
}

// Works from the outside in: observers, parameter panel and frame are reset while the project
// still exists, then the layers, and only then is the project singleton shut down. The dispatcher
// must come after the layer list, and the layer event comes last so that it reports the selection
// left after the reset.
void LXApplication::Reset()
{
    LXApplicationEvent::ResetEvent resetEvent;
    notify(resetEvent);
    SetMappingEditionMode(0);
    ResetParameterPanel();
    if (hasFrame())
        frame_->OnReset();
    LayerList::Instance()->Reset();
    T_Singleton<Project>::Shutdown();
    VisualLibrary::Instance()->Reset();
    CommandProcessor::Instance()->Reset();
    LayerDispatcher* dispatcher = LayerDispatcher::Instance();
    // In mixer mode this locks every layer again, which the layer list's reset has just undone.
    if (dispatcher)
        dispatcher->Reset();
    // Without a dispatcher the event carries null, which LayerChange allows, so its observers must
    // check the pointer.
    Layer* selected = dispatcher ? dispatcher->GetSelectedLayer() : nullptr;
    LXApplicationEvent::LayerChange layerEvent(selected);
    notify(layerEvent, selected);
}

bool LXApplication::SaveMixerState(const Path& path)
{
    const std::wstring file = path.GetPath();
    try
    {
        // A false result does not return here: it falls through to the same error line and false
        // return as an exception.
        if (MixerStateFile::Save(file))
            return true;
    }
    catch (const std::exception& e)
    {
        Trace::UserLog(__FILE_NAME__, __LINE__, L"Exception [%s]", e.what());
    }
    catch (...)
    {
        Trace::UserLog(__FILE_NAME__, __LINE__, L"%ls", L"Unknown exception");
    }
    // Reported, and the close goes on: the previous file stays whole.
    Trace::UserLog(__FILE_NAME__, __LINE__, L"Error: the mixer state could not be saved to %ls",
                   file.c_str());
    return false;
}

bool LXApplication::RestoreMixerState(const Path& path)
{
    // A path where nothing exists passes the test below and goes on to MixerStateFile::Restore,
    // whose result decides; only an existing non-file is turned away here.
    const std::wstring file = path.GetPath();
    // Only a file is read: whatever else stands there is left alone and reported.
    if (path.Exists() && !path.IsFile())
    {
        Trace::UserLog(__FILE_NAME__, __LINE__, L"Error: the mixer state %ls is not a file", file.c_str());
        return false;
    }
    bool restored = false;
    try
    {
        restored = MixerStateFile::Restore(file);
    }
    catch (const std::exception& e)
    {
        Trace::UserLog(__FILE_NAME__, __LINE__, L"Exception [%s]", e.what());
    }
    catch (...)
    {
        Trace::UserLog(__FILE_NAME__, __LINE__, L"%ls", L"Unknown exception");
    }
    LayerList& layers = *LayerList::Instance();
    // Runs after a failed restore too, since one that threw midway may already have changed some
    // layers. Announcing all of them brings the listeners in line with the model whatever the
    // outcome.
    for (int i = 0; i < LayerList::kLayerCount; ++i)
        OnLayerChanged(&layers.GetLayer(i));
    if (hasFrame())
        frame_->UpdateSurfaceList();
    return restored;
}

bool LXApplication::SaveMixerState()
{
    return SaveMixerState(Path(kMixerStateFile));
}

bool LXApplication::RestoreMixerState()
{
    return RestoreMixerState(Path(kMixerStateFile));
}

bool LXApplication::ImportBank(Bank& bank)
{
    // wxFD_CHANGE_DIR moves the whole process's working directory to the chosen folder, so
    // relative paths used later resolve from there.
    wxFileDialog chooser(hasFrame() ? frame_ : nullptr, wxS("Choose a file"), wxString(), wxString(),
                         wxS("*.lxbank"), wxFD_OPEN | wxFD_FILE_MUST_EXIST | wxFD_CHANGE_DIR,
                         wxDefaultPosition, wxDefaultSize, wxS("filedlg"));
    // Cancelling gives false, just as a failed import does; the caller cannot tell the two apart.
    if (chooser.ShowModal() != wxID_OK)
        return false;
    return ImportBankFile(bank, chooser.GetPath().ToStdWstring());
}

bool LXApplication::ExportBank(Bank& bank)
{
    // The dialog itself asks before an existing file is replaced, so the path passed on has
    // already been confirmed.
    wxFileDialog chooser(hasFrame() ? frame_ : nullptr, wxS("Choose a file"), wxString(), wxString(),
                         wxS("*.lxbank"), wxFD_SAVE | wxFD_OVERWRITE_PROMPT | wxFD_CHANGE_DIR,
                         wxDefaultPosition, wxDefaultSize, wxS("filedlg"));
    if (chooser.ShowModal() != wxID_OK)
        return false;
    return ExportBankFile(bank, chooser.GetPath().ToStdWstring());
}

bool LXApplication::ImportBankFile(Bank& bank, const std::wstring& path)
{
    // The class-qualified name switches off virtual dispatch. Should the host be this very object,
    // a plain virtual call would come straight back here and recurse without end.
    return ApplicationHost::Get().ApplicationHost::ImportBankFile(bank, path);
}

bool LXApplication::ExportBankFile(Bank& bank, const std::wstring& path)
{
    // Qualified for the same reason as in ImportBankFile.
    return ApplicationHost::Get().ApplicationHost::ExportBankFile(bank, path);
}

void LXApplication::LoadMappingTemplate(MappingTemplate* mappingTemplate)
{
    if (!mappingTemplate)
        return;
    // Kept in a variable so that freeze and thaw go together: with no frame it is null and both
    // are skipped.
    LayoutManager* layout = hasFrame() ? LayoutManager::Instance() : nullptr;
    if (layout)
        layout->FreezeAll();
    // The core applies it through this program's facade (mode, mappings, matrix size, layouts).
    try
    {
        // No exception may leave this block, because ThawAll below has to run or the layout would
        // stay frozen.
        MappingTemplateHelper::Apply(*mappingTemplate);
    }
    catch (const std::exception& e)
    {
        Trace::UserLog(__FILE_NAME__, __LINE__, L"Exception [%s] for %ls %ls", e.what(), L"templateName",
                       mappingTemplate->GetName().c_str());
        Breakpad::Dump();
    }
    catch (...)
    {
        Trace::UserLog(__FILE_NAME__, __LINE__, L"Unknown exception for %ls %ls", L"templateName",
                       mappingTemplate->GetName().c_str());
        Breakpad::Dump();
    }
    if (layout)
        layout->ThawAll();
}
