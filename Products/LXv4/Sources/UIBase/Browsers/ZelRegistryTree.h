#pragma once

#include <wx/bitmap.h>
#include <wx/treectrl.h>

#include "UIBase/Browsers/BrowserTree.h"
#include "UIBase/DnD/ZelTransferData.h"

class ZelKeyEater;

// The tree of a registry of effects or transitions by category: preview on selection (with auto
// preview), activation and press, and a drag of an entry's name. Built once. GUI thread only.
class ZelRegistryTree : public wxTreeCtrl
{
public:
    // What tells the two registry browsers apart.
    struct Kind
    {
        const wchar_t* rootText;
        const wchar_t* icon;
        ZelTransferDataType dragType;
        bool consumesActivation; // a double-click on a category then does not toggle it
        const char* logName;
    };

    ~ZelRegistryTree() override;

protected:
    explicit ZelRegistryTree(const Kind& kind);
    // Binds the handlers and fills the tree.
    void Build(const BrowserTreeContent& content);
    // Previews the entry of that name; nothing when the registry does not know it.
    virtual void PreviewEntry(const wxString& name) = 0;

private:
    bool isEntry(const wxTreeItemId& item) const;
    void previewItem(const wxTreeItemId& item);
    void OnBeginDrag(wxTreeEvent& event);
    void OnSelect(wxTreeEvent& event);
    void OnActivate(wxTreeEvent& event);
    void OnLeftDown(wxMouseEvent& event);

    Kind kind_;
    ZelKeyEater* keyEater_;
    wxBitmap blank_;

    wxDECLARE_ABSTRACT_CLASS(ZelRegistryTree);
};
