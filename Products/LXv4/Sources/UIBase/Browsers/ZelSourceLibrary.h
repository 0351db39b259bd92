#pragma once

#include <string>

#include <wx/bitmap.h>
#include <wx/treectrl.h>

#include "Framework/Path.h"
#include "UIBase/Browsers/BrowserTree.h"

class Camera;
class ZelKeyEater;
class wxMenu;

// The source browser ("ID_SOURCE_TREE"): the live inputs, the generators (those receiving other
// programs' frames apart), the Flash text animations and the compositions, previewed, dragged as
// their paths, and the cameras set up through a context menu. Built once. GUI thread only.
class ZelSourceLibrary : public wxTreeCtrl
{
public:
    enum Category
    {
        LiveInputs,
        GPULiveInputs,
        LiveGenerators,
        FlashTexts,
        UserCompositions,
        SystemCompositions,
        kCategories
    };
    static const wchar_t* const kCategoryNames[kCategories];

    // What an item stands for: its visual path and the previewer's origin for it.
    struct ItemSource
    {
        Path path;
        int origin = 0;
        // Cameras, texts and compositions are previewed only when the path names something.
        bool previewNeedsFile = false;
    };

    ZelSourceLibrary();
    ~ZelSourceLibrary() override;

    // Re-finds the cameras and collects the texts, then builds the tree; always true.
    bool Init();
    void SetSourcePreview(const wxTreeItemId& item);

    // The categories and items the services give now, in the tree's order ("Live Inputs" only
    // when the camera handler has an enumerator slot).
    static BrowserTreeContent Content();
    // The source of an item of a category by its text; false when there is none.
    static bool FindSource(const std::wstring& category, const std::wstring& text, ItemSource& source);
    // The setup menu of a camera: the entries it supports, "Deinterlace" for a capture device, the
    // input connections and display modes of a capture card.
    static void BuildCameraMenu(wxMenu& menu, Camera& camera);
    // Runs a command of that menu on the camera.
    static void RunCameraCommand(Camera& camera, int command);

    // Null until the tree is built; the category item of a kind (invalid when absent).
    wxTreeItemId GetCategoryItem(Category category) const { return categories_[category]; }

private:
    bool isCategory(const wxTreeItemId& item) const;
    bool findSource(const wxTreeItemId& item, ItemSource& source) const;
    // The camera of an item under "Live Inputs", or null.
    Camera* findCamera(const wxTreeItemId& item) const;
    void OnActivate(wxTreeEvent& event);
    void OnBeginDrag(wxTreeEvent& event);
    void OnRightClick(wxTreeEvent& event);
    void OnSetupMenu(wxCommandEvent& event);
    void OnSelect(wxTreeEvent& event);
    void OnLeftDown(wxMouseEvent& event);

    wxTreeItemId categories_[kCategories];
    ZelKeyEater* keyEater_;
    wxBitmap blank_;

    wxDECLARE_DYNAMIC_CLASS_NO_COPY(ZelSourceLibrary);
};
