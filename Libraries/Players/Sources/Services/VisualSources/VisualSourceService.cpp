/*
 * Keeps the list of handlers and opens a path by trying them in the order they were added until
 * one yields a source that initialises. It also holds the sizers, one slot per source type plus a
 * separate one for snapshots, and counts presented frames. That count is what lets sources decide
 * when a replaced texture may go.
 */
#include "Services/VisualSources/VisualSourceService.h"

#include <atomic>

#include "Framework/Path.h"
#include "Framework/Trace.h"
#include "Services/VisualSources/FlashPlayers/FlashMoviePlayer.h"
#include "Services/VisualSources/VisualHandler.h"
#include "Services/VisualSources/VisualSizer.h"
#include "Services/VisualSources/VisualSource.h"
#include "SystemAdapters/OSX/SourceHandlerFactory.h"
#include "System/StringService.h"

#include <filesystem>
#include <string>

namespace
{
// A pipe or a device under a media name never ends: the loaders would wait for a writer or read it
// for ever, on the thread that opens the visual (the window's, when a project opens).
bool IsEndlessStream(const Path& path)
{
    // Names starting with "#" are pseudo paths, not files, so the file system is not asked about
    // them.
    if (path.GetText().rfind(L"#", 0) == 0)
        return false;
    std::string narrow;
    if (!StringService::Native_to_MultiByte(path.GetPath(), narrow))
        return false;
    std::error_code error;
    // status follows symbolic links, so a link to a pipe is recognised too. On an error, such as a
    // missing file, the answer is false and the handlers decide.
    const std::filesystem::file_status status = std::filesystem::status(narrow, error);
    return !error && (std::filesystem::is_fifo(status) || std::filesystem::is_socket(status) ||
                      std::filesystem::is_character_file(status) || std::filesystem::is_block_file(status));
}
} // namespace

VisualSourceService::VisualSourceService() = default;

VisualSourceService::~VisualSourceService()
{
    // The service owns the handlers added to it. The sizers in the per-type table are not deleted
    // here; only the snapshot sizer is.
    for (VisualHandler* handler : handlers_)
        delete handler;
    handlers_.clear();
    delete snapshotSizer_;
    snapshotSizer_ = nullptr;
}

bool VisualSourceService::Boot(bool first, bool second)
{
    SourceHandlerFactory::InstallHandlers(first, second);
    return true;
}

// The caller receives an initialised source, or null. fourCC is written only on success, while
// refusals gains one entry for each handler whose source failed to initialise; a handler that does
// not accept the type or creates no source adds none.
VisualSource* VisualSourceService::GetSource(const Path& path, int* fourCC, bool useSizer,
                                             std::vector<SourceRefusal>* refusals)
{
    if (IsEndlessStream(path))
    {
        Trace::UserLog(__FILE_NAME__, __LINE__, L"Visual %ls refused: it is a pipe or a device, not a file",
                       path.GetPath());
        return nullptr;
    }
    const ZelFileType type = static_cast<ZelFileType>(path.GetFileType());
    for (VisualHandler* handler : handlers_)
    {
        if (!handler->HandleType(type))
            continue;
        VisualSource* source = handler->CreateSource(path);
        if (!source)
            continue;
        // Set before Init, so the source already knows during initialisation whether to apply the
        // sizer.
        source->ActivateImageSizer(useSizer);
        if (source->Init())
        {
            if (fourCC)
                *fourCC = handler->GetFourCC();
            // The path is assigned only after success, so a source cannot rely on GetPath
            // returning this path while onInit runs.
            source->SetPath(path);
            return source;
        }
        if (refusals)
            refusals->push_back({handler->GetFourCC(), source->GetRefusal().empty()
                                                           ? std::wstring(L"it does not open")
                                                           : source->GetRefusal()});
        // A pseudo path's source belongs to its enumerator or library and must survive.
        const bool pseudo =
            path.GetText().rfind(L"#", 0) == 0 || source->GetPath().GetText().rfind(L"#", 0) == 0;
        if (!pseudo)
            delete source;
    }
    Trace::UserLog(__FILE_NAME__, __LINE__, L"No handler for file %ls of type %d found", path.GetPath(),
                   static_cast<int>(type));
    return nullptr;
}

void VisualSourceService::AddVisualSourceHandler(VisualHandler* handler)
{
    // Order of adding is order of preference: when two handlers accept a type, the earlier one is
    // tried first.
    if (handler)
        handlers_.push_back(handler);
}

VisualHandler* VisualSourceService::GetHandler(int fourCC) const
{
    for (VisualHandler* handler : handlers_)
        if (handler->GetFourCC() == fourCC)
            return handler;
    return nullptr;
}

void VisualSourceService::SetSizer(VisualSourceType type, VisualSizer* sizer)
{
    // The type is an index into the table, so values outside 0 to SizerCount - 1 are ignored here
    // and give null in GetSizer.
    if (type >= 0 && type < SizerCount)
        sizers_[type] = sizer;
}

VisualSizer* VisualSourceService::GetSizer(VisualSourceType type) const
{
    return type >= 0 && type < SizerCount ? sizers_[type] : nullptr;
}

void VisualSourceService::SetSnapshotSizer(VisualSizer* sizer)
{
    // Setting the same sizer again must return early, or the delete below would destroy the object
    // about to be kept.
    if (sizer == snapshotSizer_)
        return;
    delete snapshotSizer_;
    snapshotSizer_ = sizer;
}

void VisualSourceService::SetFlashFrameRateDivider(int divider)
{
    // Zero and negative dividers become 1, so the player is never handed a divider below 1.
    flashFrameRateDivider_ = divider > 0 ? divider : 1;
    FlashMoviePlayer::SetFrameRateDivider(flashFrameRateDivider_);
}

namespace
{
// One counter for the whole process, which is why it can be read without a service instance.
std::atomic<std::uint64_t> presentedFrames{0};
} // namespace

std::uint64_t VisualSourceService::PresentedFrames()
{
    // Relaxed order is enough, as readers only compare the number and no other data is published
    // through it.
    return presentedFrames.load(std::memory_order_relaxed);
}

void VisualSourceService::OnFramePresented()
{
    // Counted before the observers are told, so one that asks for a texture during the
    // notification already sees the new frame number.
    presentedFrames.fetch_add(1, std::memory_order_relaxed);
    SetChanged();
    NotifyObservers(nullptr);
}
