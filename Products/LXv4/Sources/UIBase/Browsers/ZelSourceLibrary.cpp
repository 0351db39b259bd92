/*
 * Lists the visual sources of several services (cameras, generators, text animations and
 * compositions) under category items, and resolves an item back to its source when it is previewed
 * or dragged. The tree keeps no pointers to sources: Init stores the ids of the category items,
 * and later lookups use the parent's text and the item's own text as keys. Camera items also have
 * a setup menu, whose command ids carry the choice from BuildCameraMenu to RunCameraCommand. That
 * command acts on the selected item, so a right click selects before it opens the menu.
 */
#include "UIBase/Browsers/ZelSourceLibrary.h"

#include <memory>

#include <wx/menu.h>
#include <wx/tooltip.h>

#include "Framework/Trace.h"
#include "Generators/GeneratorLibrary.h"
#include "Model/PreviewerControl.h"
#include "Model/TextLibrary.h"
#include "Services/VisualSources/Cameras/Camera.h"
#include "Services/VisualSources/Cameras/CameraEnumerator.h"
#include "Services/VisualSources/Cameras/CameraHandler.h"
#include "Services/VisualSources/Cameras/DeckLinkCamera.h"
#include "Services/VisualSources/QuartzComposer/QuartzComposerService.h"
#include "UIBase/Browsers/BrowserSupport.h"
#include "UIBase/DnD/ZelTransfer.h"
#include "UIBase/Widgets/ZelKeyEater.h"

wxIMPLEMENT_DYNAMIC_CLASS(ZelSourceLibrary, wxTreeCtrl);

// These texts are also keys: Init and FindSource compare against them. Their order must follow the
// category constants that index this array and categories_.
const wchar_t* const ZelSourceLibrary::kCategoryNames[kCategories] = {L"Live Inputs",
                                                                      L"GPU Live Inputs",
                                                                      L"Live Generators",
                                                                      L"Flash Texts Animations",
                                                                      L"Quartz-Composer (User)",
                                                                      L"Quartz-Composer (System)"};

namespace
{
constexpr const char* kLogName = "ZelSourceLibrary";
// The numbers follow the order of the five pictures that Init passes to SetImages, counted from 1;
// changing one order means changing the other.
constexpr int kCameraImage = 1, kGeneratorImage = 2, kTextImage = 3, kSystemCompositionImage = 4,
              kUserCompositionImage = 5;
constexpr int kDeinterlaceCommand = 7;
// Connections use commands 1 to 32, one per bit, so the display modes start above them.
constexpr int kFirstModeCommand = 65;

// Frames from other programs: two case-sensitive searches, as the generators are named.
bool receivesFrames(const std::wstring& name)
{
    return name.find(L"syphon") != std::wstring::npos || name.find(L"Syphon") != std::wstring::npos;
}

// The file name without its last extension; empty for a name without '.'.
std::wstring textItemName(const Path& path)
{
    const std::wstring name = path.GetName();
    // Only the last extension goes: "intro.v2.swf" is listed as "intro.v2". FindSource puts ".swf"
    // back to find the file.
    const std::size_t dot = name.rfind(L'.');
    return dot == std::wstring::npos ? std::wstring() : name.substr(0, dot);
}

void addCompositions(BrowserCategory& category, const QuartzComposerService::PlayerList& players)
{
    for (const auto& player : players)
        category.items.push_back(player->GetFilePath().GetName());
}
} // namespace

ZelSourceLibrary::ZelSourceLibrary() : keyEater_(new ZelKeyEater())
{
    PushEventHandler(keyEater_);
}

ZelSourceLibrary::~ZelSourceLibrary()
{
    // Unlinked before the base destructor runs, then deleted, since the tree does not own a pushed
    // handler.
    RemoveEventHandler(keyEater_);
    delete keyEater_;
}

BrowserTreeContent ZelSourceLibrary::Content()
{
    BrowserTreeContent content;
    CameraHandler* cameras = CameraHandler::Instance();
    // Without any enumerator the category is left out; with enumerators that name no camera it is
    // listed empty. The positions in the content can therefore differ from the category constants.
    if (cameras && !cameras->GetEnumerators().empty())
    {
        BrowserCategory live{kCategoryNames[LiveInputs], kCameraImage, {}};
        for (const auto& enumerator : cameras->GetEnumerators())
            if (enumerator)
                for (const std::wstring& name : enumerator->GetCameraNames())
                    live.items.push_back(name);
        content.push_back(live);
    }
    BrowserCategory gpu{kCategoryNames[GPULiveInputs], kGeneratorImage, {}};
    BrowserCategory generators{kCategoryNames[LiveGenerators], kGeneratorImage, {}};
    std::unique_ptr<T_SimpleListIterator<Generator>> it(GeneratorLibrary::Instance()->GetIterator(false));
    for (; !it->IsDone(); it->Next())
    {
        // Each generator goes into exactly one of the two categories, and both are listed even
        // when empty.
        const std::wstring name = it->CurrentItem()->GetName();
        (receivesFrames(name) ? gpu : generators).items.push_back(name);
    }
    content.push_back(gpu);
    content.push_back(generators);

    BrowserCategory texts{kCategoryNames[FlashTexts], kTextImage, {}};
    std::unique_ptr<I_Iterator<Path>> paths(TextLibrary::Instance()->GetIterator());
    for (; !paths->IsDone(); paths->Next())
        texts.items.push_back(textItemName(*paths->CurrentItem()));
    content.push_back(texts);

    QuartzComposerService* compositions = QuartzComposerService::Instance();
    BrowserCategory user{kCategoryNames[UserCompositions], kUserCompositionImage, {}};
    addCompositions(user, compositions->GetUserCompositions());
    content.push_back(user);
    BrowserCategory system{kCategoryNames[SystemCompositions], kSystemCompositionImage, {}};
    addCompositions(system, compositions->GetBuiltInCompositions());
    content.push_back(system);
    return content;
}

bool ZelSourceLibrary::Init()
{
    // Init is meant to run once: a second run would bind the handlers again and open the camera
    // menu twice, for example.
    Bind(wxEVT_TREE_ITEM_ACTIVATED, &ZelSourceLibrary::OnActivate, this);
    Bind(wxEVT_TREE_BEGIN_DRAG, &ZelSourceLibrary::OnBeginDrag, this);
    Bind(wxEVT_TREE_ITEM_RIGHT_CLICK, &ZelSourceLibrary::OnRightClick, this);
    Bind(wxEVT_MENU, &ZelSourceLibrary::OnSetupMenu, this);
    Bind(wxEVT_TREE_SEL_CHANGED, &ZelSourceLibrary::OnSelect, this);
    Bind(wxEVT_LEFT_DOWN, &ZelSourceLibrary::OnLeftDown, this);

    DeleteAllItems();
    BrowserTree::SetImages(*this, blank_,
                           {L"bitmap:skin/cameras.png", L"bitmap:skin/generators.png",
                            L"bitmap:skin/texts.png", L"bitmap:skin/quartz-composer.png",
                            L"bitmap:skin/quartz-composer.png"},
                           false);
    // The cameras and the text library are initialised before Content reads their lists.
    if (CameraHandler* cameras = CameraHandler::Instance())
        cameras->Initialize();
    TextLibrary::Instance()->Init();
    const BrowserTreeContent content = Content();
    const std::vector<wxTreeItemId> items = BrowserTree::Fill(*this, L"rootItem", content);
    // A category missing from the content keeps an invalid id, which isCategory and findCamera
    // test for.
    for (wxTreeItemId& id : categories_)
        id = wxTreeItemId();
    // Matched by name, not by position: without the live inputs, "GPU Live Inputs" is at index 0
    // of the content but its id still goes to its own slot.
    for (std::size_t i = 0; i < content.size(); ++i)
        for (int c = 0; c < kCategories; ++c)
            if (content[i].name == kCategoryNames[c])
                categories_[c] = items[i];
    return true;
}

// The category decides which service is asked for the name. When the result is false, source is
// left as it was.
bool ZelSourceLibrary::FindSource(const std::wstring& category, const std::wstring& text, ItemSource& source)
{
    // An entry of a service, when the service knows the name.
    auto take = [&source](auto* entry, ESourcePreviewOrigin_FileType origin, bool needsFile)
    {
        if (!entry)
            return false;
        source = {entry->GetPath(), origin, needsFile};
        return true;
    };
    if (category == kCategoryNames[LiveInputs])
        return take(CameraHandler::Instance() ? CameraHandler::Instance()->FindByName(text.c_str()) : nullptr,
                    SPO_Camera, true);
    if (category == kCategoryNames[GPULiveInputs] || category == kCategoryNames[LiveGenerators])
        return take(GeneratorLibrary::Instance()->FindByName(text.c_str()), SPO_Generator, false);
    // A text file without '.' in its name is listed with an empty text, and stops here instead of
    // being sought as ".swf".
    if (text.empty())
        return false;
    if (category == kCategoryNames[FlashTexts])
    {
        Path* path = TextLibrary::Instance()->FindByName((text + L".swf").c_str());
        if (!path)
            return false;
        source = {*path, SPO_FlashText, true};
        return true;
    }
    // One lookup serves both composition categories; the name alone decides which composition is
    // found.
    if (category == kCategoryNames[UserCompositions] || category == kCategoryNames[SystemCompositions])
        return take(QuartzComposerService::Instance()->FindByName(text.c_str()), SPO_QuartzComposer, true);
    return false;
}

bool ZelSourceLibrary::isCategory(const wxTreeItemId& item) const
{
    // Ids of absent categories are invalid and would compare equal to an invalid item, so they are
    // passed over.
    for (const wxTreeItemId& id : categories_)
        if (id.IsOk() && id == item)
            return true;
    return false;
}

bool ZelSourceLibrary::findSource(const wxTreeItemId& item, ItemSource& source) const
{
    if (!item.IsOk() || isCategory(item))
        return false;
    // The root has no valid parent, so it resolves to nothing; only direct children of a category
    // are looked up.
    const wxTreeItemId parent = GetItemParent(item);
    if (!parent.IsOk() || !isCategory(parent))
        return false;
    return FindSource(GetItemText(parent).ToStdWstring(), GetItemText(item).ToStdWstring(), source);
}

Camera* ZelSourceLibrary::findCamera(const wxTreeItemId& item) const
{
    // Null for every item that is not directly under the live inputs, which is also how the right
    // click knows that there is no menu to show.
    if (!item.IsOk() || !categories_[LiveInputs].IsOk() || GetItemParent(item) != categories_[LiveInputs])
        return nullptr;
    CameraHandler* cameras = CameraHandler::Instance();
    return cameras ? cameras->FindByName(GetItemText(item).wc_str()) : nullptr;
}

void ZelSourceLibrary::SetSourcePreview(const wxTreeItemId& item)
{
    ItemSource source;
    if (!findSource(item, source))
        return;
    // Cameras, texts and compositions are not previewed when their path has file type 0;
    // generators are exempt from this test.
    if (source.previewNeedsFile && source.path.GetFileType() == 0)
        return;
    BrowserSupport::PreviewFile(source.path, source.origin);
}

void ZelSourceLibrary::OnActivate(wxTreeEvent& event)
{
    // Consumed: a double-click on a category neither previews nor toggles it.
    if (!isCategory(event.GetItem()))
        SetSourcePreview(event.GetItem());
}

void ZelSourceLibrary::OnSelect(wxTreeEvent& event)
{
    if (!isCategory(event.GetItem()) && BrowserSupport::IsAutoPreview())
        SetSourcePreview(event.GetItem());
    event.Skip();
}

void ZelSourceLibrary::OnLeftDown(wxMouseEvent& event)
{
    // The item selected before this press.
    const wxTreeItemId selected = GetSelection();
    if (selected.IsOk() && !isCategory(selected) && BrowserSupport::IsAutoPreview())
        SetSourcePreview(selected);
    event.Skip();
}

void ZelSourceLibrary::OnBeginDrag(wxTreeEvent& event)
{
    const wxTreeItemId item = event.GetItem();
    RunBrowserHandler(kLogName,
                      [&]
                      {
                          if (!item.IsOk())
                              return;
                          // Selecting can start an automatic preview through OnSelect, so the
                          // preview is stopped after it and not before.
                          SelectItem(item);
                          if (isCategory(item))
                              return;
                          BrowserSupport::StopPreview();
                          ItemSource source;
                          if (!findSource(item, source))
                              return;
                          // What travels is the path of the source, not the text of the item, and
                          // the file type is not tested here.
                          ZelTransfer::StartDrag(*this, ZelTransferDataType_Path, source.path.GetPath());
                      });
    BrowserSupport::RefreshFrame(*this);
}

// The ids given here are the ones RunCameraCommand decodes, so the two must change together.
void ZelSourceLibrary::BuildCameraMenu(wxMenu& menu, Camera& camera)
{
    if (camera.SupportMenuEntry(CSME_Setup))
        menu.Append(CSME_Setup, wxS("Setup..."));
    if (camera.SupportMenuEntry(CSME_HighQuality))
        menu.AppendCheckItem(CSME_HighQuality, wxS("High Quality"));
    if (camera.Type() != Camera::CaptureCard)
    {
        menu.AppendCheckItem(kDeinterlaceCommand, wxGetTranslation(wxS("Deinterlace")));
        menu.Check(kDeinterlaceCommand, camera.GetDeInterlacing());
        // Connections and display modes exist for capture cards only; other cameras end with the
        // deinterlace entry.
        return;
    }
    auto* card = dynamic_cast<DeckLinkCamera*>(&camera);
    if (!card)
        return;
    const std::uint32_t connections = card->GetAvailableConnections();
    // Each set bit becomes one entry: a mask of 5 has bits 0 and 2 and gives commands 1 and 3.
    for (int bit = 0; bit < 32; ++bit)
    {
        const unsigned connection = 1u << bit;
        if (!(connections & connection))
            continue;
        menu.AppendRadioItem(bit + 1, DeckLinkCamera::GetInputType(connection));
        menu.Check(bit + 1, card->GetConnection() == connection);
    }
    // A card that detects its input format gets no list of modes to choose from.
    if (card->DetectsInputFormat())
        return;
    // Adjacent radio items form one group, so the separator keeps the choice of a mode from
    // clearing the choice of a connection.
    menu.AppendSeparator();
    // The modes the connection in use carries (the standards of an analogue input).
    const unsigned connection = card->GetConnection();
    const auto& modes = card->GetDisplayModes();
    for (std::size_t i = 0; i < modes.size(); ++i)
    {
        if (!card->CarriesMode(static_cast<int>(i), connection))
            continue;
        // The command holds the index in the full list, not among the modes shown: index 3 gives
        // 68 even when earlier modes were left out.
        const int command = kFirstModeCommand + static_cast<int>(i);
        menu.AppendRadioItem(command, modes[i].name);
        menu.Check(command, modes[i].id == card->GetMode());
    }
}

void ZelSourceLibrary::RunCameraCommand(Camera& camera, int command)
{
    if (camera.Type() != Camera::CaptureCard)
    {
        // The setup entries are passed on by their own values; the deinterlace entry flips the
        // camera's current state.
        if (command >= 1 && command <= 6)
            camera.Setup(static_cast<CameraSetupMenuEntry>(command));
        else if (command == kDeinterlaceCommand)
            camera.SetDeInterlacing(!camera.GetDeInterlacing());
        return;
    }
    auto* card = dynamic_cast<DeckLinkCamera*>(&camera);
    if (!card)
        return;
    // Undoes the numbering of the menu: command 66 is mode index 1, and command 3 is connection 1u
    // << 2, which is 4. The remainder keeps the shift below 32 for commands 33 to 64.
    if (command >= kFirstModeCommand)
    {
        const auto& modes = card->GetDisplayModes();
        const std::size_t index = static_cast<std::size_t>(command - kFirstModeCommand);
        // An index past the end of the list sets kUnknownMode instead of reading beyond it.
        card->SetMode(index < modes.size() ? modes[index].id : DeckLinkCamera::kUnknownMode);
    }
    else if (command >= 1)
        card->SetConnection(1u << ((command - 1) % 32));
}

void ZelSourceLibrary::OnRightClick(wxTreeEvent& event)
{
    const wxTreeItemId item = event.GetItem();
    RunBrowserHandler(kLogName,
                      [&]
                      {
                          if (!item.IsOk())
                              return;
                          // The menu event carries only a command id, and OnSetupMenu takes the
                          // camera from the selection, so the clicked item must be selected first.
                          SelectItem(item);
                          Camera* camera = findCamera(item);
                          if (!camera)
                              return;
                          wxMenu menu;
                          BuildCameraMenu(menu, *camera);
                          // What the menu offers, in its order (its entries are drawn by the toolkit).
                          wxString entries;
                          for (const wxMenuItem* entry : menu.GetMenuItems())
                              if (!entry->IsSeparator())
                                  entries += (entries.empty() ? wxString() : wxString(", ")) +
                                             entry->GetItemLabelText();
                          Trace::UserLog(__FILE_NAME__, __LINE__, L"Menu of %ls: %ls",
                                         camera->GetName().c_str(), entries.wc_str());
                          // PopupMenu returns once the menu is closed, so a menu on the stack
                          // lives long enough.
                          PopupMenu(&menu, ScreenToClient(wxGetMousePosition()));
                      });
}

void ZelSourceLibrary::OnSetupMenu(wxCommandEvent& event)
{
    RunBrowserHandler(kLogName,
                      [&]
                      {
                          // The camera is looked up again by name, so nothing happens when the
                          // selection is no camera or the handler does not find it.
                          if (Camera* camera = findCamera(GetSelection()))
                              RunCameraCommand(*camera, event.GetId());
                      });
}
