// The visual library browser under a private X server, over the real visual library with pictures
// ImageMagick makes: one row per project visual in library order, painted with its thumbnail;
// drops add files and folders; removals and a reset take the rows away; a press selects a row and
// what previews it.
#include <algorithm>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <wx/menu.h>

#include "../Model/ModelTestSupport.h"
#include "Application/CommandProcessor.h"
#include "BrowserTestSupport.h"
#include "Model/Layer.h"
#include "Model/LayerList.h"
#include "Model/ModelLibrariesHost.h"
#include "Services/VisualSources/Cameras/Camera.h"
#include "Services/VisualSources/Cameras/CameraHandler.h"
#include "Services/VisualSources/Cameras/CaptureBackend.h"
#include "Services/VisualSources/Cameras/V4L2CameraEnumerator.h"
#include "Services/VisualSources/ImageLoaders/PNGLoader.h"
#include "Services/VisualSources/MemoryManagedSourceService.h"
#include "Services/VisualSources/MoviePlayers/FFMPEGMovieLoader.h"
#include "Services/VisualSources/VisualSource.h"
#include "Services/VisualSources/VisualSourceService.h"
#include "SystemAdapters/OSX/OSXBlitterService.h"
#include "Testing/MediaMakers.h"
#include "Tools/AlphaBackgroundProvider.h"
#include "UIBase/Browsers/ZelVisualLibrary.h"
#include "UIBase/Browsers/ZelVisualLibraryItem.h"
#include "UIBase/DnD/ZelRecieverDataObject.h"

namespace
{
// Runs a real ZelVisualLibrary inside the test frame and checks it through its rows, its menus and
// the recorded previews. The fixture builds the model, loaders and list in SetUp, and the tests
// then change the library through Add, Drop or a row's menu command. Such a change marks the list
// dirty, and the rows follow at the next paint, so a test calls Draw before it reads the new rows.
// Mouse and drop input is handed straight to the widgets, without moving a pointer. The last test
// needs no window and stands outside the fixture.
class VisualLibraryGuiTest : public BrowserGuiTest
{
protected:
    // The order matters: the services and the model stand before the list is created over them.
    // Only the PNG loader is registered here, so a test that needs another kind of file adds its
    // own loader before adding the file.
    void SetUp() override
    {
        BrowserGuiTest::SetUp();
        // A skip in the base class only returns from the base SetUp, so it has to be asked for
        // here. GoogleTest still calls TearDown afterwards, with nothing below having run.
        if (IsSkipped())
            return;
        ModelHost::Install(new ModelLibrariesHost());
        // A blitter that is already installed is used and left in place. The flag makes TearDown
        // uninstall only one that this fixture installed.
        if (!BlitterService::Instance())
        {
            T_Installable<BlitterService>::Install(new OSXBlitterService());
            ownsBlitter_ = true;
        }
        T_Singleton<VisualSourceService>::Reset();
        VisualSourceService::Instance()->AddVisualSourceHandler(new PNGLoader());
        T_Installable<MemoryManagedSourceService>::Install(new MemoryManagedSourceService(50, 4000, 100));
        T_Singleton<LayerList>::Instance();
        MasterControl::Instance()->Init();
        ASSERT_TRUE(Project::Instance()->Init());
        frame_->SetSize(420, 320);
        // Created in two steps, as wxWidgets allows; from Create on, the frame is the parent and
        // deletes the list, so no test deletes it.
        list_ = new ZelVisualLibrary();
        list_->Create(frame_, wxID_ANY, wxPoint(0, 0), wxSize(400, 300), wxVSCROLL | wxBORDER_NONE);
        ASSERT_TRUE(list_->Init());
    }
    // Takes things down from the user interface inwards, and also runs after a failed assertion,
    // so the clean-up that each test needs belongs here and not at the end of its body.
    void TearDown() override
    {
        // The list goes first, with its frame: its rows point to visuals that the later steps take
        // away.
        DestroyFrame();
        CameraHandler::Reset();
        // The undo history may hold a removal command from a test, so it is reset before the model
        // that the command worked on.
        T_Singleton<CommandProcessor>::Reset();
        modeltest::ResetModel();
        T_Installable<MemoryManagedSourceService>::Uninstall();
        T_Singleton<VisualSourceService>::Reset();
        ModelHost::Install(nullptr);
        if (ownsBlitter_)
            T_Installable<BlitterService>::Uninstall();
        BrowserGuiTest::TearDown();
    }

    // A PNG picture of one colour, or of ImageMagick's own drawing arguments.
    std::string Picture(const std::string& relative, const std::string& drawing)
    {
        // The PNG32 prefix makes ImageMagick write red, green, blue and alpha whatever the drawing
        // is, so even the plain colours are stored with an alpha channel. The check below is an
        // EXPECT because an ASSERT cannot be used in a function that returns a value.
        const std::string file = home_ + "/" + relative;
        std::filesystem::create_directories(std::filesystem::path(file).parent_path());
        EXPECT_TRUE(MakePicture(drawing, "PNG32:" + file)) << file;
        return file;
    }
    // Adds a project visual: the flags are the reverse of those the first test passes for a
    // previewer-only item. The result belongs to the library, and callers that use it check it for
    // null first.
    VisualSource* Add(const std::string& file)
    {
        return VisualLibrary::Instance()->GetVisual(Path(Wide(file)), true, false);
    }
    // Lets the list draw, which rebuilds its rows after a change.
    void Draw()
    {
        // Refresh only asks for a paint; the paint itself happens while the events are delivered.
        // Without the second call the rows would still be the old ones.
        list_->Refresh();
        DeliverInput(200);
    }
    std::vector<std::wstring> RowNames() const
    {
        std::vector<std::wstring> names;
        for (ZelVisualLibraryItem* row : list_->GetItems())
            names.push_back(row->GetSource() ? std::wstring(row->GetSource()->GetPath().GetName())
                                             : L"<none>");
        return names;
    }
    // Drops an item of the program's own format on the list.
    void Drop(ZelTransferDataType type, const std::wstring& text)
    {
        // Encodes the item as a drag source would and passes it through the data object, so the
        // decoding is tested as well. A failed ASSERT leaves only this helper, not the calling
        // test.
        ZelRecieverDataObject data;
        std::vector<char> bytes(ZelTransferCodec::EncodedSize(text));
        ZelTransferCodec::Encode(type, text, bytes.data());
        ASSERT_TRUE(data.SetData(wxDataFormat(ZelTransferCodec::kFormatName), bytes.size(), bytes.data()));
        list_->HandleDrop(data);
    }
    // Handles the event synchronously, so its effect can be checked on the next line. Press and
    // release share one position, which keeps a click from counting as a drag; leftDown is the
    // button's state after the event, hence false for a release.
    static void Press(wxWindow& window, wxEventType type, bool leftDown)
    {
        wxMouseEvent event(type);
        event.SetEventObject(&window);
        event.m_x = 10;
        event.m_y = 10;
        event.m_leftDown = leftDown;
        window.GetEventHandler()->ProcessEvent(event);
    }

    ZelVisualLibrary* list_ = nullptr;
    bool ownsBlitter_ = false;
};

TEST_F(VisualLibraryGuiTest, ProjectVisualsAreRowsInLibraryOrderPaintedWithTheirThumbnails)
{
    Add(Picture("media/red.png", "-size 8x6 xc:red"));
    Add(Picture("media/blue.png", "-size 32x24 xc:blue"));
    // A previewer-only item is no project visual and makes no row.
    VisualLibrary::Instance()->GetVisual(Path(Wide(Picture("media/green.png", "-size 8x6 xc:lime"))), false,
                                         true);
    // Nor are live inputs: the camera handler answers their paths with its own cameras.
    std::map<int, std::unique_ptr<CameraEnumerator>> cameras;
    // One made-up capture device named Desk stands in for hardware, so the result does not depend
    // on the cameras of the machine.
    cameras[Camera::CaptureDevice] = std::make_unique<V4L2CameraEnumerator>(
        std::make_shared<PatternCaptureBackend>(std::vector<std::string>{"Desk"}));
    CameraHandler::Instance()->SetEnumerators(std::move(cameras));
    ASSERT_TRUE(CameraHandler::Instance()->Initialize());
    VisualSource* live = Add("#camera:Desk");
    // These checks show that the live input really exists and is the handler's own camera. Without
    // them a failed lookup would also give no row, and the test would pass for the wrong reason.
    ASSERT_NE(live, nullptr);
    EXPECT_EQ(live, CameraHandler::Instance()->FindByName(L"Desk"));
    ASSERT_EQ(std::wstring(live->GetPath().GetPath()), L"#camera:Desk");
    EXPECT_TRUE(list_->IsDirty());
    Draw();
    EXPECT_FALSE(list_->IsDirty());
    // By name blue would come before red, so this order shows that rows follow the order of
    // adding.
    ASSERT_EQ(RowNames(), (std::vector<std::wstring>{L"red.png", L"blue.png"}));
    ZelVisualLibraryItem& red = *list_->GetItems()[0];
    ZelVisualLibraryItem& blue = *list_->GetItems()[1];
    EXPECT_EQ(red.GetSizeText(), L"8 x 6");
    EXPECT_EQ(blue.GetPosition(), wxPoint(0, ZelVisualLibraryItem::kHeight));
    EXPECT_EQ(red.GetThumbnail().GetWidth(), ZelVisualLibraryItem::kThumbnailWidth);
    EXPECT_EQ(red.GetThumbnail().GetHeight(), ZelVisualLibraryItem::kThumbnailHeight);
    EXPECT_EQ(PixelOf(red.GetThumbnail(), 32, 24), wxColour(255, 0, 0));

    // The screen shows each thumbnail, 5 pixels into its row.
    const std::string shot = home_ + "/screen.png";
    for (ZelVisualLibraryItem* row : {&red, &blue})
    {
        // The same thumbnail pixel as above, (32, 24), moved by the 5 pixel margin to (37, 29) in
        // the row and then to screen coordinates.
        const wxPoint middle = row->ClientToScreen(wxPoint(5 + 32, 5 + 24));
        const wxColour expected = row == &red ? wxColour(255, 0, 0) : wxColour(0, 0, 255);
        EXPECT_EQ(ScreenPixel(shot, middle), expected) << middle.x << "," << middle.y;
    }

    // Rows whose visual stays at its place are kept through a rebuild.
    Add(Picture("media/white.png", "-size 8x6 xc:white"));
    Draw();
    ASSERT_EQ(list_->GetItems().size(), 3u);
    // Addresses are compared, not contents: the very same row objects have to survive, which also
    // keeps the two references valid.
    EXPECT_EQ(list_->GetItems()[0], &red);
    EXPECT_EQ(list_->GetItems()[1], &blue);
}

TEST_F(VisualLibraryGuiTest, APictureWithAlphaIsShownOverTheCheckerboard)
{
    const std::string board = Picture("skins/AlphaBG.png", "-size 64x48 pattern:checkerboard");
    // The background is set before the picture is added, so it is there whenever the thumbnail
    // gets made.
    AlphaBackgroundProvider::Instance()->Init(Path(Wide(board), true));
    Add(Picture("media/clear.png", "-size 8x6 xc:none"));
    Draw();
    ASSERT_EQ(list_->GetItems().size(), 1u);
    const wxBitmap& thumbnail = list_->GetItems()[0]->GetThumbnail();
    std::set<unsigned long> colours;
    // Samples every third pixel along one line, which crosses squares of both greys. At least two
    // colours are asked for, not exactly two, since blended edges may add more.
    for (int x = 0; x < ZelVisualLibraryItem::kThumbnailWidth; x += 3)
        colours.insert(PixelOf(thumbnail, x, 20).GetRGB());
    EXPECT_GE(colours.size(), 2u) << "a see-through picture shows the checkerboard's two greys";
}

TEST_F(VisualLibraryGuiTest, DroppedFilesAndFoldersJoinTheLibrary)
{
    const std::string loose = Picture("drop/loose.png", "-size 8x6 xc:red");
    Picture("drop/folder/a.png", "-size 8x6 xc:blue");
    Picture("drop/folder/b.png", "-size 8x6 xc:lime");
    // The empty folder inside the dropped one must add no row: the count stays at three.
    std::filesystem::create_directories(home_ + "/drop/folder/empty");
    Drop(ZelTransferDataType_Path, Wide(loose));
    Drop(ZelTransferDataType_Path, Wide(home_ + "/drop/folder"));
    // Other kinds of item add nothing.
    Drop(ZelTransferDataType_Effect, L"Invert");
    Draw();
    std::vector<std::wstring> names = RowNames();
    ASSERT_EQ(names.size(), 3u);
    EXPECT_EQ(names[0], L"loose.png");
    // A directory is read in no fixed order, so only the folder's two files are sorted; loose.png
    // was dropped earlier and has to be first as it stands.
    std::sort(names.begin() + 1, names.end());
    EXPECT_EQ(names, (std::vector<std::wstring>{L"loose.png", L"a.png", L"b.png"}));

    // Files from the desktop: each in turn, a folder by its entries; one that does not load adds
    // nothing.
    const std::string other = Picture("desk/other.png", "-size 8x6 xc:white");
    Picture("desk/more/c.png", "-size 8x6 xc:black");
    // A URI list as desktops send it, with each entry ended by a carriage return and line feed.
    // Three entries give two new rows, because the folder holds one picture and the last file does
    // not exist.
    const std::string list =
        "file://" + other + "\r\nfile://" + home_ + "/desk/more\r\nfile://" + home_ + "/desk/missing.png\r\n";
    ZelRecieverDataObject files;
    // The size counts the terminating null as well.
    ASSERT_TRUE(files.SetData(wxDataFormat(wxDF_FILENAME), list.size() + 1, list.c_str()));
    list_->HandleDrop(files);
    EXPECT_TRUE(list_->IsDirty()) << "a drop rebuilds the rows at the next drawing";
    Draw();
    names = RowNames();
    ASSERT_EQ(names.size(), 5u);
    EXPECT_EQ(names[3], L"other.png");
    EXPECT_EQ(names[4], L"c.png");
}

TEST_F(VisualLibraryGuiTest, AMovieRowOffersDeinterlacingAndSwitchingItRetriggersTheLayersPlayingIt)
{
    VisualSourceService::Instance()->AddVisualSourceHandler(new FFMPEGMovieLoader(false, true));
    const std::string clip = home_ + "/media/clip.mp4";
    std::filesystem::create_directories(home_ + "/media");
    // One second at 5 frames per second gives a tiny clip; its height of 48 is even, which the
    // Deinterlace entry depends on.
    ASSERT_TRUE(MakeMovie("-f lavfi -i testsrc=size=64x48:rate=5:duration=1 -c:v mpeg4", clip));
    VisualSource* movie = Add(clip);
    ASSERT_NE(movie, nullptr);
    Add(Picture("media/red.png", "-size 8x6 xc:red"));
    Draw();
    ASSERT_EQ(RowNames(), (std::vector<std::wstring>{L"clip.mp4", L"red.png"}));
    ZelVisualLibraryItem& row = *list_->GetItems()[0];

    // A movie of even height can de-interlace; a picture cannot.
    wxMenu pictureMenu;
    ZelVisualLibraryItem::BuildContextMenu(pictureMenu, *list_->GetItems()[1]->GetSource());
    ASSERT_EQ(pictureMenu.GetMenuItemCount(), 1u);
    EXPECT_EQ(pictureMenu.FindItemByPosition(0)->GetId(), ZelVisualLibraryItem::kRemoveCommand);
    EXPECT_EQ(pictureMenu.FindItemByPosition(0)->GetItemLabelText(), wxS("Remove"));
    wxMenu movieMenu;
    ZelVisualLibraryItem::BuildContextMenu(movieMenu, *movie);
    ASSERT_EQ(movieMenu.GetMenuItemCount(), 3u);
    EXPECT_EQ(movieMenu.FindItemByPosition(0)->GetItemLabelText(), wxS("Deinterlace"));
    EXPECT_FALSE(movieMenu.IsChecked(ZelVisualLibraryItem::kDeinterlaceCommand));
    EXPECT_TRUE(movieMenu.FindItemByPosition(1)->IsSeparator());

    // Switching it retriggers every layer that plays the movie, and only those.
    LayerList& layers = *LayerList::Instance();
    layers.GetLayer(2).StartVisualSource(movie);
    layers.GetLayer(6).StartVisualSource(movie);
    // Starting the movie may itself trigger a layer, so all flags are cleared; whatever is set
    // afterwards comes from the command.
    for (int i = 0; i < layers.GetLayerCount(); ++i)
        layers.GetLayer(i).ClearTriggered();
    row.RunMenuCommand(ZelVisualLibraryItem::kDeinterlaceCommand);
    EXPECT_TRUE(movie->GetDeInterlace());
    for (int i = 0; i < layers.GetLayerCount(); ++i)
        EXPECT_EQ(layers.GetLayer(i).IsTriggered(), i == 2 || i == 6) << "layer " << i;
    wxMenu again;
    ZelVisualLibraryItem::BuildContextMenu(again, *movie);
    EXPECT_TRUE(again.IsChecked(ZelVisualLibraryItem::kDeinterlaceCommand));
    EXPECT_FALSE(ZelVisualLibraryItem::CanRemove(movie)) << "a playing visual stays in the project";
    layers.GetLayer(2).Kill();
    layers.GetLayer(6).Kill();

    // A row whose visual has gone does nothing.
    row.Detach();
    // The flag is on at this point, so a command that still worked would switch it off; that it
    // stays on shows the detached row ignored it.
    row.RunMenuCommand(ZelVisualLibraryItem::kDeinterlaceCommand);
    EXPECT_TRUE(movie->GetDeInterlace());
}

TEST_F(VisualLibraryGuiTest, RemovedVisualsLeaveTheListAndAResetEmptiesIt)
{
    Add(Picture("media/red.png", "-size 8x6 xc:red"));
    Add(Picture("media/blue.png", "-size 8x6 xc:blue"));
    Draw();
    ASSERT_EQ(list_->GetItems().size(), 2u);
    ZelVisualLibraryItem& red = *list_->GetItems()[0];
    Press(red, wxEVT_LEFT_DOWN, true);
    EXPECT_EQ(list_->GetSelectedItem(), &red);

    // No layer plays the picture: the menu's remove runs one undoable command.
    ASSERT_TRUE(ZelVisualLibraryItem::CanRemove(red.GetSource()));
    red.RunMenuCommand(ZelVisualLibraryItem::kRemoveCommand);
    EXPECT_EQ(CommandProcessor::Instance()->GetLastUndoName(), L"Remove Visual");
    // The row object is still there because nothing has been drawn since the removal. After the
    // Draw below the reference must not be used again.
    EXPECT_EQ(red.GetSource(), nullptr) << "the row lets go of the visual at once";
    EXPECT_EQ(list_->GetSelectedItem(), nullptr);
    Draw();
    EXPECT_EQ(RowNames(), std::vector<std::wstring>{L"blue.png"});

    // A picture that plays on a layer, whichever, stays.
    VisualSource* blue = list_->GetItems()[0]->GetSource();
    Layer& layer = LayerList::Instance()->GetLayer(5);
    layer.StartVisualSource(blue);
    EXPECT_FALSE(ZelVisualLibraryItem::CanRemove(blue));
    // Stopping the layer is enough to make the same visual removable again, so the answer follows
    // what plays now and not what once played.
    layer.Kill();
    EXPECT_TRUE(ZelVisualLibraryItem::CanRemove(blue));

    VisualLibrary::Instance()->Reset();
    Draw();
    EXPECT_TRUE(list_->GetItems().empty());
}

TEST_F(VisualLibraryGuiTest, APressSelectsARowAndTheReleaseOrADoubleClickPreviewsIt)
{
    const std::string red = Picture("media/red.png", "-size 8x6 xc:red");
    Add(red);
    Add(Picture("media/blue.png", "-size 8x6 xc:blue"));
    Draw();
    ZelVisualLibraryItem& first = *list_->GetItems()[0];
    ZelVisualLibraryItem& second = *list_->GetItems()[1];

    previewer_->autoPreview = false;
    Press(first, wxEVT_LEFT_DOWN, true);
    Press(first, wxEVT_LEFT_UP, false);
    EXPECT_TRUE(first.IsSelected());
    EXPECT_TRUE(previewer_->Of(L"file").empty()) << "without auto preview a click previews nothing";
    Press(first, wxEVT_LEFT_DCLICK, true);
    // An ASSERT, because the next lines read the first entry and would run past the end of an
    // empty list.
    ASSERT_EQ(previewer_->Of(L"file").size(), 1u);
    EXPECT_EQ(previewer_->Of(L"file")[0].text, Wide(red));
    EXPECT_EQ(previewer_->Of(L"file")[0].origin, SPO_Visual);

    previewer_->autoPreview = true;
    Press(second, wxEVT_LEFT_DOWN, true);
    Press(second, wxEVT_LEFT_UP, false);
    EXPECT_TRUE(second.IsSelected());
    EXPECT_FALSE(first.IsSelected());
    // The previewer keeps its earlier entries, so the count is two: the double click on red and
    // now the release on blue.
    ASSERT_EQ(previewer_->Of(L"file").size(), 2u);
    EXPECT_EQ(previewer_->Of(L"file")[1].text, Wide(home_ + "/media/blue.png"));
}

TEST(VisualLibraryRowTest, ADragStartsBeyondThreePixels)
{
    // The distance is the straight line, compared through its square with 9, and exactly three
    // pixels is no drag. (2, 2) gives 8 and stays a click, though its steps add up to 4; (3, 1)
    // gives 10 and drags, though neither step exceeds 3. The negative cases show that direction
    // does not matter.
    const struct
    {
        wxPoint to;
        bool drags;
    } cases[] = {
        {{3, 0}, false}, {{0, -3}, false}, {{2, 2}, false}, {{3, 1}, true}, {{4, 0}, true}, {{-2, -3}, true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ZelVisualLibraryItem::IsDragDistance(wxPoint(0, 0), c.to), c.drags)
            << c.to.x << "," << c.to.y;
}
} // namespace
