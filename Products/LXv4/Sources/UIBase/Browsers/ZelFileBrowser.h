#pragma once

#include <string>
#include <vector>

#include <wx/defs.h>
#include <wx/dirctrl.h>

class ZelKeyEater;

// The file browser ("ID_DIRCTRL"): the folder tree of the machine, with the home folder and the
// mounted volumes as sections beside "/". Media files are previewed on selection (with auto
// preview), activation and press; files and folders are dragged as paths; opening a path follows
// the deepest section that holds it. GUI thread only.
class ZelFileBrowser : public wxGenericDirCtrl
{
public:
    ZelFileBrowser();
    ~ZelFileBrowser() override;

    void Init() override;
    wxTreeItemId FindChild(wxTreeItemId parent, const wxString& path, bool& done) override;

    // The handlers the main window binds on the tree.
    void OnFileStartDrag(wxTreeEvent& event);
    void OnFileEndDrag(wxTreeEvent& event);
    void OnSelect(wxTreeEvent& event);

    // The child that opening `path` goes through: of the children's paths that begin the path
    // (compared with '/' after each, backslashes read as '/', letter case kept), the longest; -1
    // for none. done tells whether that child is the path itself.
    static int FindBestChild(const std::vector<std::wstring>& childPaths, const std::wstring& path,
                             bool& done);

protected:
    wxTreeCtrl* CreateTreeCtrl(wxWindow* parent, wxWindowID id, const wxPoint& position, const wxSize& size,
                               long style) override;
    void SetupSections() override;

private:
    void bindHandlers();
    void OnActivate(wxTreeEvent& event);
    void OnLeftDown(wxMouseEvent& event);

    ZelKeyEater* keyEater_ = nullptr;
    bool bound_ = false;

    wxDECLARE_DYNAMIC_CLASS_NO_COPY(ZelFileBrowser);
};
