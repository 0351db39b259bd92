/*
 * Opens visual sources on request, keeps a list item for each one it opens, and delays closing a
 * removed one until the engine is done with it. A request goes through GetVisual to loadVisual,
 * which creates the source, searches for a missing file and inserts the item; restoreContent takes
 * the same route for a project's files, adding a worker thread and the user dialog. Removal passes
 * through removeItem into pending_, which ReleasePending drains by comparing frame marks with the
 * engine's frame counter. Stepping to a neighbouring visual goes through walk, which also covers
 * generators and cameras kept by their own libraries.
 */
#include "Model/VisualLibrary.h"

#include "Model/Persistency/PathTokens.h"
#include "Model/Persistency/XmlText.h"
#include "Framework/Breakpad.h"
#include "Framework/FileType.h"
#include "Framework/T_Installable.h"
#include "Generators/GeneratorLibrary.h"
#include "Framework/Trace.h"
#include "Model/LayerList.h"
#include "Model/LocateFileDialog.h"
#include "Model/ModelHost.h"
#include "Model/PreviewerControl.h"
#include "Model/Project.h"
#include "Model/TextLibrary.h"
#include "Services/VisualSources/Cameras/Camera.h"
#include "Services/VisualSources/Cameras/CameraEnumerator.h"
#include "Services/VisualSources/Cameras/CameraHandler.h"
#include "Services/VisualSources/MemoryManagedSourceService.h"
#include "Services/VisualSources/QuartzComposer/QuartzComposerPlayer.h"
#include "Services/VisualSources/QuartzComposer/QuartzComposerService.h"
#include "Services/VisualSources/VisualHandler.h"
#include "Services/VisualSources/VisualSource.h"
#include "Services/VisualSources/VisualSourceService.h"
#include "System/StringService.h"
#include "System/SysFileSystem.h"

#include <tinyxml.h>

#include <chrono>
#include <exception>
#include <memory>
#include <thread>

#include <unistd.h>

// Goes up by one for each frame the engine finishes. The acquire loads in this file pair with the
// release increment in EngineFrameDone, and each pending_ entry made by releaseLater stores the
// value at its removal.
std::atomic<std::uint64_t> VisualLibrary::engineFrames_{0};
std::atomic<bool> VisualLibrary::engineRunning_{false};

namespace
{
// Looked up at each call instead of being held; callers check for null, since the service may not
// be installed.
MemoryManagedSourceService* Sources()
{
    return T_Installable<MemoryManagedSourceService>::Instance();
}

// The text before the last slash: "/a/clip.mov" gives "/a". A name without a slash and a file
// directly below the root both give an empty string.
std::wstring Folder(const std::wstring& file)
{
    std::size_t slash = file.rfind(L'/');
    return slash == std::wstring::npos ? std::wstring() : file.substr(0, slash);
}

// The file's path below the folder the project was saved in; empty when it is not below it.
// Compared exactly: "/shows/Media" and "/shows/media" are different folders here.
std::wstring RelativeTo(const std::wstring& file, const std::wstring& folder)
{
    // The length test keeps file[folder.size()] in range and demands at least one character after
    // the slash. With folder "/shows/a", the file "/shows/a/media/x.mov" gives "media/x.mov",
    // while "/shows/ab/x.mov" is refused because the character after the match is "b" and not a
    // slash.
    if (folder.empty() || file.size() <= folder.size() + 1 || file.compare(0, folder.size(), folder) != 0 ||
        file[folder.size()] != L'/')
        return std::wstring();
    return file.substr(folder.size() + 1);
}

// Without a file system service the answer is false, and loadVisual then does not ask the user
// about a missing file.
bool IsKnownMediaType(const Path& path)
{
    SysFileSystem* files = T_Installable<SysFileSystem>::Instance();
    return files && files->GetMimeType(path.GetPath()) != FILETYPE_UNKNOWN;
}

// The generator after (before) the given one in the library's order, or the first (last) without
// one; null when the given one is last (first) or not a generator of the library.
VisualSource* adjacentGenerator(VisualSource* given, bool forward)
{
    // The iterator runs backwards for a backward step, so the loop below looks for the item that
    // follows the given one in both directions.
    std::unique_ptr<T_SimpleListIterator<Generator>> it(GeneratorLibrary::Instance()->GetIterator(!forward));
    if (!given)
        return it->IsDone() ? nullptr : it->CurrentItem();
    for (; !it->IsDone(); it->Next())
        if (it->CurrentItem() == given)
        {
            it->Next();
            return it->IsDone() ? nullptr : it->CurrentItem();
        }
    return nullptr;
}

// The composition after (before) the given one: the built-in list, then the user folder's (the user
// folder's, then the built-in list backwards); without one, the first built-in (the last of the
// user folder); none past the end, and none when the list to start from is empty (the walk goes on
// to the next category, so that a project without compositions still steps through its files).
VisualSource* adjacentComposition(VisualSource* given, bool forward)
{
    QuartzComposerService* service =
        QuartzComposerService::Exists() ? QuartzComposerService::Instance() : nullptr;
    if (!service)
        return nullptr;
    // The two lists swap places with the direction, so the code below always moves from first to
    // second. With built-in A, B and user C, going forward from B gives C, and going backward from
    // C gives B.
    const QuartzComposerService::PlayerList& first =
        forward ? service->GetBuiltInCompositions() : service->GetUserCompositions();
    const QuartzComposerService::PlayerList& second =
        forward ? service->GetUserCompositions() : service->GetBuiltInCompositions();
    const auto pick = [forward](const QuartzComposerService::PlayerList& list) -> VisualSource*
    { return list.empty() ? nullptr : (forward ? list.front() : list.back()).get(); };
    if (!given)
        return pick(first);
    // The index is signed: -1 reports a source that is not in the list, and step can go one below
    // zero and still be caught by its range check.
    const auto indexIn = [given](const QuartzComposerService::PlayerList& list)
    {
        for (std::size_t i = 0; i < list.size(); ++i)
            if (list[i].get() == given)
                return static_cast<long>(i);
        return -1L;
    };
    const auto step = [forward](const QuartzComposerService::PlayerList& list, long i) -> VisualSource*
    {
        const long j = forward ? i + 1 : i - 1;
        return j >= 0 && j < static_cast<long>(list.size()) ? list[static_cast<std::size_t>(j)].get()
                                                            : nullptr;
    };
    if (const long i = indexIn(first); i >= 0)
    {
        // At the end of the first list the walk crosses into the second; if that one is empty,
        // pick gives null and the caller moves on to its next category.
        if (VisualSource* next = step(first, i))
            return next;
        return pick(second);
    }
    if (const long i = indexIn(second); i >= 0)
        return step(second, i);
    return nullptr;
}

// A path that starts with "#" names a live source or a generator, not a file. Reset leaves such
// items in the list and saveContent leaves them out of the project; a null path counts as a file.
bool IsPseudoPath(const VisualSource* source)
{
    const wchar_t* text = const_cast<VisualSource*>(source)->GetPath().GetPath();
    return text && text[0] == L'#';
}
} // namespace

VisualLibrary::VisualLibrary() : T_SimpleList<VisualLibraryItem>(true, false), Persistent(L"LIBRARY") {}

VisualLibrary::~VisualLibrary()
{
    // The sources are noted before Empty discards the items that point at them. The frame mark of
    // 0 has no effect, because the loop below releases everything without looking at marks.
    std::unique_ptr<I_Iterator<VisualLibraryItem>> it(GetIterator());
    for (; !it->IsDone(); it->Next())
        pending_.push_back({it->CurrentItem()->source, 0});
    Empty();
    // Shutting down: the engine has stopped before the library goes.
    MemoryManagedSourceService* sources = Sources();
    for (Pending& p : pending_)
        if (sources && p.source)
            sources->ReleaseSource(p.source);
    pending_.clear();
}

// Releases nothing by itself; sources waiting in pending_ are closed by the next ReleasePending
// that sees the engine stopped.
void VisualLibrary::SetEngineRunning(bool running)
{
    engineRunning_.store(running, std::memory_order_release);
}

void VisualLibrary::notify(VisualLibraryEventType kind, VisualSource* source)
{
    // The event lives on the stack, so observers may use it only during the call and must copy
    // what they want to keep.
    VisualLibraryEvent event(kind, source);
    SetChanged();
    NotifyObservers(&event);
}

void VisualLibrary::releaseLater(VisualSource* source)
{
    if (!source)
        return;
    // A source is queued once only; a second entry would release it twice.
    for (const Pending& p : pending_)
        if (p.source == source)
            return;
    pending_.push_back({source, engineFrames_.load(std::memory_order_acquire)});
    // With the engine stopped this closes the source at once, so callers must not touch it after
    // releaseLater.
    ReleasePending();
}

// An entry marked 10 is closed once the counter reaches 12: frame 11 may have been under way at
// the removal, and frame 12 is the first that surely began after it. With the engine stopped no
// frame can hold a copy, and marks are ignored.
void VisualLibrary::ReleasePending()
{
    const bool running = engineRunning_.load(std::memory_order_acquire);
    const std::uint64_t frames = engineFrames_.load(std::memory_order_acquire);
    MemoryManagedSourceService* sources = Sources();
    for (auto it = pending_.begin(); it != pending_.end();)
    {
        // The frame running at the removal may have copied the source; the one after it began
        // without it. Both must be finished.
        if (!running || frames >= it->frameMark + 2)
        {
            // A source the library handed out again in the meantime stays open.
            if (sources && !FindItem(it->source))
                sources->ReleaseSource(it->source);
            // The entry goes even when its source was not released: a source that is listed again
            // gets a new entry when it is next removed.
            it = pending_.erase(it);
        }
        else
            ++it;
    }
}

VisualLibraryItem* VisualLibrary::FindItem(VisualSource* source)
{
    std::unique_ptr<I_Iterator<VisualLibraryItem>> it(GetIterator());
    for (; !it->IsDone(); it->Next())
        if (it->CurrentItem()->source == source)
            return it->CurrentItem();
    return nullptr;
}

// The order matters. Observers are told while the item can still be found and the source is still
// open. The item must be out of the list before releaseLater, because ReleasePending takes a
// listed source for one in use and would drop the entry without closing it.
void VisualLibrary::removeItem(VisualLibraryItem* item, bool notifyRemoval)
{
    // Copied out first, since the item may no longer exist after Remove.
    VisualSource* source = item->source;
    if (notifyRemoval)
        notify(VisualLibraryEvent_Removed, source);
    Remove(*item);
    releaseLater(source);
}

// Answers from the list if it can, then from the camera handler or the generator library, and only
// then opens a file. Null means that the visual could not be had; the failure is not remembered,
// so the next request tries again.
VisualSource* VisualLibrary::GetVisual(const Path& path, bool notifyAdded, bool previewerOnly)
{
    const std::wstring key = path.GetCanonicalForm();
    {
        std::unique_ptr<I_Iterator<VisualLibraryItem>> it(GetIterator());
        for (; !it->IsDone(); it->Next())
        {
            VisualLibraryItem& item = *it->CurrentItem();
            // Previewer items and project items never answer for each other, so the same file can
            // be listed twice, once for each use.
            if (item.previewerOnly != previewerOnly)
                continue;
            // The name is compared too, because a file found elsewhere has a source with a
            // different path; a request for the old path must still reach it instead of opening it
            // again.
            if (Path(item.source->GetPath()).GetCanonicalForm() == key || item.name == key)
                return item.source;
        }
    }
    // Compositions are opened like any other path. A camera belongs to its enumerator: it is answered, never
    // added.
    if (path.GetFileType() == FILETYPE_CAMERA)
    {
        CameraHandler* cameras = CameraHandler::Instance();
        // A project may name a camera before the source browser has listed them.
        if (cameras && !cameras->IsInitialised())
            cameras->Initialize();
        VisualSource* camera = cameras ? cameras->CreateSource(path) : nullptr;
        if (!camera && notifyAdded)
            Trace::UserLog(__FILE_NAME__, __LINE__, L"%ls", L"Failed to load visual..");
        return camera;
    }
    Trace::UserLog(__FILE_NAME__, __LINE__, L"Loading visual %ls", path.GetPath());
    // A generator path is the generator library's, found or not: no file is opened for it.
    const std::wstring text = path.GetPath() ? path.GetPath() : L"";
    // rfind from position 0 tests for a prefix only. The minimum of 12 characters guarantees that
    // at least one is left for the name after the 11 skipped below.
    if (text.size() >= 12 && text.rfind(Generator::kPathPrefix, 0) == 0)
    {
        VisualSource* generator = GeneratorLibrary::Instance()->FindByName(text.c_str() + 11);
        if (!generator)
            Trace::UserLog(__FILE_NAME__, __LINE__, L"%ls", L"Failed to load visual..");
        return generator;
    }
    // Opened on the calling thread and without the project's folder or the user dialog; the
    // folders where missing files turned up earlier are still tried.
    VisualSource* source = loadVisual(path, false, false, previewerOnly);
    // Flash files that carry the name of a built-in text are opened without an Added event. Only
    // the name is compared, not the folder.
    if (source && notifyAdded &&
        !(path.GetFileType() == FILETYPE_FLASH &&
          T_Singleton<TextLibrary>::Instance()->FindByName(path.GetName())))
        notify(VisualLibraryEvent_Added, source);
    return source;
}

// The checks run from the simplest cause to the least certain, and each one relies on those before
// it having passed. The last answer is reached by elimination, not by trying to decode the file.
std::wstring VisualLibrary::DescribeFailure(const Path& path)
{
    const std::wstring text = path.GetPath() ? path.GetPath() : L"";
    if (text.empty())
        return L"no file is named";
    // Live sources ("#…") are capture devices: one the project names may be unplugged here.
    if (text[0] == L'#')
        return L"no capture device of that name is connected";
    if (!path.Exists())
        return L"the file is missing";
    // access takes a byte string, so the wide path is converted first, with Convert as the
    // fallback when the native conversion fails.
    std::string narrow;
    if (!StringService::Native_to_MultiByte(text, narrow))
        narrow = StringService::Convert(text);
    if (::access(narrow.c_str(), R_OK) != 0)
        return L"the file cannot be read (no permission)";
    const auto type = static_cast<ZelFileType>(path.GetFileType());
    // Stays false for an unknown type or without a source service, so both are reported as a type
    // that no player takes.
    bool taken = false;
    if (type != FILETYPE_UNKNOWN)
        if (VisualSourceService* service = T_Singleton<VisualSourceService>::Instance())
            for (const VisualHandler* handler : service->GetHandlers())
                taken = taken || handler->HandleType(type);
    if (!taken)
        return L"no player in this program takes files of this type";
    return L"the file could not be decoded (damaged, or a form that is not supported)";
}

// With background set, this must be called on the UI thread, because the wait below runs the
// host's idle processing there.
VisualSource* VisualLibrary::createVisualSource(const Path& path, bool background)
{
    MemoryManagedSourceService* sources = Sources();
    if (!sources)
        return nullptr;
    if (!background)
        return sources->AllocateSource(path);
    // A worker opens the source and its snapshot while the UI thread keeps running its idle
    // processing, so the windows stay responsive during a project load.
    std::atomic<bool> done{false};
    VisualSource* created = nullptr;
    std::thread creator(
        [&]
        {
            // An exception that left the thread function would end the program. If only the
            // snapshot throws, created is already set and the source is still returned.
            try
            {
                created = sources->AllocateSource(path);
                if (created)
                    created->GetSnapshot(0.5f);
            }
            catch (...)
            {
                Trace::UserLogCurrentException(__FILE_NAME__, __LINE__, L"path", path.GetPath());
                Breakpad::Dump();
            }
            // Set after the catch as well, since the waiting loop would otherwise never end when
            // the source fails to open.
            done.store(true, std::memory_order_release);
        });
    while (!done.load(std::memory_order_acquire))
    {
        // Idle processing goes on between polls, and the short sleep keeps the loop from using a
        // whole processor core.
        ModelHost::Get().DoIdle();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    creator.join();
    return created;
}

// Without an installed dialog the file simply counts as not found. A located file that does not
// open is not asked about a second time.
VisualSource* VisualLibrary::askUser(const Path& path)
{
    I_LocateFileDialog* dialog = T_Installable<I_LocateFileDialog>::Instance();
    if (!dialog)
        return nullptr;
    std::wstring located;
    switch (dialog->Ask(path, located))
    {
    // Cancel and skip-all both end the loop in restoreContent; only cancel also makes the restore
    // return false.
    case I_LocateFileDialog::Choice_Cancel:
        stopLoading_ = true;
        cancelled_ = true;
        return nullptr;
    case I_LocateFileDialog::Choice_SkipAll:
        stopLoading_ = true;
        return nullptr;
    case I_LocateFileDialog::Choice_Locate:
        if (!located.empty())
            if (VisualSource* source = createVisualSource(Path(located), true))
            {
                Trace::UserLog(__FILE_NAME__, __LINE__, L"The missing file %ls is taken from %ls",
                               path.GetPath(), located.c_str());
                // Remembered so that further missing files from the same folder are found by name
                // without another question.
                foundFolders_.push_back(Folder(Path(located).GetCanonicalForm()));
                return source;
            }
        return nullptr;
    default:
        return nullptr;
    }
}

// Tries the path itself, then the place beside the opened project, then the folders of earlier
// finds, and last the user; each step runs only if those before it gave no source. Failures and
// exceptions are logged and give null, with no item inserted.
VisualSource* VisualLibrary::loadVisual(const Path& path, bool withDocument, bool background,
                                        bool previewerOnly)
{
    try
    {
        VisualSource* source = createVisualSource(path, background);
        const std::wstring text = path.GetPath();
        if (!source && !text.empty() && text[0] != L'#')
        {
            const std::wstring name = path.GetName();
            if (withDocument && !document_.empty())
            {
                // Where the file was, relative to where the project was saved, now beside the
                // project file being opened.
                const std::wstring recorded = T_Singleton<Project>::Instance()->GetProjectPath();
                // If the project was saved in "/shows/a" and is now opened from "/disk/b", a
                // missing "/shows/a/media/x.mov" is looked for as "/disk/b/media/x.mov". A file
                // that was outside the saved folder gives an empty string and skips this step.
                std::wstring relative =
                    RelativeTo(path.GetCanonicalForm(), Folder(Path(recorded).GetCanonicalForm()));
                if (!relative.empty())
                {
                    Path moved(Folder(Path(document_).GetCanonicalForm()) + L"/" + relative);
                    if (moved.Exists())
                        source = createVisualSource(moved, background);
                }
            }
            // Only the bare file name is used here, and the folder found earliest wins when
            // several hold a file of that name.
            for (std::size_t i = 0; !source && i < foundFolders_.size(); ++i)
            {
                Path candidate(foundFolders_[i] + L"/" + name);
                if (candidate.Exists())
                    source = createVisualSource(candidate, background);
            }
            // The user is asked only during a project load and only for types the file system
            // service knows.
            if (!source && withDocument && IsKnownMediaType(path))
                source = askUser(path);
        }
        if (!source)
        {
            Trace::UserLog(__FILE_NAME__, __LINE__, L"Failed to load visual %ls: %ls", path.GetPath(),
                           DescribeFailure(path).c_str());
            return nullptr;
        }
        // A file without a snapshot is treated as unusable and closed again. Live sources are
        // exempt and may enter the list without a picture.
        if (!source->GetSnapshot(0.5f) && source->GetType() != VST_Live)
        {
            Trace::UserLog(__FILE_NAME__, __LINE__, L"Failed to get thumbnail for visual %ls",
                           path.GetPath());
            if (MemoryManagedSourceService* sources = Sources())
                sources->ReleaseSource(source);
            return nullptr;
        }
        auto* item = new VisualLibraryItem;
        item->source = source;
        // The path asked for, not the one the source was opened from; GetVisual relies on this to
        // recognise later requests for a file that had moved.
        item->name = path.GetCanonicalForm();
        item->previewerOnly = previewerOnly;
        Insert(item);
        return source;
    }
    catch (...)
    {
        Trace::UserLogCurrentException(__FILE_NAME__, __LINE__, L"path", path.GetPath());
        Breakpad::Dump();
    }
    return nullptr;
}

bool VisualLibrary::RemoveVisual(const Path& path, bool previewerOnly)
{
    const std::wstring key = path.GetCanonicalForm();
    std::unique_ptr<I_Iterator<VisualLibraryItem>> it(GetIterator());
    for (; !it->IsDone(); it->Next())
    {
        VisualLibraryItem* item = it->CurrentItem();
        if (item->previewerOnly == previewerOnly && Path(item->source->GetPath()).GetCanonicalForm() == key)
        {
            // The iterator is dropped before removeItem changes the list it walks.
            it.reset();
            removeItem(item, true);
            return true;
        }
    }
    return false;
}

// Removes the file items without single Removed events; observers get one Reloaded event instead
// and should read the list afresh. The forgotten folders mean that the next project starts its
// search anew.
void VisualLibrary::Reset()
{
    // Collected first, because removing items during the walk would disturb the iterator.
    std::vector<VisualLibraryItem*> files;
    {
        std::unique_ptr<I_Iterator<VisualLibraryItem>> it(GetIterator());
        for (; !it->IsDone(); it->Next())
            if (!IsPseudoPath(it->CurrentItem()->source))
                files.push_back(it->CurrentItem());
    }
    for (VisualLibraryItem* item : files)
        removeItem(item, false);
    notify(VisualLibraryEvent_Reloaded, nullptr);
    foundFolders_.clear();
}

// Works by mark and sweep: everything but live sources is marked, the marks of sources still in
// use are cleared, and what stays marked is removed. Any new place that holds a source needs its
// own keep step here, or its visual will be closed while in use.
void VisualLibrary::Purge()
{
    {
        std::unique_ptr<I_Iterator<VisualLibraryItem>> it(GetIterator());
        for (; !it->IsDone(); it->Next())
            it->CurrentItem()->purgeMark = it->CurrentItem()->source->GetType() != VST_Live;
    }
    // Empty cells and layers pass null, and generators may have no item here; both are ignored.
    auto keep = [this](VisualSource* source)
    {
        if (VisualLibraryItem* item = source ? FindItem(source) : nullptr)
            item->purgeMark = false;
    };
    Project& project = *T_Singleton<Project>::Instance();
    std::unique_ptr<I_Iterator<BankSet>> sets(project.GetIterator());
    for (; !sets->IsDone(); sets->Next())
    {
        std::unique_ptr<I_Iterator<Bank>> banks(sets->CurrentItem()->GetIterator());
        for (; !banks->IsDone(); banks->Next())
        {
            Bank& bank = *banks->CurrentItem();
            for (int c = 0; c < bank.GetCellCount(); ++c)
                keep(bank.GetCell(c).GetVisual());
        }
    }
    LayerList& layers = *T_Singleton<LayerList>::Instance();
    for (int i = 0; i < LayerList::kLayerCount; ++i)
        keep(layers.GetLayer(i).GetSource());
    // The previewer's record and the engine's copy of it point at what the preview draws.
    if (PreviewerControl* previewer = PreviewerControl::Instance())
    {
        std::unique_ptr<I_Iterator<VisualLibraryItem>> it(GetIterator());
        for (; !it->IsDone(); it->Next())
            if (previewer->ShowsSource(it->CurrentItem()->source))
                it->CurrentItem()->purgeMark = false;
    }

    std::vector<VisualLibraryItem*> marked;
    {
        std::unique_ptr<I_Iterator<VisualLibraryItem>> it(GetIterator());
        for (; !it->IsDone(); it->Next())
            if (it->CurrentItem()->purgeMark)
                marked.push_back(it->CurrentItem());
    }
    // Each removal sends its own Removed event, unlike in Reset.
    for (VisualLibraryItem* item : marked)
        removeItem(item, true);
}

// Starts in the category of the current visual and moves on whenever one has no further neighbour.
// After the last generator going forward come the first composition, then the cameras, then the
// files.
VisualSource* VisualLibrary::walk(VisualSource* current, bool forward)
{
    // Categories: 0 files, 1 compositions, 2 generators, 3 cameras; forward 0, 2, 1, 3.
    static const int nextOf[4] = {2, 3, 1, 0};
    // The exact reverse of nextOf: forward runs 0, 2, 1, 3, 0 and backward runs 3, 1, 2, 0, 3.
    static const int previousOf[4] = {3, 2, 0, 1};
    int category = forward ? 0 : 3;
    if (current)
    {
        const wchar_t* text = current->GetPath().GetPath();
        if (!text || text[0] != L'#')
            category = current->GetPath().GetFileType() == FILETYPE_COMPOSITION ? 1 : 0;
        else
            category = std::wstring(text).rfind(L"#generator", 0) == 0 ? 2 : 3;
    }
    bool visited[4] = {false, false, false, false};
    int returns = 0;
    VisualSource* given = current;
    MemoryManagedSourceService* sources = Sources();
    while (true)
    {
        if (visited[category])
        {
            // The first return to a visited category restarts it from its end, so a lone category
            // wraps round from its last visual to its first. A second return means that all four
            // are empty, and the loop stops.
            if (++returns == 2)
                return nullptr;
            given = nullptr;
        }
        visited[category] = true;
        VisualSource* found = nullptr;
        if (category == 0 && sources)
            found = forward ? sources->NextSource(given) : sources->PrevSource(given);
        else if (category == 1)
            found = adjacentComposition(given, forward);
        else if (category == 2)
            found = adjacentGenerator(given, forward);
        else if (category == 3)
            found = walkCameras(given, forward);
        if (found)
            return found;
        category = forward ? nextOf[category] : previousOf[category];
        // The current visual means nothing to another category, so that one starts from its first
        // or last entry.
        given = nullptr;
    }
}

VisualSource* VisualLibrary::walkCameras(VisualSource* given, bool forward)
{
    // Every enumerator that lists cameras is asked in turn; the last one asked answers.
    VisualSource* found = nullptr;
    if (CameraHandler* cameras = CameraHandler::Instance())
        for (CameraEnumerator* enumerator : cameras->GetEnumerators())
            if (!enumerator->IsEmpty())
                found = given ? (forward ? enumerator->Next(given) : enumerator->Previous(given))
                              : (forward ? enumerator->First() : enumerator->Last());
    return found;
}

VisualSource* VisualLibrary::GetNextVisual(VisualSource* current)
{
    return walk(current, true);
}

VisualSource* VisualLibrary::GetPreviousVisual(VisualSource* current)
{
    return walk(current, false);
}

void VisualLibrary::saveContent(TiXmlElement& element) const
{
    // The cast is needed to get the list's iterator from a const method; nothing is changed
    // through it.
    auto& self = const_cast<VisualLibrary&>(*this);
    std::unique_ptr<I_Iterator<VisualLibraryItem>> it(self.GetIterator());
    for (; !it->IsDone(); it->Next())
    {
        const VisualLibraryItem& item = *it->CurrentItem();
        if (item.previewerOnly || IsPseudoPath(item.source))
            continue;
        TiXmlElement file("FILE");
        // The source's own path is stored, so a file that was found elsewhere is saved under its
        // new place and need not be searched for again.
        XmlText::SetAttribute(file, "PATH",
                              PathTokens::ToStoredPath(item.source->GetPath().GetPath(), false));
        if (item.source->GetDeInterlace())
            file.SetAttribute("DEINTERLACE", "1");
        element.InsertEndChild(file);
    }
}

bool VisualLibrary::restoreContent(TiXmlElement& element)
{
    Reset();
    stopLoading_ = false;
    cancelled_ = false;
    // Skip-all ends the loop here too, but the restore still succeeds with what has been loaded so
    // far.
    for (TiXmlElement* child = element.FirstChildElement(); child && !stopLoading_;
         child = child->NextSiblingElement())
    {
        std::wstring path, deinterlace;
        XmlText::GetAttribute(*child, "PATH", path);
        XmlText::GetAttribute(*child, "DEINTERLACE", deinterlace);
        // File paths get the full search and the worker thread; paths starting with "#" go through
        // GetVisual, which sends cameras and generators to their own libraries.
        if (!path.empty() && path[0] != L'#')
        {
            VisualSource* source = loadVisual(Path(path), true, true, false);
            if (source && deinterlace == L"1" && source->CanDeInterlace())
                source->SetDeInterlace(true);
        }
        else
        {
            GetVisual(Path(path), true, false);
        }
        if (cancelled_)
            return false;
    }
    // Reset has already sent one Reloaded event for the emptied list; this one announces the
    // loaded content. A cancelled load returns before it.
    notify(VisualLibraryEvent_Reloaded, nullptr);
    return true;
}
