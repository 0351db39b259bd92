#pragma once

#include <memory>
#include <string>
#include <vector>

#include <wx/bitmap.h>
#include <wx/treebase.h>

#include "Effects/EffectRegistry.h"

class wxTreeCtrl;

// One category of a tree browser: its text, the image of its items (-1 for none) and its items'
// texts in order.
struct BrowserCategory
{
    std::wstring name;
    int image = -1;
    std::vector<std::wstring> items;
};
using BrowserTreeContent = std::vector<BrowserCategory>;

// The content of the tree browsers and how it goes into a tree: a root, one item per category,
// the entries below their category, nothing sorted. GUI thread only.
class BrowserTree
{
public:
    static constexpr int kImageSize = 15;

    // The categories of an effect or transition registry in the order they were first used, each
    // with its entries in registration order; an entry whose category has no item is left out.
    template <class T> static BrowserTreeContent FromRegistry(EffectRegistry<T>& registry, int image);

    // Gives the tree (which owns it) an image list of 15 x 15 pictures with masks: image 0 the
    // blank picture, filled white, then one per path in order. Pictures are read as images when
    // asImage is set, else as bitmaps; one that cannot be read leaves the blank in its place.
    static void SetImages(wxTreeCtrl& tree, wxBitmap& blank, const std::vector<const wchar_t*>& paths,
                          bool asImage);
    // Appends the root, the categories and their entries to an empty tree and expands every
    // category; returns the category items in order.
    static std::vector<wxTreeItemId> Fill(wxTreeCtrl& tree, const wchar_t* rootText,
                                          const BrowserTreeContent& content);
    // What the tree shows below its root (a category without items reads with image -1).
    static BrowserTreeContent Read(const wxTreeCtrl& tree);
};

template <class T> BrowserTreeContent BrowserTree::FromRegistry(EffectRegistry<T>& registry, int image)
{
    BrowserTreeContent content;
    std::unique_ptr<T_SimpleListIterator<EffectCategory>> categories(registry.GetCategoryIterator());
    for (; !categories->IsDone(); categories->Next())
        content.push_back({categories->CurrentItem()->GetName(), image, {}});
    std::unique_ptr<T_SimpleListIterator<T>> entries(registry.GetIterator(false));
    for (; !entries->IsDone(); entries->Next())
    {
        T* entry = entries->CurrentItem();
        if (!entry->GetCategory())
            continue;
        const std::wstring category = entry->GetCategory()->GetName();
        for (BrowserCategory& c : content)
            if (c.name == category)
            {
                c.items.push_back(entry->GetName());
                break;
            }
    }
    return content;
}
