#pragma once

#include <cstdint>
#include <list>
#include <mutex>
#include <string>

#include "Framework/T_Installable.h"
#include "Services/VisualSources/VisualSourceInformation.h"

class Path;
class VisualSource;
class wxImage;

// The service through which the application allocates, starts, stops and releases the sources of
// its media library. It keeps every source it allocated, serialises every source operation under
// one recursive lock and, before each allocation, initialisation and start, closes the least
// recently used idle sources until the number of open sources and the program's memory use are
// back within limits. Its thumbnail-aware operations answer snapshots, descriptions and
// information records from a medium's thumbnail file when one is valid.
//
// Memory: the budget is the machine's physical memory and the program must leave a reserve of it
// free (2048 MB, or a quarter of a smaller budget); both are fixed at construction.
//
// Threads: any (GUI thread for the library and previews, engine thread for the source
// controllers), always under the lock. Starting and stopping may wait for a source's worker.
class MemoryManagedSourceService : public T_Installable<MemoryManagedSourceService>
{
public:
    static constexpr unsigned MaximumCandidates = 1024;

    explicit MemoryManagedSourceService(unsigned long maximumOpen);
    MemoryManagedSourceService(unsigned long maximumOpen, unsigned budgetMB, unsigned reserveMB);
    ~MemoryManagedSourceService() override;
    MemoryManagedSourceService(const MemoryManagedSourceService&) = delete;
    MemoryManagedSourceService& operator=(const MemoryManagedSourceService&) = delete;

    VisualSource* AllocateSource(const Path& path);
    VisualSource* AllocateSourceGetFourCC(const Path& path, int* fourCC);
    // An uninitialised source of that handler; it initialises at its first start.
    VisualSource* AllocateSourceUseFourCC(const Path& path, int fourCC);
    VisualSource* AllocateSourceWithThumbnail(const Path& path);
    bool InitSource(VisualSource* source);
    bool StartSource(VisualSource* source, bool synchronous);
    void StopSource(VisualSource* source);
    // Closes the source (it stays listed and can open again) and clears the caller's pointer;
    // the out-of-memory placeholder is left alone.
    void ReleaseSource(VisualSource*& source);
    VisualSource* NextSource(VisualSource* source);
    VisualSource* PrevSource(VisualSource* source);
    void SetDisplayStatistics(bool display);
    bool GetDisplayStatistics() const
    {
        std::lock_guard<std::recursive_mutex> lock(mutex_);
        return displayStatistics_;
    }
    int GetLoadedSourceCount() const;
    bool CheckMemoryAvailable() const;
    unsigned AvailableVirtualMemoryInMB() const;

    bool GetCachedSnapshot(VisualSource* source, wxImage& image);
    bool GetCachedSnapshot(VisualSource* source, wxImage& image, std::wstring& text);
    bool GetDescription(VisualSource* source, std::wstring& text);
    bool GetCachedVisualSourceInformation(VisualSource* source, VisualSourceInformation& information);
    static std::wstring GenerateDescription(VisualSource* source);
    static bool GenerateVisualSourceInformation(VisualSource* source, VisualSourceInformation& information);

    bool InitOOMResources();
    // The closing rule; true when the caller may go on.
    bool CloseOldestSources();

    VisualSource* GetOutOfMemorySource() const { return outOfMemory_; }
    unsigned GetMemoryBudgetMB() const { return memoryBudget_; }
    unsigned GetMemoryReserveMB() const { return memoryReserve_; }
    unsigned long GetMaximumOpen() const { return maximumOpen_; }
    int GetSourceCount() const;
    // The budget on this machine: its physical memory.
    static unsigned PhysicalMemoryBudgetMB();
    static unsigned ReserveForBudgetMB(unsigned budgetMB);

protected:
    // Bytes in use by the allocator, in MB.
    virtual unsigned GetApplicationMemoryMB() const;

private:
    VisualSource* Append(VisualSource* source);
    bool IsListed(VisualSource* source) const;
    VisualSource* OutOfMemory();
    bool LoadThumbnailFor(VisualSource* source, wxImage* image, std::wstring* description,
                          VisualSourceInformation* information);
    bool PrepareForRequest(VisualSource* source);
    // The source's own snapshot, loaded for the request (no thumbnail file); logs a failure.
    bool SnapshotFromSource(VisualSource* source, wxImage& image);

    std::list<VisualSource*> sources_; // owned, in allocation order; never shortened before the end
    VisualSource* candidates_[MaximumCandidates] = {};
    unsigned candidateCount_ = 0;
    mutable std::recursive_mutex mutex_;
    unsigned long maximumOpen_;
    unsigned memoryBudget_;
    unsigned memoryReserve_;
    bool displayStatistics_ = false;
    VisualSource* outOfMemory_ = nullptr; // owned
};
