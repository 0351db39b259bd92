// The tree browsers under a private X server: what they list from the registries and services,
// in what order, and what a selection, a press, an activation and a drag ask of the previewer.
#include <map>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>

#include <wx/listbox.h>
#include <wx/menu.h>

#include "BrowserTestSupport.h"
#include "Framework/SetupData.h"
#include "Generators/GeneratorLibrary.h"
#include "GPUService/GPULevelService.h"
#include "Model/TextLibrary.h"
#include "Services/VisualSources/Cameras/Camera.h"
#include "Services/VisualSources/Cameras/CameraEnumerator.h"
#include "Services/VisualSources/Cameras/CameraHandler.h"
#include "Services/VisualSources/Cameras/DeckLinkCamera.h"
#include "Services/VisualSources/Cameras/DeckLinkCameraEnumerator.h"
#include "Services/VisualSources/Cameras/PatternCaptureCard.h"
#include "Services/VisualSources/QuartzComposer/QuartzComposerService.h"
#include "System/StringService.h"
#include "UIBase/Browsers/BrowserTree.h"
#include "UIBase/Browsers/ZelEffectLibrary.h"
#include "UIBase/Browsers/ZelSourceLibrary.h"
#include "UIBase/Browsers/ZelTransitionLibrary.h"
#include "UIBase/Widgets/ZelKeyEater.h"

namespace
{
using Items = std::vector<std::wstring>;

// One category as a test expects it, with its items from top to bottom; the comparison is by order
// as well as by text.
struct Expected
{
    std::wstring category;
    Items items;
};

// The sizes are asserted before the loop because it indexes the content by the expected count. A
// failed assertion leaves just this function, and the calling test goes on.
void ExpectTree(const wxTreeCtrl& tree, const std::vector<Expected>& expected)
{
    const BrowserTreeContent content = BrowserTree::Read(tree);
    ASSERT_EQ(content.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i)
    {
        EXPECT_EQ(content[i].name, expected[i].category) << i;
        EXPECT_EQ(content[i].items, expected[i].items) << content[i].name;
    }
}

// The item of a text below a category of the tree (invalid when absent).
wxTreeItemId FindItem(const wxTreeCtrl& tree, const wchar_t* category, const wchar_t* text)
{
    // Two cookies are needed because the enumerations are nested: the inner walk over a category's
    // items must not disturb the place of the outer walk over the categories.
    wxTreeItemIdValue c1, c2;
    for (wxTreeItemId c = tree.GetFirstChild(tree.GetRootItem(), c1); c.IsOk();
         c = tree.GetNextChild(tree.GetRootItem(), c1))
    {
        if (tree.GetItemText(c) != category)
            continue;
        // A null text asks for the category itself, which also tells a category from an item of
        // the same name, such as the transition Fade in the category Fade.
        if (!text)
            return c;
        for (wxTreeItemId e = tree.GetFirstChild(c, c2); e.IsOk(); e = tree.GetNextChild(c, c2))
            if (tree.GetItemText(e) == text)
                return e;
    }
    return wxTreeItemId();
}

// Sends a tree event as the tree would; true when a handler consumed it.
bool SendTreeEvent(wxTreeCtrl& tree, wxEventType type, const wxTreeItemId& item)
{
    // ProcessEvent runs the handlers before it returns, so a test can look at the previewer's
    // requests straight away without pumping. Going through GetEventHandler lets handlers pushed
    // onto the tree see the event first.
    wxTreeEvent event(type, &tree, item);
    return tree.GetEventHandler()->ProcessEvent(event);
}

// The fixture for the registry and source trees. The registries are singletons, so tests fill them
// first, then make a tree and call its Init, and the teardown empties them again for the next
// test.
class BrowserTreeTest : public BrowserGuiTest
{
protected:
    void SetUp() override
    {
        BrowserGuiTest::SetUp();
        // A skip in the base class ends just the base SetUp, so it has to be checked again here
        // before anything else is prepared.
        if (IsSkipped())
            return;
        // The level decides which effects the library accepts: with 2 set, an effect that requires
        // 2 is registered and one that requires 4 is turned away.
        GPULevelService::Instance()->SetLevel(static_cast<GPULevel>(2));
    }
    void TearDown() override
    {
        // The trees go before what they list.
        DestroyFrame();
        // Without these resets, effects, cameras and compositions added by one test would show up
        // in the lists the next one expects. The base TearDown follows last, so the previewer
        // stays installed until the trees and their sources are gone.
        T_Singleton<EffectLibrary>::Reset();
        T_Singleton<TransitionLibrary>::Reset();
        T_Singleton<GeneratorLibrary>::Reset();
        CameraHandler::Reset();
        T_Singleton<QuartzComposerService>::Reset();
        T_Singleton<TextLibrary>::Reset();
        BrowserGuiTest::TearDown();
    }

    // Makes an empty tree as a child of the frame, which destroys it with itself. The caller still
    // has to call Init to fill it. The root is hidden from view but remains reachable through
    // GetRootItem, on which FindItem relies.
    template <class Tree> Tree* MakeTree()
    {
        auto* tree = new Tree();
        tree->Create(frame_, wxID_ANY, wxPoint(0, 0), wxSize(300, 280), wxTR_DEFAULT_STYLE | wxTR_HIDE_ROOT);
        return tree;
    }
};

TEST_F(BrowserTreeTest, EffectsAreListedByCategoryInTheOrderTheyWereRegistered)
{
    EffectLibrary& effects = *EffectLibrary::Instance();
    effects.Add(*new QuietFx(L"Invert"), L"Color");
    effects.Add(*new QuietFx(L"Mirror"), L"Split");
    effects.Add(*new QuietFx(L"Contrast"), L"Color");
    // A stronger same-named effect replaces the first and goes to the end of the registry.
    effects.Add(*new QuietFx(L"Invert", 2), L"Color");
    // The registry now runs Mirror, Contrast, the second Invert, Tile. Color is still expected as
    // the first category, so categories keep the order in which their names first came up, while
    // the items inside them follow the registry and put Contrast before Invert.
    effects.Add(*new QuietFx(L"Tile"), L"Grid");
    // One the machine cannot run is not registered at all.
    effects.Add(*new QuietFx(L"Heavy", 4), L"Heavy");
    auto* tree = MakeTree<ZelEffectLibrary>();
    ASSERT_TRUE(tree->Init(&effects));
    EXPECT_EQ(tree->GetItemText(tree->GetRootItem()), wxS("EffectList"));
    ExpectTree(*tree, {{L"Color", {L"Contrast", L"Invert"}}, {L"Split", {L"Mirror"}}, {L"Grid", {L"Tile"}}});
    for (const wchar_t* category : {L"Color", L"Split", L"Grid"})
        EXPECT_TRUE(tree->IsExpanded(FindItem(*tree, category, nullptr))) << category;
    // Entries use picture 1 of the tree's two pictures.
    EXPECT_EQ(tree->GetItemImage(FindItem(*tree, L"Split", L"Mirror")), 1);
    EXPECT_EQ(tree->GetImageList()->GetImageCount(), 2);
}

TEST_F(BrowserTreeTest, TransitionsAreListedLikeEffectsUnderTheirOwnRoot)
{
    TransitionLibrary& transitions = *TransitionLibrary::Instance();
    transitions.Add(*new QuietTransition(L"Fade"), L"Fade");
    transitions.Add(*new QuietTransition(L"Wipe"), L"Geometric");
    // Registered after Wipe but expected beside Fade: items are grouped under their category even
    // when another category was registered in between.
    transitions.Add(*new QuietTransition(L"Fade Slow"), L"Fade");
    auto* tree = MakeTree<ZelTransitionLibrary>();
    ASSERT_TRUE(tree->Init(&transitions));
    EXPECT_EQ(tree->GetItemText(tree->GetRootItem()), wxS("TransitionList"));
    ExpectTree(*tree, {{L"Fade", {L"Fade", L"Fade Slow"}}, {L"Geometric", {L"Wipe"}}});
}

// Stands for the program's application object: it takes the keys for the keyboard controller and
// lets command keys pass on to the menus.
struct KeyRecorder
{
    void onKey(wxKeyEvent& event)
    {
        // The code is noted before the decision to pass the key on, so a consumed key is recorded
        // too. Without Skip a plain key ends here.
        codes.push_back(event.GetKeyCode());
        if (event.ControlDown())
            event.Skip();
    }
    std::vector<int> codes;
};

TEST_F(BrowserTreeTest, ArrowsStayWithATreeCommandKeysGoOnAndOtherKeysGoToTheApplication)
{
    auto* tree = MakeTree<ZelEffectLibrary>();
    ASSERT_TRUE(tree->Init(EffectLibrary::Instance()));
    // One recorder stands at the application and one at the tree, so a key's route can be read
    // from which of the two noted it.
    KeyRecorder application, own;
    wxTheApp->Bind(wxEVT_KEY_DOWN, &KeyRecorder::onKey, &application);
    wxTheApp->Bind(wxEVT_CHAR, &KeyRecorder::onKey, &application);
    tree->Bind(wxEVT_KEY_DOWN, &KeyRecorder::onKey, &own);
    tree->Bind(wxEVT_CHAR, &KeyRecorder::onKey, &own);
    // Three routes are covered: arrows reach the tree but not the application, plain keys the
    // application but not the tree, and keys with control held reach both. Plain and control keys
    // are tried as key-down and as character events, since the two arrive separately.
    const struct
    {
        wxEventType type;
        int code;
        bool control;
        bool toApplication, toTree;
    } cases[] = {
        {wxEVT_KEY_DOWN, WXK_DOWN, false, false, true}, {wxEVT_KEY_DOWN, WXK_LEFT, false, false, true},
        {wxEVT_KEY_DOWN, 'Q', false, true, false},      {wxEVT_CHAR, 'q', false, true, false},
        {wxEVT_KEY_DOWN, 'K', true, true, true},        {wxEVT_CHAR, 11, true, true, true},
    };
    for (const auto& c : cases)
    {
        // Both recorders start empty for the next key, otherwise a code left from the row before
        // would be taken for this one.
        application.codes.clear();
        own.codes.clear();
        wxKeyEvent key(c.type);
        key.m_keyCode = c.code;
        key.SetControlDown(c.control);
        key.SetShiftDown(c.control);
        key.SetEventObject(tree);
        tree->GetEventHandler()->ProcessEvent(key);
        // A key the window lets pass reaches the application object a second time, as the last
        // handler of every event.
        EXPECT_EQ(!application.codes.empty() && application.codes[0] == c.code, c.toApplication) << c.code;
        // The tree must hear the key exactly once, so the whole list is compared here, unlike the
        // application's, where just the first code counts.
        EXPECT_EQ(own.codes == std::vector<int>{c.code}, c.toTree) << c.code;
    }
    // The application object outlives this test while the recorder is a local, so a binding left
    // behind would call an object that no longer exists.
    wxTheApp->Unbind(wxEVT_KEY_DOWN, &KeyRecorder::onKey, &application);
    wxTheApp->Unbind(wxEVT_CHAR, &KeyRecorder::onKey, &application);
}

// The browser lists with the key eater, the registry trees and the mapping list's kind of list,
// share their focus with the previewer (which stops a preview a while after the focus left them)
// and the keyboard controller's arrow keys; the focus events still reach the list's own handlers.
TEST_F(BrowserTreeTest, ListsWithTheKeyEaterShareTheirFocusWithThePreviewer)
{
    auto* tree = MakeTree<ZelEffectLibrary>();
    ASSERT_TRUE(tree->Init(EffectLibrary::Instance()));
    auto* list = new wxListBox(frame_, wxID_ANY, wxPoint(0, 290), wxSize(100, 60));
    // A plain list box has no key eater of its own, so the test pushes one. The tree needs no such
    // step after its Init and is held to the same expectations.
    list->PushEventHandler(new ZelKeyEater());
    // The element type is spelled out because the two pointers have different types and no common
    // one would be deduced from the braces.
    for (wxWindow* window : std::initializer_list<wxWindow*>{tree, list})
    {
        int heard = 0;
        // Skip passes the event on after counting it. The count must reach 2, one for focus gained
        // and one for focus lost, which shows that the key eater does not swallow either.
        window->Bind(wxEVT_SET_FOCUS, [&heard](wxFocusEvent& e) { ++heard, e.Skip(); });
        window->Bind(wxEVT_KILL_FOCUS, [&heard](wxFocusEvent& e) { ++heard, e.Skip(); });
        // The focus events are made by hand and sent through the handler chain, so the result does
        // not depend on which window the X server gives the focus to.
        wxFocusEvent in(wxEVT_SET_FOCUS, window->GetId());
        in.SetEventObject(window);
        window->GetEventHandler()->ProcessEvent(in);
        EXPECT_TRUE(previewer_->focus);
        EXPECT_TRUE(KeyboardService::Instance()->GetArrowKeyBlock());
        wxFocusEvent out(wxEVT_KILL_FOCUS, window->GetId());
        out.SetEventObject(window);
        window->GetEventHandler()->ProcessEvent(out);
        EXPECT_FALSE(previewer_->focus);
        EXPECT_FALSE(KeyboardService::Instance()->GetArrowKeyBlock());
        EXPECT_EQ(heard, 2);
    }
    // A pushed handler has to be taken off before its window is destroyed; true deletes the eater
    // as well.
    list->PopEventHandler(true);
}

TEST_F(BrowserTreeTest, EntriesArePreviewedOnActivationAlwaysAndOnSelectionOnlyWithAutoPreview)
{
    EffectLibrary& effects = *EffectLibrary::Instance();
    effects.Add(*new QuietFx(L"Invert"), L"Color");
    effects.Add(*new QuietFx(L"Mirror"), L"Split");
    auto* tree = MakeTree<ZelEffectLibrary>();
    tree->Init(&effects);
    const wxTreeItemId invert = FindItem(*tree, L"Color", L"Invert");
    const wxTreeItemId mirror = FindItem(*tree, L"Split", L"Mirror");

    // With automatic preview off, the selection must leave the request list empty. The activation
    // that follows is then the first request, so the counts from here on run 1, 2, 3.
    previewer_->autoPreview = false;
    tree->SelectItem(invert);
    Pump();
    EXPECT_TRUE(previewer_->Of(L"effect").empty());
    EXPECT_TRUE(SendTreeEvent(*tree, wxEVT_TREE_ITEM_ACTIVATED, mirror)); // consumed
    ASSERT_EQ(previewer_->Of(L"effect").size(), 1u);
    EXPECT_EQ(previewer_->Of(L"effect")[0].text, L"Mirror");
    // A category previews nothing and, consumed, is not toggled by a double-click.
    EXPECT_TRUE(SendTreeEvent(*tree, wxEVT_TREE_ITEM_ACTIVATED, FindItem(*tree, L"Color", nullptr)));
    EXPECT_EQ(previewer_->Of(L"effect").size(), 1u);

    previewer_->autoPreview = true;
    tree->SelectItem(mirror);
    Pump();
    ASSERT_EQ(previewer_->Of(L"effect").size(), 2u);
    EXPECT_EQ(previewer_->Of(L"effect")[1].text, L"Mirror");
    // A press previews what was selected before it.
    wxMouseEvent press(wxEVT_LEFT_DOWN);
    // The press names no item and carries no position of its own. Mirror is previewed a second
    // time because it is the current selection, which brings the count from 2 to 3.
    tree->GetEventHandler()->ProcessEvent(press);
    ASSERT_EQ(previewer_->Of(L"effect").size(), 3u);
    EXPECT_EQ(previewer_->Of(L"effect")[2].text, L"Mirror");
}

TEST_F(BrowserTreeTest, ADoubleClickOnACategoryTogglesItOnlyInTheTransitionBrowser)
{
    EffectLibrary::Instance()->Add(*new QuietFx(L"Invert"), L"Color");
    TransitionLibrary::Instance()->Add(*new QuietTransition(L"Fade"), L"Fade");
    auto* effects = MakeTree<ZelEffectLibrary>();
    effects->Init(EffectLibrary::Instance());
    auto* transitions = MakeTree<ZelTransitionLibrary>();
    transitions->Init(TransitionLibrary::Instance());
    transitions->Move(0, 0);
    // Both trees are made at the same place in the frame, and these are real mouse clicks, so the
    // one not being tested is hidden to keep it from taking them.
    effects->Hide();
    Pump();
    // xdotool double-clicks in the middle of the item's text, as a user would.
    auto doubleClick = [&](wxTreeCtrl& tree, const wxTreeItemId& item)
    {
        wxRect box;
        // True limits the box to the item's text, so its middle lies on the label and not on the
        // empty part of the row or on the expand button.
        ASSERT_TRUE(tree.GetBoundingRect(item, box, true));
        // The box is in the tree's own coordinates, while xdotool moves the pointer in those of
        // the screen.
        const wxPoint at = tree.ClientToScreen(wxPoint(box.x + box.width / 2, box.y + box.height / 2));
        const std::string move = "xdotool mousemove " + std::to_string(at.x) + " " + std::to_string(at.y);
        ASSERT_EQ(std::system(move.c_str()), 0) << move;
        // The move is delivered before the clicks are made, so the tree knows where the pointer
        // is. The two clicks come 40 ms apart to count as a double-click, and the longer wait
        // afterwards lets their events arrive and be handled.
        DeliverInput(100);
        ASSERT_EQ(std::system("xdotool click --repeat 2 --delay 40 1"), 0);
        DeliverInput(300);
    };
    const wxTreeItemId fade = FindItem(*transitions, L"Fade", nullptr);
    ASSERT_TRUE(transitions->IsExpanded(fade));
    doubleClick(*transitions, fade);
    EXPECT_FALSE(transitions->IsExpanded(fade));
    EXPECT_TRUE(previewer_->Of(L"transition").empty());

    transitions->Hide();
    effects->Show();
    effects->Move(0, 0);
    Pump();
    const wxTreeItemId color = FindItem(*effects, L"Color", nullptr);
    ASSERT_TRUE(effects->IsExpanded(color));
    // An unchanged category would also be seen if the clicks had missed the tree. The counter
    // rules that out, and Skip leaves the event to the tree's own handling.
    int activations = 0;
    effects->Bind(wxEVT_TREE_ITEM_ACTIVATED,
                  [&](wxTreeEvent& event)
                  {
                      ++activations;
                      event.Skip();
                  });
    doubleClick(*effects, color);
    EXPECT_EQ(activations, 1) << "the double-click reached the tree";
    EXPECT_TRUE(effects->IsExpanded(color));
    EXPECT_TRUE(previewer_->Of(L"effect").empty());
}

// In-process capture cards, listed by the capture-card family.
std::unique_ptr<DeckLinkCameraEnumerator> cardsOf(std::vector<PatternCaptureCard::Setup> cards)
{
    // The cards are moved into a shared backend that the enumerator holds, so nothing of the
    // caller's vector has to outlive the call.
    return std::make_unique<DeckLinkCameraEnumerator>(std::make_shared<PatternCardBackend>(std::move(cards)));
}

PatternCaptureCard::Setup cardSetup(const std::string& model)
{
    // Just the model is set and the other fields keep their defaults. The camera's name is the
    // model with a number after it: DeckLink Mini is listed as DeckLink Mini 00.
    PatternCaptureCard::Setup card;
    card.model = model;
    return card;
}

// Reports itself as a capture device, so the menu builder offers deinterlacing for it and not a
// card's connections and modes.
class FakeDevice : public Camera
{
public:
    using Camera::Camera;
    int Type() const override { return CaptureDevice; }
};

// Cameras given by the test.
class FixedEnumerator : public CameraEnumerator
{
public:
    // Takes over the cameras: callers pass freshly made ones and keep no pointer for deleting
    // them. Initialize and Refresh report success and leave the list as it was given.
    explicit FixedEnumerator(std::vector<Camera*> cameras)
    {
        for (Camera* camera : cameras)
            cameras_.emplace_back(camera);
    }
    bool Initialize() override { return true; }
    bool Refresh() override { return true; }
};

TEST_F(BrowserTreeTest, SourcesAreListedFromEachServiceInTheirOrder)
{
    std::map<int, std::unique_ptr<CameraEnumerator>> enumerators;
    // The key is the camera type the enumerator serves. The card's camera is expected ahead of the
    // two devices in the one list of live inputs.
    enumerators[Camera::CaptureCard] = cardsOf({cardSetup("DeckLink Mini")});
    enumerators[Camera::CaptureDevice] = (std::make_unique<FixedEnumerator>(
        std::vector<Camera*>{new FakeDevice(L"Integrated Camera"), new FakeDevice(L"USB Camera")}));
    CameraHandler::Instance()->SetEnumerators(std::move(enumerators));
    GeneratorLibrary& generators = *GeneratorLibrary::Instance();
    // The names probe how generators are divided. Those containing syphon or Syphon are expected
    // under the GPU inputs, while SYPHON in capitals stays with the live generators. Both groups
    // keep the order of registration.
    for (const wchar_t* name : {L"Plasma", L"syphon in", L"SYPHON Out", L"From Syphon", L"Noise"})
        generators.Add(*new Generator(Path(name)));
    const std::string texts = home_ + "/res/texts";
    std::filesystem::create_directories(texts);
    // The alias has to point to the test's own folder before the tree is initialised, since Init
    // lists the texts from there.
    Path::SetAlias(L"res", Wide(home_ + "/res").c_str());
    for (const char* name : {"Title.swf", "news.ticker.swf"})
        std::ofstream(texts + "/" + name) << "FWS";
    QuartzComposerService& compositions = *QuartzComposerService::Instance();
    // Initialised, a composition source registers with the library (no helper runs before it starts).
    const auto registered = [](const wchar_t* path)
    {
        auto player = std::make_unique<QuartzComposerPlayer>(Path(path));
        player->Init();
        return player;
    };
    // The user's composition is added first and the system ones after it, but the order between
    // the two kinds has no effect on the tree: they go to separate categories with fixed places.
    compositions.AddUserComposition(registered(L"/u/Mine.fs"));
    compositions.AddBuiltInComposition(registered(L"/s/Waves.fs"));
    compositions.AddBuiltInComposition(registered(L"/s/Rings.fs"));

    auto* tree = MakeTree<ZelSourceLibrary>();
    ASSERT_TRUE(tree->Init());
    EXPECT_EQ(tree->GetItemText(tree->GetRootItem()), wxS("rootItem"));
    const BrowserTreeContent content = BrowserTree::Read(*tree);
    // Asserted here because the fourth category is read by index below, before ExpectTree makes
    // its own check of the size.
    ASSERT_EQ(content.size(), 6u);
    std::vector<Expected> expected = {
        {L"Live Inputs", {L"DeckLink Mini 00", L"Integrated Camera", L"USB Camera"}},
        {L"GPU Live Inputs", {L"syphon in", L"From Syphon"}},
        {L"Live Generators", {L"Plasma", L"SYPHON Out", L"Noise"}},
        {L"Flash Texts Animations", {}},
        {L"Quartz-Composer (User)", {L"Mine.fs"}},
        {L"Quartz-Composer (System)", {L"Waves.fs", L"Rings.fs"}},
    };
    // The texts come in the folder's listing order; both are there, one cut at its last dot.
    Items textItems = content[3].items;
    // A sorted copy is compared, as a folder's listing order is not fixed. The order actually
    // found is then put into the expectation, so ExpectTree can check the whole tree without
    // failing on it.
    std::sort(textItems.begin(), textItems.end());
    EXPECT_EQ(textItems, (Items{L"Title", L"news.ticker"}));
    expected[3].items = content[3].items;
    ExpectTree(*tree, expected);
    // Each kind of source has its own picture. The numbers do not follow the order of the
    // categories: the system compositions have 4 and the user's 5, although the user's are listed
    // first.
    EXPECT_EQ(tree->GetItemImage(FindItem(*tree, L"Live Inputs", L"USB Camera")), 1);
    EXPECT_EQ(tree->GetItemImage(FindItem(*tree, L"GPU Live Inputs", L"syphon in")), 2);
    EXPECT_EQ(tree->GetItemImage(FindItem(*tree, L"Flash Texts Animations", L"Title")), 3);
    EXPECT_EQ(tree->GetItemImage(FindItem(*tree, L"Quartz-Composer (System)", L"Waves.fs")), 4);
    EXPECT_EQ(tree->GetItemImage(FindItem(*tree, L"Quartz-Composer (User)", L"Mine.fs")), 5);

    // Items are found again by their text: previewing asks for their paths and origins.
    previewer_->autoPreview = false;
    for (const auto& [category, text, path, origin] :
         std::vector<std::tuple<const wchar_t*, const wchar_t*, std::wstring, int>>{
             {L"Live Inputs", L"USB Camera", L"#camera:USB Camera", SPO_Camera},
             {L"Live Generators", L"Plasma", L"#generator:Plasma", SPO_Generator},
             {L"Flash Texts Animations", L"news.ticker", Wide(texts + "/news.ticker.swf"), SPO_FlashText}})
    {
        // Cleared for each row, so that exactly one request must come from this activation. For
        // news.ticker it has to carry the full path with the ending that the tree's text leaves
        // out.
        previewer_->requests.clear();
        EXPECT_TRUE(SendTreeEvent(*tree, wxEVT_TREE_ITEM_ACTIVATED, FindItem(*tree, category, text)));
        ASSERT_EQ(previewer_->Of(L"file").size(), 1u) << StringService::Convert(std::wstring(text));
        EXPECT_EQ(previewer_->Of(L"file")[0].text, path);
        EXPECT_EQ(previewer_->Of(L"file")[0].origin, origin);
    }
    // A composition whose file is not there is not previewed; categories never are.
    previewer_->requests.clear();
    SendTreeEvent(*tree, wxEVT_TREE_ITEM_ACTIVATED,
                  FindItem(*tree, L"Quartz-Composer (System)", L"Waves.fs"));
    SendTreeEvent(*tree, wxEVT_TREE_ITEM_ACTIVATED, FindItem(*tree, L"Live Inputs", nullptr));
    EXPECT_TRUE(previewer_->requests.empty());
}

TEST_F(BrowserTreeTest, WithoutEnumeratorsThereAreNoLiveInputsAndWithoutCamerasTheyAreEmpty)
{
    // No enumerators at all and an enumerator without cameras are different cases: the first drops
    // the Live Inputs category, the second keeps it with no items.
    CameraHandler::Instance()->SetEnumerators({});
    auto* tree = MakeTree<ZelSourceLibrary>();
    tree->Init();
    EXPECT_FALSE(tree->GetCategoryItem(ZelSourceLibrary::LiveInputs).IsOk());
    ExpectTree(*tree, {{L"GPU Live Inputs", {}},
                       {L"Live Generators", {}},
                       {L"Flash Texts Animations", {}},
                       {L"Quartz-Composer (User)", {}},
                       {L"Quartz-Composer (System)", {}}});
    // The first tree goes before the enumerators are replaced and a second tree is built in its
    // place.
    tree->Destroy();

    std::map<int, std::unique_ptr<CameraEnumerator>> enumerators;
    enumerators[Camera::CaptureDevice] = std::make_unique<FixedEnumerator>(std::vector<Camera*>{});
    CameraHandler::Instance()->SetEnumerators(std::move(enumerators));
    tree = MakeTree<ZelSourceLibrary>();
    tree->Init();
    ASSERT_TRUE(tree->GetCategoryItem(ZelSourceLibrary::LiveInputs).IsOk());
    EXPECT_EQ(BrowserTree::Read(*tree)[0].name, L"Live Inputs");
    EXPECT_TRUE(BrowserTree::Read(*tree)[0].items.empty());
}

TEST_F(BrowserTreeTest, CameraMenusOfferDeinterlacingOrTheCardsConnectionsAndModes)
{
    FakeDevice device(L"Desk");
    wxMenu deviceMenu;
    ZelSourceLibrary::BuildCameraMenu(deviceMenu, device);
    ASSERT_EQ(deviceMenu.GetMenuItemCount(), 1u);
    EXPECT_EQ(deviceMenu.FindItemByPosition(0)->GetId(), 7);
    EXPECT_EQ(deviceMenu.FindItemByPosition(0)->GetItemLabelText(), wxS("Deinterlace"));
    EXPECT_FALSE(deviceMenu.IsChecked(7));
    // The same id that marks the menu item runs the command. The item was unchecked before, and
    // running it switches deinterlacing on.
    ZelSourceLibrary::RunCameraCommand(device, 7);
    EXPECT_TRUE(device.GetDeInterlacing());

    // A card with connections 0x5 (SDI and optical SDI) and two modes, the second in use.
    PatternCaptureCard::Setup setup = cardSetup("Card");
    setup.connections = CaptureCard::SDI | CaptureCard::OpticalSDI;
    // The modes appear in the menu just for a card that does not detect its input's format, so
    // this has to be off for the five entries counted below.
    setup.detectsFormat = false;
    // The two numbers before the field order give the frame rate: 30000 over 1000 is 30 frames a
    // second, 30000 over 1001 about 29.97.
    setup.modes = {
        {CaptureCard::Code("Hp30"), "HD 1080p 30", 1920, 1080, 1000, 30000, CaptureCard::kProgressive},
        {CaptureCard::Code("ntsc"), "NTSC", 720, 486, 1001, 30000, CaptureCard::kLowerFieldFirst}};
    auto cards = cardsOf({setup});
    ASSERT_TRUE(cards->Initialize());
    // The camera belongs to the enumerator, so cards must stay alive while card is used. The cast
    // holds because this enumerator was built from capture cards.
    auto& card = static_cast<DeckLinkCamera&>(*cards->First());
    card.SetConnection(CaptureCard::OpticalSDI);
    card.SetMode(CaptureCard::Code("ntsc"));
    wxMenu cardMenu;
    ZelSourceLibrary::BuildCameraMenu(cardMenu, card);
    ASSERT_EQ(cardMenu.GetMenuItemCount(), 5u); // two connections, a separator, two modes
    // A connection's id is the number of its bit plus one: SDI is bit 0 and gets 1, optical SDI is
    // bit 2 and gets 3. Modes count from 65 by their place in the list, so the second one, NTSC,
    // is 66.
    EXPECT_EQ(cardMenu.FindItemByPosition(0)->GetId(), 1);
    EXPECT_EQ(cardMenu.FindItemByPosition(0)->GetItemLabelText(), wxS("SDI In"));
    EXPECT_EQ(cardMenu.FindItemByPosition(1)->GetId(), 3);
    EXPECT_EQ(cardMenu.FindItemByPosition(1)->GetItemLabelText(), wxS("Optical SDI In"));
    EXPECT_TRUE(cardMenu.IsChecked(3));
    EXPECT_TRUE(cardMenu.FindItemByPosition(2)->IsSeparator());
    EXPECT_EQ(cardMenu.FindItemByPosition(3)->GetId(), 65);
    EXPECT_EQ(cardMenu.FindItemByPosition(3)->GetItemLabelText(), wxS("HD 1080p 30"));
    EXPECT_TRUE(cardMenu.IsChecked(66));

    ZelSourceLibrary::RunCameraCommand(card, 1);
    EXPECT_EQ(card.GetConnection(), 1u);
    // Moves the card off the first connection again, so that the next command has a change to
    // make. Less one, 33 gives 32, which wraps to bit 0 and so to connection 1.
    ZelSourceLibrary::RunCameraCommand(card, 3);
    ZelSourceLibrary::RunCameraCommand(card, 33); // wraps to the first bit
    EXPECT_EQ(card.GetConnection(), 1u);
    ZelSourceLibrary::RunCameraCommand(card, 65);
    EXPECT_EQ(card.GetMode(), CaptureCard::Code("Hp30"));
    // The choice is kept for the camera's name, as the mode code's bytes.
    unsigned char stored[4] = {};
    unsigned size = sizeof stored;
    ASSERT_TRUE(SetupData::Instance()->Read(L"cam:Card 00:decklinkmode", stored, size));
    std::uint32_t code = 0;
    // The bytes are copied into an integer because the code was stored as raw bytes, and a byte
    // array cannot simply be read as a 32-bit value.
    std::memcpy(&code, stored, sizeof code);
    EXPECT_EQ(code, CaptureCard::Code("Hp30"));
    // Past the list: the unknown mode, which the card does not list, changes nothing.
    ZelSourceLibrary::RunCameraCommand(card, 67);
    EXPECT_EQ(card.GetMode(), CaptureCard::Code("Hp30"));
    // The size is set to the full buffer again before the second read. That read shows that the
    // refused command left the stored choice alone too, not just the mode in use.
    size = sizeof stored;
    ASSERT_TRUE(SetupData::Instance()->Read(L"cam:Card 00:decklinkmode", stored, size));
    std::memcpy(&code, stored, sizeof code);
    EXPECT_EQ(code, CaptureCard::Code("Hp30"));

    // A card that detects its input's format offers its connections only.
    setup.detectsFormat = true;
    // The same two connections and two modes as before, but now two entries in place of five: the
    // modes and the separator are both left out.
    auto detecting = cardsOf({setup});
    ASSERT_TRUE(detecting->Initialize());
    wxMenu detectingMenu;
    ZelSourceLibrary::BuildCameraMenu(detectingMenu, *detecting->First());
    EXPECT_EQ(detectingMenu.GetMenuItemCount(), 2u);

    // A card with an SDI and a composite input: the composite one carries only the standards, and
    // choosing it while an HD mode is in use moves the card to its first standard.
    PatternCaptureCard::Setup mixed = cardSetup("Mixed");
    mixed.connections = CaptureCard::SDI | CaptureCard::Composite;
    mixed.modes = PatternCaptureCard::ModesFor(mixed.connections);
    mixed.detectsFormat = false;
    auto mixedCards = cardsOf({mixed});
    ASSERT_TRUE(mixedCards->Initialize());
    auto& mixedCard = static_cast<DeckLinkCamera&>(*mixedCards->First());
    // Starts from an HD mode that the composite input does not carry, so that changing the
    // connection has to change the mode as well.
    mixedCard.SetMode(CaptureCard::Code("hp50"));
    wxMenu sdiMenu;
    ZelSourceLibrary::BuildCameraMenu(sdiMenu, mixedCard);
    EXPECT_EQ(sdiMenu.GetMenuItemCount(), 8u);        // two connections, a separator, five modes
    ZelSourceLibrary::RunCameraCommand(mixedCard, 5); // Composite In
    EXPECT_EQ(mixedCard.GetConnection(), static_cast<unsigned>(CaptureCard::Composite));
    EXPECT_EQ(mixedCard.GetMode(), CaptureCard::Code("ntsc"));
    wxMenu compositeMenu;
    ZelSourceLibrary::BuildCameraMenu(compositeMenu, mixedCard);
    ASSERT_EQ(compositeMenu.GetMenuItemCount(), 5u);
    EXPECT_EQ(compositeMenu.FindItemByPosition(1)->GetItemLabelText(), wxS("Composite In"));
    EXPECT_EQ(compositeMenu.FindItemByPosition(3)->GetItemLabelText(), wxS("NTSC"));
    EXPECT_EQ(compositeMenu.FindItemByPosition(4)->GetItemLabelText(), wxS("PAL"));
    // Mode ids are counted anew for the modes the current connection offers: 65 is now NTSC, the
    // first of two, and the menu has two connections, a separator and two modes.
    EXPECT_TRUE(compositeMenu.IsChecked(65));
}
TEST_F(BrowserTreeTest, DragsThatFindNothingToCarryStartNoDragAndLeaveAPreviewPlayingUnlessAnEntryWasChosen)
{
    // The registry browsers: a category (or the root) is no entry.
    EffectLibrary::Instance()->Add(*new QuietFx(L"Invert"), L"Color");
    auto* effects = MakeTree<ZelEffectLibrary>();
    effects->Init(EffectLibrary::Instance());
    // Neither the category nor the root names an effect, so the drag must end before the previewer
    // is asked to stop. An empty request list shows that.
    SendTreeEvent(*effects, wxEVT_TREE_BEGIN_DRAG, FindItem(*effects, L"Color", nullptr));
    SendTreeEvent(*effects, wxEVT_TREE_BEGIN_DRAG, effects->GetRootItem());
    EXPECT_TRUE(previewer_->requests.empty()) << "the preview plays on";

    // The source browser: a category is selected and drags nothing; a camera that has gone since
    // the tree was built stops the preview and drags nothing.
    std::map<int, std::unique_ptr<CameraEnumerator>> enumerators;
    enumerators[Camera::CaptureDevice] =
        std::make_unique<FixedEnumerator>(std::vector<Camera*>{new FakeDevice(L"Desk")});
    CameraHandler::Instance()->SetEnumerators(std::move(enumerators));
    auto* sources = MakeTree<ZelSourceLibrary>();
    ASSERT_TRUE(sources->Init());
    const wxTreeItemId live = FindItem(*sources, L"Live Inputs", nullptr);
    SendTreeEvent(*sources, wxEVT_TREE_BEGIN_DRAG, live);
    EXPECT_EQ(sources->GetSelection(), live);
    EXPECT_TRUE(previewer_->requests.empty());
    const wxTreeItemId desk = FindItem(*sources, L"Live Inputs", L"Desk");
    ASSERT_TRUE(desk.IsOk());
    // Takes the camera away while the tree still shows its item, as when a device is unplugged
    // after the list was built.
    CameraHandler::Instance()->SetEnumerators({});
    SendTreeEvent(*sources, wxEVT_TREE_BEGIN_DRAG, desk);
    EXPECT_EQ(sources->GetSelection(), desk);
    // One stop and nothing else: an entry was chosen, so the preview is stopped before the missing
    // camera is noticed. For the category above, no stop was sent.
    ASSERT_EQ(previewer_->requests.size(), 1u);
    EXPECT_EQ(previewer_->requests[0].what, L"stop");
    // Nor is it previewed any more.
    SendTreeEvent(*sources, wxEVT_TREE_ITEM_ACTIVATED, desk);
    // Still just the stop from the drag, so the activation asked nothing of the previewer for a
    // camera that can no longer be found.
    EXPECT_EQ(previewer_->requests.size(), 1u);
}
} // namespace
