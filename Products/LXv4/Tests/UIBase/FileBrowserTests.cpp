// The file browser: which child opening a path goes through, and, under a private X server, the
// sections it shows, what selecting, activating and dragging a file ask of the previewer.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <wx/treectrl.h>

#include "BrowserTestSupport.h"
#include "Testing/MediaMakers.h"
#include "UIBase/Browsers/ZelFileBrowser.h"

namespace
{
TEST(FileBrowserTest, OpeningAPathGoesThroughTheDeepestChildThatHoldsIt)
{
    const struct
    {
        std::vector<std::wstring> children;
        const wchar_t* path;
        int child;
        bool done;
    } cases[] = {
        // The root section holds every path; a volume's own section wins over it.
        {{L"/", L"/media/ann/Stage"}, L"/media/ann/Stage/clips", 1, false},
        {{L"/media/ann/Stage", L"/"}, L"/media/ann/Stage", 0, true},
        {{L"/home/ann", L"/"}, L"/home/ann/clips/loop.mov", 0, false},
        {{L"/", L"/home/ann"}, L"/etc/hosts", 0, false},
        {{L"/"}, L"/", 0, true},
        // Backslashes read as slashes; a trailing separator is the same path.
        {{L"/home/ann/clips"}, L"\\home\\ann\\clips", 0, true},
        {{L"/home/ann/clips/"}, L"/home/ann/clips", 0, true},
        {{L"/home/ann/clips"}, L"/home/ann/clips/", 0, true},
        // A name that only begins like the child is no child of it; letter case counts.
        {{L"/home/ann/clip"}, L"/home/ann/clips", -1, false},
        {{L"/Home/ann"}, L"/home/ann/clips", -1, false},
        // Of equal matches the first; children without a path are passed over.
        {{L"", L"/a", L"/a/"}, L"/a/b", 1, false},
        {{}, L"/a", -1, false},
    };
    for (const auto& c : cases)
    {
        bool done = !c.done;
        EXPECT_EQ(ZelFileBrowser::FindBestChild(c.children, c.path, done), c.child) << c.path;
        EXPECT_EQ(done, c.done) << c.path;
    }
}

class FileBrowserGuiTest : public BrowserGuiTest
{
protected:
    void SetUp() override
    {
        BrowserGuiTest::SetUp();
        if (IsSkipped())
            return;
        clips_ = home_ + "/clips";
        std::filesystem::create_directories(clips_ + "/older");
        ASSERT_TRUE(MakePicture("-size 8x6 xc:red", clips_ + "/loop.png"));
        std::ofstream(clips_ + "/notes.txt") << "not media";
        browser_ = new ZelFileBrowser();
        ASSERT_TRUE(browser_->Create(frame_, wxID_ANY, wxS("/"), wxPoint(0, 0), wxSize(390, 280)));
        // As the main window binds them.
        wxTreeCtrl* tree = browser_->GetTreeCtrl();
        ASSERT_NE(tree, nullptr);
        tree->Bind(wxEVT_TREE_SEL_CHANGED, &ZelFileBrowser::OnSelect, browser_);
        tree->Bind(wxEVT_TREE_BEGIN_DRAG, &ZelFileBrowser::OnFileStartDrag, browser_);
        tree->Bind(wxEVT_TREE_END_DRAG, &ZelFileBrowser::OnFileEndDrag, browser_);
    }
    std::vector<std::wstring> Sections() const
    {
        std::vector<std::wstring> names;
        wxTreeCtrl& tree = *browser_->GetTreeCtrl();
        wxTreeItemIdValue cookie;
        for (wxTreeItemId c = tree.GetFirstChild(browser_->GetRootId(), cookie); c.IsOk();
             c = tree.GetNextChild(browser_->GetRootId(), cookie))
            names.push_back(tree.GetItemText(c).ToStdWstring());
        return names;
    }
    // The texts from the section down to the selected item.
    std::vector<std::wstring> SelectedChain() const
    {
        std::vector<std::wstring> chain;
        wxTreeCtrl& tree = *browser_->GetTreeCtrl();
        for (wxTreeItemId item = tree.GetSelection(); item.IsOk() && item != browser_->GetRootId();
             item = tree.GetItemParent(item))
            chain.insert(chain.begin(), tree.GetItemText(item).ToStdWstring());
        return chain;
    }

    ZelFileBrowser* browser_ = nullptr;
    std::string clips_;
};

TEST_F(FileBrowserGuiTest, TheHomeFolderAndTheRootAreSectionsAndPathsOpenThroughTheDeepest)
{
    const std::vector<std::wstring> sections = Sections();
    ASSERT_GE(sections.size(), 2u);
    EXPECT_EQ(sections[0], L"Home");
    EXPECT_EQ(sections[1], L"/");

    const std::string loop = clips_ + "/loop.png";
    browser_->SetPath(wxString::FromUTF8(loop));
    EXPECT_EQ(browser_->GetPath().ToStdString(), loop);
    EXPECT_EQ(SelectedChain(), (std::vector<std::wstring>{L"Home", L"clips", L"loop.png"}))
        << "the home section holds the file more closely than the root";

    // The main window initialises the control again: the tree and the handlers stay as they are.
    wxTreeCtrl* tree = browser_->GetTreeCtrl();
    browser_->Init();
    EXPECT_EQ(browser_->GetTreeCtrl(), tree);
    wxTreeEvent activate(wxEVT_TREE_ITEM_ACTIVATED, tree, tree->GetSelection());
    browser_->GetEventHandler()->ProcessEvent(activate);
    EXPECT_EQ(previewer_->Of(L"file").size(), 1u) << "one activation, one preview";
    // A remembered path that has gone since opens as far as it still exists.
    browser_->SetPath(wxString::FromUTF8(clips_ + "/gone/loop.png"));
    EXPECT_EQ(SelectedChain(), (std::vector<std::wstring>{L"Home", L"clips"}));
}

TEST_F(FileBrowserGuiTest, MediaFilesArePreviewedOnSelectionWithAutoPreviewAndOnActivation)
{
    const struct
    {
        std::string path;
        bool autoPreview;
        bool previewed;
    } cases[] = {
        {clips_ + "/loop.png", true, true},
        {clips_ + "/loop.png", false, false},
        {clips_ + "/notes.txt", true, false},
        {clips_ + "/older", true, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.path);
        browser_->SetPath(wxS("/"));
        previewer_->requests.clear();
        previewer_->autoPreview = c.autoPreview;
        browser_->SetPath(wxString::FromUTF8(c.path));
        Pump();
        ASSERT_EQ(previewer_->Of(L"file").size(), c.previewed ? 1u : 0u);
        if (c.previewed)
        {
            EXPECT_EQ(previewer_->Of(L"file")[0].text, Wide(c.path));
            EXPECT_EQ(previewer_->Of(L"file")[0].origin, SPO_File);
        }
    }
    // An activation previews a media file whatever the setting.
    previewer_->autoPreview = false;
    browser_->SetPath(wxString::FromUTF8(clips_ + "/loop.png"));
    previewer_->requests.clear();
    wxTreeCtrl* tree = browser_->GetTreeCtrl();
    wxTreeEvent activate(wxEVT_TREE_ITEM_ACTIVATED, tree, tree->GetSelection());
    browser_->GetEventHandler()->ProcessEvent(activate);
    ASSERT_EQ(previewer_->Of(L"file").size(), 1u);
    EXPECT_EQ(previewer_->Of(L"file")[0].text, Wide(clips_ + "/loop.png"));
}
TEST_F(FileBrowserGuiTest, AFileThatIsNoMediaIsSelectedByItsDragButNotDragged)
{
    browser_->SetPath(wxString::FromUTF8(clips_ + "/loop.png"));
    wxTreeCtrl* tree = browser_->GetTreeCtrl();
    wxTreeItemId notes;
    wxTreeItemIdValue cookie;
    for (wxTreeItemId c = tree->GetFirstChild(tree->GetItemParent(tree->GetSelection()), cookie); c.IsOk();
         c = tree->GetNextChild(tree->GetItemParent(tree->GetSelection()), cookie))
        if (tree->GetItemText(c) == wxS("notes.txt"))
            notes = c;
    ASSERT_TRUE(notes.IsOk()) << "the browser lists every file";
    previewer_->requests.clear();
    wxTreeEvent drag(wxEVT_TREE_BEGIN_DRAG, tree, notes);
    tree->GetEventHandler()->ProcessEvent(drag);
    EXPECT_EQ(tree->GetSelection(), notes);
    EXPECT_TRUE(previewer_->requests.empty()) << "no drag, so the preview is not stopped";
    EXPECT_EQ(browser_->GetPath().ToStdString(), clips_ + "/notes.txt");
}
} // namespace
