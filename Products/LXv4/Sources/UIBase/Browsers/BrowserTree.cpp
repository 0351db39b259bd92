/*
 * Fills a tree control with categories and their entries, reads that content back, and gives the
 * tree its pictures. Entries refer to pictures by position in the image list, so SetImages keeps
 * exactly one slot per path whatever fails to load. Fill and Read use the same two-level shape
 * below the root.
 */
#include "UIBase/Browsers/BrowserTree.h"

#include <memory>

#include <wx/dcmemory.h>
#include <wx/image.h>
#include <wx/imaglist.h>
#include <wx/treectrl.h>

#include "Framework/Path.h"
#include "Framework/ZelResourcesService.h"

void BrowserTree::SetImages(wxTreeCtrl& tree, wxBitmap& blank, const std::vector<const wchar_t*>& paths,
                            bool asImage)
{
    auto* images = new wxImageList(kImageSize, kImageSize, true, 1);
    // Assigning, as opposed to setting, hands the list to the tree, which deletes it.
    tree.AssignImageList(images);
    blank.Create(kImageSize, kImageSize);
    {
        // The inner block ends the DC before the bitmap is used: a bitmap still selected into a
        // memory DC must not be added to the list.
        wxMemoryDC dc(blank);
        dc.SetBackground(*wxWHITE_BRUSH);
        dc.Clear();
    }
    images->Add(blank);
    ZelResourcesService* resources = ZelResourcesService::Instance();
    for (const wchar_t* text : paths)
    {
        const Path path(text, true);
        std::unique_ptr<wxBitmap> picture;
        if (resources && asImage)
        {
            std::unique_ptr<wxImage> image(resources->CreateWxImage(path, wxBITMAP_TYPE_ANY));
            if (image && image->IsOk())
                picture = std::make_unique<wxBitmap>(*image, wxBITMAP_SCREEN_DEPTH, 1.0);
        }
        else if (resources)
            picture.reset(resources->CreateWxBitmap(path, wxBITMAP_TYPE_ANY));
        // The list takes one picture size only, so others are rescaled to 15 x 15. Each branch
        // adds one image: with three paths the second is always image 2, even when the first could
        // not be read.
        if (picture && picture->IsOk() && picture->GetWidth() == kImageSize &&
            picture->GetHeight() == kImageSize)
            images->Add(*picture);
        else if (picture && picture->IsOk())
            images->Add(wxBitmap(picture->ConvertToImage().Rescale(kImageSize, kImageSize)));
        else
            images->Add(blank);
    }
}

std::vector<wxTreeItemId> BrowserTree::Fill(wxTreeCtrl& tree, const wchar_t* rootText,
                                            const BrowserTreeContent& content)
{
    std::vector<wxTreeItemId> categories;
    const wxTreeItemId root = tree.AddRoot(rootText);
    for (const BrowserCategory& category : content)
    {
        const wxTreeItemId item = tree.AppendItem(root, category.name);
        for (const std::wstring& entry : category.items)
            tree.AppendItem(item, entry, category.image);
        categories.push_back(item);
    }
    // Expanded after all entries are in, and childless categories are passed over.
    for (const wxTreeItemId& item : categories)
        if (tree.ItemHasChildren(item))
            tree.Expand(item);
    return categories;
}

BrowserTreeContent BrowserTree::Read(const wxTreeCtrl& tree)
{
    BrowserTreeContent content;
    const wxTreeItemId root = tree.GetRootItem();
    if (!root.IsOk())
        return content;
    // Each level needs its own cookie, since the inner walk runs in the middle of the outer one.
    wxTreeItemIdValue cookie;
    for (wxTreeItemId c = tree.GetFirstChild(root, cookie); c.IsOk(); c = tree.GetNextChild(root, cookie))
    {
        BrowserCategory category{tree.GetItemText(c).ToStdWstring(), -1, {}};
        wxTreeItemIdValue inner;
        for (wxTreeItemId e = tree.GetFirstChild(c, inner); e.IsOk(); e = tree.GetNextChild(c, inner))
        {
            category.items.push_back(tree.GetItemText(e).ToStdWstring());
            // The last entry's image stands for the category, which loses nothing for a tree made
            // by Fill, where all entries of a category share one.
            category.image = tree.GetItemImage(e);
        }
        content.push_back(category);
    }
    return content;
}
