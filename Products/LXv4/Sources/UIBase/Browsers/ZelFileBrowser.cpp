/*
 * Shows the machine's folders as a tree and turns what the user does with its items into previews
 * and path drags. Creating the tree pushes a key-eating handler on it and binds the browser's own
 * handlers, guarded so that this happens once. The sections are the starting points for opening a
 * path, which goes down through the child whose path is the longest beginning of it. Previews and
 * drags first check the file type, and an unknown type gets neither.
 */
#include "UIBase/Browsers/ZelFileBrowser.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include <wx/treectrl.h>

#include "Framework/FileType.h"
#include "Framework/Path.h"
#include "Model/PreviewerControl.h"
#include "UIBase/Browsers/BrowserSupport.h"
#include "UIBase/Widgets/ZelKeyEater.h"

wxIMPLEMENT_DYNAMIC_CLASS(ZelFileBrowser, wxGenericDirCtrl);

namespace
{
constexpr const char* kLogName = "ZelFileBrowser";

// The path with one '/' at its end.
std::wstring withSeparator(std::wstring path)
{
    // All trailing slashes go before one is added, so "/mnt//" gives "/mnt/" and "/" becomes empty
    // and then "/" again.
    while (!path.empty() && path.back() == L'/')
        path.pop_back();
    return path + L'/';
}

std::wstring itemPath(wxTreeCtrl* tree, const wxTreeItemId& item)
{
    if (!tree || !item.IsOk())
        return std::wstring();
    // The cast gives null for an item without data or with data of another type, and the path is
    // then empty.
    auto* data = dynamic_cast<wxDirItemData*>(tree->GetItemData(item));
    return data ? data->m_path.ToStdWstring() : std::wstring();
}

int fileType(const std::wstring& path)
{
    return Path(path).GetFileType();
}

// The folders where removable and mounted volumes appear, one per line of the section list.
std::vector<std::filesystem::path> volumeFolders()
{
    std::vector<std::filesystem::path> folders;
    const char* user = std::getenv("USER");
    // With USER set to "user1" this looks in /media/user1, /run/media/user1 and /mnt; without
    // USER, in /media/ and /run/media/ themselves and /mnt.
    for (const std::string& base : {std::string("/media/") + (user ? user : ""),
                                    std::string("/run/media/") + (user ? user : ""), std::string("/mnt")})
    {
        // The error_code overloads keep a missing or unreadable folder from throwing; the search
        // goes on with the next base. An error from is_directory skips just that entry, because
        // increment sets the code anew before the loop tests it.
        std::error_code error;
        for (std::filesystem::directory_iterator it(base, error), end; !error && it != end;
             it.increment(error))
            if (it->is_directory(error))
                folders.push_back(it->path());
    }
    // Directory iteration has no defined order; sorting keeps the sections in the same order from
    // run to run.
    std::sort(folders.begin(), folders.end());
    return folders;
}
} // namespace

// The window is left to a later Create. Only then does the virtual call to CreateTreeCtrl reach
// this class, since a base constructor cannot call an override of a derived class.
ZelFileBrowser::ZelFileBrowser() = default;

ZelFileBrowser::~ZelFileBrowser()
{
    // The tree is a child window and still exists here. The handler must be unlinked from it
    // before either is destroyed, and unlinking does not delete it.
    if (keyEater_ && GetTreeCtrl())
    {
        GetTreeCtrl()->RemoveEventHandler(keyEater_);
        delete keyEater_;
    }
}

void ZelFileBrowser::Init()
{
    // The directory control's own initialisation runs in its constructor; run again once the tree
    // exists, it would make the control forget its tree.
    if (!GetTreeCtrl())
        wxGenericDirCtrl::Init();
    bindHandlers();
}

void ZelFileBrowser::bindHandlers()
{
    // Both Init and CreateTreeCtrl come here; a second Bind would run each handler twice per
    // event.
    if (bound_)
        return;
    bound_ = true;
    Bind(wxEVT_TREE_ITEM_ACTIVATED, &ZelFileBrowser::OnActivate, this);
    Bind(wxEVT_LEFT_DOWN, &ZelFileBrowser::OnLeftDown, this);
}

wxTreeCtrl* ZelFileBrowser::CreateTreeCtrl(wxWindow* parent, wxWindowID id, const wxPoint& position,
                                           const wxSize& size, long style)
{
    wxTreeCtrl* tree = wxGenericDirCtrl::CreateTreeCtrl(parent, id, position, size, style);
    if (tree && !keyEater_)
    {
        keyEater_ = new ZelKeyEater();
        tree->PushEventHandler(keyEater_);
    }
    // Creating the control does not run Init: the handlers are bound with its tree.
    bindHandlers();
    return tree;
}

void ZelFileBrowser::SetupSections()
{
    const char* home = std::getenv("HOME");
    std::error_code error;
    // An unset or empty HOME, or one that is no folder, adds no section.
    if (home && *home && std::filesystem::is_directory(home, error))
        AddSection(wxString::FromUTF8(home), wxS("Home"), wxFileIconsTable::folder);
    AddSection(wxS("/"), wxS("/"), wxFileIconsTable::computer);
    for (const std::filesystem::path& volume : volumeFolders())
        AddSection(wxString::FromUTF8(volume.string()), wxString::FromUTF8(volume.filename().string()),
                   wxFileIconsTable::drive);
}

// With children "/home/user1" and "/", the path "/home/user1/clips" matches both; the first wins
// with 12 characters against 1, and done is false because the sought path has 18. On equal lengths
// the earlier child is kept.
int ZelFileBrowser::FindBestChild(const std::vector<std::wstring>& childPaths, const std::wstring& path,
                                  bool& done)
{
    std::wstring sought = path;
    std::replace(sought.begin(), sought.end(), L'\\', L'/');
    sought = withSeparator(sought);
    int best = -1;
    std::size_t bestLength = 0;
    for (std::size_t i = 0; i < childPaths.size(); ++i)
    {
        if (childPaths[i].empty())
            continue;
        // The closing slash makes whole folder names match: "/mnt/disk1" is no beginning of
        // "/mnt/disk10".
        const std::wstring child = withSeparator(childPaths[i]);
        if (child.size() <= sought.size() && sought.compare(0, child.size(), child) == 0 &&
            (best < 0 || child.size() > bestLength))
        {
            best = static_cast<int>(i);
            bestLength = child.size();
        }
    }
    // The child is already known to begin the path, so equal lengths mean equal paths.
    done = best >= 0 && bestLength == sought.size();
    return best;
}

wxTreeItemId ZelFileBrowser::FindChild(wxTreeItemId parent, const wxString& path, bool& done)
{
    done = false;
    wxTreeCtrl* tree = GetTreeCtrl();
    if (!tree || !parent.IsOk())
        return wxTreeItemId();
    // Both lists grow together, so one index serves both. A child without a path adds an empty
    // string, which FindBestChild passes over.
    std::vector<wxTreeItemId> items;
    std::vector<std::wstring> paths;
    wxTreeItemIdValue cookie;
    for (wxTreeItemId child = tree->GetFirstChild(parent, cookie); child.IsOk();
         child = tree->GetNextChild(parent, cookie))
    {
        items.push_back(child);
        paths.push_back(itemPath(tree, child));
    }
    const int best = FindBestChild(paths, path.ToStdWstring(), done);
    return best < 0 ? wxTreeItemId() : items[best];
}

void ZelFileBrowser::OnActivate(wxTreeEvent& event)
{
    event.Skip();
    // GetFilePath is empty when a folder is selected, so activating a folder previews nothing and
    // the skipped event lets the control expand it.
    const std::wstring path = GetFilePath().ToStdWstring();
    if (!path.empty() && fileType(path) != FILETYPE_UNKNOWN)
        BrowserSupport::PreviewFile(Path(path), SPO_File);
}

void ZelFileBrowser::OnLeftDown(wxMouseEvent& event)
{
    event.Skip();
    const std::wstring path = GetFilePath().ToStdWstring();
    if (!path.empty() && fileType(path) != FILETYPE_UNKNOWN)
        BrowserSupport::PreviewFile(Path(path), SPO_File);
}

void ZelFileBrowser::OnSelect(wxTreeEvent& event)
{
    event.Skip();
    if (!BrowserSupport::IsAutoPreview())
        return;
    const std::wstring path = itemPath(GetTreeCtrl(), event.GetItem());
    if (path.empty())
        return;
    const int type = fileType(path);
    // Folders are excluded by type here because itemPath, unlike GetFilePath, returns their paths
    // too.
    if (type != FILETYPE_UNKNOWN && type != FILETYPE_DIRECTORY)
        BrowserSupport::PreviewFile(Path(path), SPO_File);
}

void ZelFileBrowser::OnFileEndDrag(wxTreeEvent& event)
{
    event.Skip();
}

void ZelFileBrowser::OnFileStartDrag(wxTreeEvent& event)
{
    RunBrowserHandler(kLogName,
                      [&]
                      {
                          wxTreeCtrl* tree = GetTreeCtrl();
                          // A null tree gives an empty path, so the test below also guards the
                          // later uses of tree.
                          const std::wstring path = itemPath(tree, event.GetItem());
                          if (path.empty())
                              return;
                          tree->SelectItem(event.GetItem());
                          // Folders have a known type and can be dragged; an item of unknown type
                          // is selected but not dragged.
                          if (fileType(path) == FILETYPE_UNKNOWN)
                              return;
                          BrowserSupport::Drag(*tree, ZelTransferDataType_Path, path);
                      });
    // The early returns above leave only the lambda, so the frame is refreshed in those cases too.
    BrowserSupport::RefreshFrame(*this);
}
