/*
 * Drives a two-level tree of categories and entries for the browsers derived from it. Build binds
 * the handlers and fills the tree; the handlers pass the text of an entry to the derived class's
 * PreviewEntry or start a drag with it. The Kind given at construction supplies the texts, icon,
 * drag type and activation behaviour.
 */
#include "UIBase/Browsers/ZelRegistryTree.h"

#include "UIBase/Browsers/BrowserSupport.h"
#include "UIBase/Widgets/ZelKeyEater.h"

wxIMPLEMENT_ABSTRACT_CLASS(ZelRegistryTree, wxTreeCtrl);

ZelRegistryTree::ZelRegistryTree(const Kind& kind) : kind_(kind), keyEater_(new ZelKeyEater())
{
    PushEventHandler(keyEater_);
}

ZelRegistryTree::~ZelRegistryTree()
{
    // The pushed handler has to be unlinked before the base destructor runs, and it is owned here.
    RemoveEventHandler(keyEater_);
    delete keyEater_;
}

void ZelRegistryTree::Build(const BrowserTreeContent& content)
{
    // A second call would bind these again and run each handler twice.
    Bind(wxEVT_TREE_BEGIN_DRAG, &ZelRegistryTree::OnBeginDrag, this);
    Bind(wxEVT_TREE_SEL_CHANGED, &ZelRegistryTree::OnSelect, this);
    Bind(wxEVT_TREE_ITEM_ACTIVATED, &ZelRegistryTree::OnActivate, this);
    Bind(wxEVT_LEFT_DOWN, &ZelRegistryTree::OnLeftDown, this);
    DeleteAllItems();
    BrowserTree::SetImages(*this, blank_, {kind_.icon}, true);
    BrowserTree::Fill(*this, kind_.rootText, content);
}

bool ZelRegistryTree::isEntry(const wxTreeItemId& item) const
{
    // An entry is told by having no children, not by its depth.
    return item.IsOk() && !ItemHasChildren(item);
}

void ZelRegistryTree::previewItem(const wxTreeItemId& item)
{
    if (isEntry(item))
        PreviewEntry(GetItemText(item));
}

void ZelRegistryTree::OnSelect(wxTreeEvent& event)
{
    if (BrowserSupport::IsAutoPreview())
        previewItem(event.GetItem());
    event.Skip();
}

void ZelRegistryTree::OnActivate(wxTreeEvent& event)
{
    previewItem(event.GetItem());
    if (!kind_.consumesActivation)
        event.Skip();
}

void ZelRegistryTree::OnLeftDown(wxMouseEvent& event)
{
    // The item selected before this press: the press may select another one.
    if (BrowserSupport::IsAutoPreview())
        previewItem(GetSelection());
    event.Skip();
}

void ZelRegistryTree::OnBeginDrag(wxTreeEvent& event)
{
    const wxTreeItemId item = event.GetItem();
    if (!isEntry(item))
        return;
    RunBrowserHandler(kind_.logName,
                      [&] { BrowserSupport::Drag(*this, kind_.dragType, GetItemText(item).ToStdWstring()); });
    BrowserSupport::RefreshFrame(*this);
}
