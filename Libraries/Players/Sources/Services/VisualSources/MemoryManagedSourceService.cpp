/*
 * Keeps a list of the sources it allocated and puts a check on open sources and heap use in front
 * of every allocation, initialisation and start. CloseOldestSources is that check: it closes idle
 * sources until the limits hold, and callers go on only when it returns true. Requests for
 * pictures, descriptions and information first try the medium's thumbnail file through
 * LoadThumbnailFor, and open the source itself only when that fails. The private helpers take no
 * lock of their own and rely on the public method above them holding the recursive mutex.
 * InitOOMResources has to run before the out-of-memory placeholder can be handed out.
 */
#include "Services/VisualSources/MemoryManagedSourceService.h"

#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>

#include "Framework/Breakpad.h"
#include "Framework/Path.h"
#include "Framework/Trace.h"
#include "Services/VisualSources/MoviePlayers/MoviePlayer.h"
#include "Services/VisualSources/ThumbnailHelper.h"
#include "Services/VisualSources/VisualHandler.h"
#include "Services/VisualSources/VisualSource.h"
#include "Services/VisualSources/VisualSourceService.h"
#include "System/SysImage.h"
#include "System/System.h"

namespace
{
// Ties the open limit to the size of the candidates_ array: a request for 5000 open sources is
// stored as 1024.
constexpr unsigned long MaximumOpenLimit = MemoryManagedSourceService::MaximumCandidates;
// The reserve stops growing here, which a budget reaches at 8192 MB (8192 / 4 = 2048).
constexpr unsigned FullReserveMB = 2048;

// A pseudo path has '#' as its first character. The destructor, NextSource, PrevSource and the
// description code all branch on this test.
bool IsPseudoPath(const VisualSource* source)
{
    // Searching backwards from position 0 can match only at the start, so "a#b" and an empty text
    // are not pseudo paths.
    return source->GetPath().GetText().rfind(L"#", 0) == 0;
}

// "'F''F''M''G'": each byte as a quoted character, a lone quote for a zero byte.
std::string FourCCText(int fourCC)
{
    std::string text;
    for (int shift = 0; shift < 32; shift += 8)
    {
        // The lowest byte comes out first: 0x474D4646 gives F, F, M, G. The cast to unsigned keeps
        // a code with its top bit set from being shifted as a negative number.
        const char c = static_cast<char>((static_cast<uint32_t>(fourCC) >> shift) & 0xFF);
        if (c == 0)
            text += "'";
        else
            text += std::string("'") + c + "'";
    }
    return text;
}

uint64_t NowMilliseconds()
{
    return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                     std::chrono::system_clock::now().time_since_epoch())
                                     .count());
}

// Only these two types are asked for a movie player. The callers still check the player for null.
bool IsTimed(VisualSource* source)
{
    const VisualSourceType type = source->GetType();
    return type == VST_Movie || type == VST_Flash;
}
} // namespace

// Tries three answers in turn: the System object if it exists and reports a positive amount, then
// the page counts of the operating system, then a fixed figure.
unsigned MemoryManagedSourceService::PhysicalMemoryBudgetMB()
{
    if (System* system = System::Instance())
    {
        const int physical = system->GetPhysicalMemory();
        if (physical > 0)
            return static_cast<unsigned>(physical);
    }
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long pageSize = sysconf(_SC_PAGE_SIZE);
    // The page count is widened before the multiplication so that the byte total does not overflow
    // a 32-bit long. For example, 4194304 pages of 4096 bytes give 16384 MB.
    if (pages > 0 && pageSize > 0)
        return static_cast<unsigned>((static_cast<unsigned long long>(pages) * pageSize) >> 20);
    // The budget must not be 0, because CheckMemoryAvailable would then refuse every request.
    return 4000;
}

// A 4000 MB budget yields a reserve of 1000 MB; 16384 MB would yield 4096 and is held at 2048.
unsigned MemoryManagedSourceService::ReserveForBudgetMB(unsigned budgetMB)
{
    return std::min(FullReserveMB, budgetMB / 4);
}

MemoryManagedSourceService::MemoryManagedSourceService(unsigned long maximumOpen)
    : MemoryManagedSourceService(maximumOpen, PhysicalMemoryBudgetMB(),
                                 ReserveForBudgetMB(PhysicalMemoryBudgetMB()))
{
}

// Takes the limits as given, without looking at the machine. Only maximumOpen is clamped; a
// reserve larger than the budget would make every memory check fail.
MemoryManagedSourceService::MemoryManagedSourceService(unsigned long maximumOpen, unsigned budgetMB,
                                                       unsigned reserveMB)
    : maximumOpen_(std::min(maximumOpen, MaximumOpenLimit)), memoryBudget_(budgetMB),
      memoryReserve_(reserveMB)
{
    Trace::UserLog(__FILE_NAME__, __LINE__,
                   L"Maximum available memory is %d MB, maximum files kept open is %d",
                   static_cast<int>(memoryBudget_), static_cast<int>(maximumOpen));
}

// Does not take the mutex, so no other thread may still be calling the service when it is
// destroyed.
MemoryManagedSourceService::~MemoryManagedSourceService()
{
    if (outOfMemory_)
    {
        // The placeholder was never put in sources_, so the loop below does not delete it a second
        // time.
        outOfMemory_->Close();
        delete outOfMemory_;
        outOfMemory_ = nullptr;
    }
    for (VisualSource* source : sources_)
        // A pseudo path's source belongs to its enumerator or library.
        if (!IsPseudoPath(source))
            delete source;
    sources_.clear();
}

// Counts what malloc has handed out, from its heap and in separately mapped blocks. Memory
// obtained in other ways is not in the figure. Being virtual, it lets a derived class supply
// another reading to the memory checks.
unsigned MemoryManagedSourceService::GetApplicationMemoryMB() const
{
    // Large blocks (decoded frames, pictures) are mapped on their own and count as well.
    const struct mallinfo2 info = mallinfo2();
    // The shift drops fractions of a megabyte. The fields of mallinfo2 are size_t, so the sum does
    // not wrap at 2 or 4 GB as the int fields of mallinfo do.
    return static_cast<unsigned>((info.uordblks + info.hblkhd) >> 20);
}

unsigned MemoryManagedSourceService::AvailableVirtualMemoryInMB() const
{
    const unsigned used = GetApplicationMemoryMB();
    // Stops at 0 when use exceeds the budget; the unsigned subtraction 4000 - 5000 would otherwise
    // wrap to about four billion and look like plenty of room.
    return used < memoryBudget_ ? memoryBudget_ - used : 0;
}

bool MemoryManagedSourceService::CheckMemoryAvailable() const
{
    // With a budget of 8192 and a reserve of 2048 this holds up to 6144 MB in use and fails at
    // 6145. The first comparison matters when the reserve is 0, since 0 available MB would then
    // satisfy the second one.
    return GetApplicationMemoryMB() < memoryBudget_ && AvailableVirtualMemoryInMB() >= memoryReserve_;
}

int MemoryManagedSourceService::GetLoadedSourceCount() const
{
    // CloseOldestSources calls this with the mutex already held by its caller, which works because
    // the mutex is recursive.
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    int count = 0;
    for (VisualSource* source : sources_)
        if (source->IsInitialised())
            ++count;
    return count;
}

int MemoryManagedSourceService::GetSourceCount() const
{
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    return static_cast<int>(sources_.size());
}

// Returns at once when both limits hold. Otherwise it collects the idle open sources, sorts them
// by touch time and closes them from the oldest on. It uses the shared candidates_ array, so the
// mutex must be held; every caller in this class holds it.
bool MemoryManagedSourceService::CloseOldestSources()
{
    // The strict comparison leaves room for the source about to open: with a limit of 10, nine
    // open sources pass and ten do not.
    if (static_cast<unsigned long>(GetLoadedSourceCount()) < maximumOpen_ && CheckMemoryAvailable())
        return true;

    candidateCount_ = 0;
    for (VisualSource* source : sources_)
    {
        // Idle sources beyond the array's capacity are left for a later call.
        if (candidateCount_ >= MaximumCandidates)
            break;
        // A source that is started or refuses to unload is left open, and closing one that is not
        // initialised would free nothing.
        if (source->CanUnload() && source->GetStartCount() == 0 && source->IsInitialised())
            candidates_[candidateCount_++] = source;
    }
    // The stable sort keeps sources with equal touch times in allocation order.
    std::stable_sort(candidates_, candidates_ + candidateCount_,
                     [](VisualSource* a, VisualSource* b) { return a->GetTouchTime() < b->GetTouchTime(); });

    for (unsigned i = 0; i < candidateCount_; ++i)
    {
        // Counts the idle candidates still open; sources in use are not part of it. With five
        // candidates, a limit of 3 and enough memory, the passes see 5, 4 and 3 and close one
        // source each, then 2 ends the loop. While memory is short the closing goes on whatever
        // the count.
        const unsigned remaining = candidateCount_ - i;
        if (remaining < maximumOpen_ && CheckMemoryAvailable())
            return true;
        candidates_[i]->Close();
    }
    // Once every candidate is closed, only memory decides. Sources in use that fill the open limit
    // by themselves do not make the call fail.
    if (CheckMemoryAvailable())
        return true;
    Trace::UserLog(__FILE_NAME__, __LINE__, L"Failed to get free enough memory (memory %dMB)",
                   static_cast<int>(AvailableVirtualMemoryInMB()));
    return false;
}

// Writes a dump on each refused allocation. The result is null as long as InitOOMResources has not
// provided a placeholder, so callers must be ready for that too.
VisualSource* MemoryManagedSourceService::OutOfMemory()
{
    Breakpad::Dump();
    return outOfMemory_;
}

// From here on the list owns the source. The source also takes over the current statistics
// setting, which SetDisplayStatistics sends only to sources already listed.
VisualSource* MemoryManagedSourceService::Append(VisualSource* source)
{
    sources_.push_back(source);
    source->DisplayStatistics(displayStatistics_);
    return source;
}

bool MemoryManagedSourceService::IsListed(VisualSource* source) const
{
    return source && std::find(sources_.begin(), sources_.end(), source) != sources_.end();
}

VisualSource* MemoryManagedSourceService::AllocateSource(const Path& path)
{
    return AllocateSourceGetFourCC(path, nullptr);
}

// Has three outcomes: a listed source, the placeholder when no room could be made, or null when no
// source can be had for the path. In the placeholder case the code behind fourCC is left as it
// was.
VisualSource* MemoryManagedSourceService::AllocateSourceGetFourCC(const Path& path, int* fourCC)
{
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    if (!CloseOldestSources())
        return OutOfMemory();
    VisualSource* source = VisualSourceService::Instance()->GetSource(path, fourCC, true);
    if (!source)
    {
        Trace::UserLog(__FILE_NAME__, __LINE__, L"Can't allocate source %ls", path.GetPath());
        return nullptr;
    }
    return Append(source);
}

// Goes straight to the handler registered for a code the caller already knows. The outcomes are
// those of AllocateSourceGetFourCC.
VisualSource* MemoryManagedSourceService::AllocateSourceUseFourCC(const Path& path, int fourCC)
{
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    if (!CloseOldestSources())
        return OutOfMemory();
    VisualHandler* handler = VisualSourceService::Instance()->GetHandler(fourCC);
    if (!handler)
    {
        Trace::UserLog(__FILE_NAME__, __LINE__, L"Can't find handler for FourCC %s (0x%08X) for file %ls",
                       FourCCText(fourCC).c_str(), static_cast<unsigned>(fourCC), path.GetPath());
        return nullptr;
    }
    VisualSource* source = handler->CreateSource(path);
    if (!source)
    {
        Trace::UserLog(__FILE_NAME__, __LINE__,
                       L"Can't create source using handler for FourCC %s (0x%08X) for file %ls",
                       FourCCText(fourCC).c_str(), static_cast<unsigned>(fourCC), path.GetPath());
        return nullptr;
    }
    // The pseudo path test and the thumbnail lookup both read the path from the source, so it has
    // to be set before the source is listed.
    source->SetPath(path);
    return Append(source);
}

// A readable thumbnail supplies the code that selects the handler. Without one, or when that
// handler gives no source, the source is allocated by path and a thumbnail is then written for the
// next time.
VisualSource* MemoryManagedSourceService::AllocateSourceWithThumbnail(const Path& path)
{
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    const std::wstring medium = path.GetPath();
    ThumbnailHelper thumbnail;
    if (thumbnail.InitThumbnailFile(medium))
    {
        if (VisualSource* source = AllocateSourceUseFourCC(path, static_cast<int>(thumbnail.GetFourCC())))
        {
            // The placeholder is shared by all refused allocations and must not take on the digest
            // of one medium.
            if (source != outOfMemory_)
                source->SetContentDigest(thumbnail.GetHash().bytes);
            return source;
        }
    }
    int fourCC = 0;
    VisualSource* source = AllocateSourceGetFourCC(path, &fourCC);
    if (!source || source == outOfMemory_ || !source->WriteThumbnailFile())
        return source;
    SysImagePtr image(SysImage::Get().NewImage());
    // From here on a failure costs only the thumbnail; the source is already listed and is
    // returned regardless.
    if (!source->GetCachedSnapshot(*image))
        return source;
    VisualSourceInformation information;
    GenerateVisualSourceInformation(source, information);
    const std::wstring description = GenerateDescription(source);
    VisualSourceHash hash;
    const std::string digest = ThumbnailHelper::GetFileHash(medium, hash);
    thumbnail.SetFourCC(static_cast<uint32_t>(fourCC));
    thumbnail.WriteThumbnail(*image, description, information, digest);
    // An empty digest text means there is no hash to pass on, so the source's own digest is left
    // alone.
    if (!digest.empty())
        source->SetContentDigest(hash.bytes);
    return source;
}

bool MemoryManagedSourceService::InitSource(VisualSource* source)
{
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    if (!source)
        return false;
    // Comes before the early return, so that a source which is already open is touched as well.
    source->Touch();
    if (source->IsInitialised())
        return true;
    if (!CloseOldestSources())
        return false;
    return source->Init();
}

bool MemoryManagedSourceService::StartSource(VisualSource* source, bool synchronous)
{
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    if (!source)
        return false;
    // Room is made at each start because a source may open only now: AllocateSourceUseFourCC hands
    // out sources that are not initialised.
    if (!CloseOldestSources())
        return false;
    return source->Start(synchronous);
}

void MemoryManagedSourceService::StopSource(VisualSource* source)
{
    // The lock is held for the whole stop. A worker that Stop waits for must therefore not need
    // this service in order to finish.
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    if (source)
        source->Stop();
}

// The object stays in sources_, so GetSourceCount does not change and other pointers to it remain
// valid. When given the placeholder, it leaves the caller's pointer set.
void MemoryManagedSourceService::ReleaseSource(VisualSource*& source)
{
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    if (!source || source == outOfMemory_)
        return;
    if (source->IsInitialised())
        source->Close();
    source = nullptr;
}

// Null, the placeholder or an unlisted source start the walk at the front, and the end yields
// null, so a caller can loop from null to null. With the list A, #1, B, the source after A is B.
VisualSource* MemoryManagedSourceService::NextSource(VisualSource* source)
{
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    auto it = sources_.begin();
    if (source && source != outOfMemory_)
    {
        auto found = std::find(sources_.begin(), sources_.end(), source);
        if (found != sources_.end())
            it = std::next(found);
    }
    for (; it != sources_.end(); ++it)
        if (!IsPseudoPath(*it))
            return *it;
    return nullptr;
}

// Null starts the walk at the back. Unlike NextSource, an unlisted source yields null instead of
// starting over.
VisualSource* MemoryManagedSourceService::PrevSource(VisualSource* source)
{
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    auto it = sources_.end();
    if (source)
    {
        it = std::find(sources_.begin(), sources_.end(), source);
        if (it == sources_.end())
            return nullptr;
    }
    while (it != sources_.begin())
    {
        // Stepping back first passes over the given source itself, and keeps end() from being
        // dereferenced when the walk starts there.
        --it;
        if (!IsPseudoPath(*it))
            return *it;
    }
    return nullptr;
}

void MemoryManagedSourceService::SetDisplayStatistics(bool display)
{
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    if (display == displayStatistics_)
        return;
    displayStatistics_ = display;
    for (VisualSource* source : sources_)
        source->DisplayStatistics(display);
}

// Obtains the placeholder without CloseOldestSources and without listing it, so it is not counted
// as open and is not closed to free memory. A second call replaces the earlier placeholder, whose
// pointers end there, even when the new one is null.
bool MemoryManagedSourceService::InitOOMResources()
{
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    VisualSource* placeholder =
        VisualSourceService::Instance()->GetSource(Path(L"bitmap:OOM.png", true), nullptr, true);
    if (outOfMemory_)
    {
        outOfMemory_->Close();
        delete outOfMemory_;
    }
    outOfMemory_ = placeholder;
    return outOfMemory_ != nullptr;
}

// ---------------------------------------------------------------------------------------------
// Snapshots, descriptions and information

bool MemoryManagedSourceService::LoadThumbnailFor(VisualSource* source, wxImage* image,
                                                  std::wstring* description,
                                                  VisualSourceInformation* information)
{
    // For such a source the callers go straight on to the source itself. Null output pointers mark
    // the parts a caller does not want.
    if (!source->WriteThumbnailFile())
        return false;
    // A source allocated through its thumbnail carries the medium's digest: a thumbnail that
    // records another digest was written for another file.
    static const unsigned char none[16] = {};
    const unsigned char* digest = source->GetContentDigest();
    VisualSourceHash expected;
    std::memcpy(expected.bytes, digest, sizeof(expected.bytes));
    const bool known = std::memcmp(digest, none, sizeof(none)) != 0;
    return ThumbnailHelper::LoadThumbnail(source->GetPath().GetPath(), image, description, information,
                                          known ? &expected : nullptr);
}

// Opens a closed source for one request and leaves it open; CloseOldestSources closes it later,
// once it is idle and room is needed.
bool MemoryManagedSourceService::PrepareForRequest(VisualSource* source)
{
    if (source->IsInitialised())
        return true;
    if (!CloseOldestSources())
        return false;
    if (!source->Init())
    {
        Trace::UserLog(__FILE_NAME__, __LINE__, L"Failed to init %ls", source->GetPath().GetPath());
        return false;
    }
    return true;
}

bool MemoryManagedSourceService::SnapshotFromSource(VisualSource* source, wxImage& image)
{
    if (!PrepareForRequest(source))
        return false;
    if (!source->GetCachedSnapshot(image))
    {
        Trace::UserLog(__FILE_NAME__, __LINE__, L"Failed to get snapshot %ls", source->GetPath().GetPath());
        return false;
    }
    return true;
}

// A valid thumbnail answers without opening the source, so browsing a library does not use up the
// open limit.
bool MemoryManagedSourceService::GetCachedSnapshot(VisualSource* source, wxImage& image)
{
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    if (!source)
        return false;
    if (LoadThumbnailFor(source, &image, nullptr, nullptr))
        return true;
    return SnapshotFromSource(source, image);
}

// The text is assigned only on success. Both ways give it the same shape, because the description
// handed to the thumbnail writer came from GenerateDescription as well.
bool MemoryManagedSourceService::GetCachedSnapshot(VisualSource* source, wxImage& image, std::wstring& text)
{
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    if (!source)
        return false;
    std::wstring description;
    if (LoadThumbnailFor(source, &image, &description, nullptr))
    {
        text = std::wstring(L"Visual: ") + source->GetPath().GetPath() + L"\n" + description;
        return true;
    }
    if (!SnapshotFromSource(source, image))
        return false;
    text = std::wstring(L"Visual: ") + source->GetPath().GetPath() + L"\n" + GenerateDescription(source);
    return true;
}

bool MemoryManagedSourceService::GetDescription(VisualSource* source, std::wstring& text)
{
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    if (!source)
        return false;
    std::wstring description;
    if (LoadThumbnailFor(source, nullptr, &description, nullptr))
    {
        text = std::wstring(L"Visual: ") + source->GetPath().GetPath() + L"\n" + description;
        return true;
    }
    if (!PrepareForRequest(source))
        return false;
    text = std::wstring(L"Visual: ") + source->GetPath().GetPath() + L"\n" + GenerateDescription(source);
    return true;
}

bool MemoryManagedSourceService::GetCachedVisualSourceInformation(VisualSource* source,
                                                                  VisualSourceInformation& information)
{
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    if (!source)
        return false;
    if (LoadThumbnailFor(source, nullptr, nullptr, &information))
        return true;
    if (!PrepareForRequest(source))
        return false;
    return GenerateVisualSourceInformation(source, information);
}

std::wstring MemoryManagedSourceService::GenerateDescription(VisualSource* source)
{
    if (!source)
        return std::wstring();
    // Only numbers are formatted here, which fit well within 128 characters. The player name and
    // codec text have no fixed length and are appended to the string directly.
    wchar_t buffer[128];
    if (!IsPseudoPath(source))
    {
        std::wstring text = source->GetPlayerName();
        std::swprintf(buffer, 128, L" (%dx%d)\nCodec: ", source->GetWidth(), source->GetHeight());
        text += buffer;
        text += source->GetInfo();
        if (IsTimed(source))
            if (MoviePlayer* movie = source->GetMoviePlayer())
            {
                unsigned char hours = 0, minutes = 0, seconds = 0, hundredths = 0;
                MoviePlayer::GetHumanReadableTimeValues(movie->GetDuration(), hours, minutes, seconds,
                                                        hundredths);
                // The last figure is tenths of a second: 1 hour, 2 minutes and 3.75 seconds read
                // 01:2'3"7.
                std::swprintf(buffer, 128, L"\nDuration: %02d:%d'%d\"%d", hours, minutes, seconds,
                              hundredths / 10);
                text += buffer;
            }
        return text;
    }
    // Of the pseudo paths only live sources have something to tell; the others give an empty text.
    if (source->GetType() == VST_Live)
    {
        std::swprintf(buffer, 128, L"Res: %dx%d", source->GetWidth(), source->GetHeight());
        return buffer;
    }
    return std::wstring();
}

// Returns false for a real file only when its modification time cannot be read; the other fields
// are filled by then.
bool MemoryManagedSourceService::GenerateVisualSourceInformation(VisualSource* source,
                                                                 VisualSourceInformation& information)
{
    if (!source)
        return false;
    // Sources without a movie player keep these zeros.
    information.duration = 0;
    information.frameRate = 0;
    if (IsTimed(source))
        if (MoviePlayer* movie = source->GetMoviePlayer())
        {
            const double duration = movie->GetDuration();
            // A duration of 12.5 becomes 12500. Negative values are turned into 0 first, since
            // converting them to an unsigned type is undefined.
            information.duration = duration > 0.0 ? static_cast<uint64_t>(duration * 1000.0) : 0;
            const double frameDuration = movie->GetFrameDuration();
            // The test avoids a division by zero, and the quotient is cut to a whole number: 33.4
            // gives 29.
            if (frameDuration > 0.0)
                information.frameRate = static_cast<uint32_t>(1000.0 / frameDuration);
        }
    // A size of -1 would otherwise turn into 4294967295.
    information.width = static_cast<uint32_t>(std::max(0, source->GetWidth()));
    information.height = static_cast<uint32_t>(std::max(0, source->GetHeight()));
    if (IsPseudoPath(source))
    {
        // There is no file behind a pseudo path to take a time from, so the present moment stands
        // in.
        information.modificationTime = NowMilliseconds();
        return true;
    }
    uint64_t size = 0;
    return ThumbnailHelper::GetMTime(source->GetPath().GetPath(), information.modificationTime, size);
}
