#pragma once

#include <functional>
#include <string>

namespace tinyxml2
{
class XMLElement;
}

namespace TQ
{
class EngineAdapterMessageGlue;
class IPCManager;
class TQApplicationNotifier;
class TQInputSourcePool;
class TQOutputManager;
} // namespace TQ

// Reads and writes "Mapping.xml": root "TESSAPLANAR" with the program's version, the output
// manager's "OUTPUTMANAGER", then the input source pool's "SOURCE_POOL". Old files (format version
// 1 or older) are converted with a ".tmp" copy while converting and the original kept as ".bak",
// which nothing replaces afterwards. Every good save also writes the mapping to its ".last-good"
// copy, which the start opens when the file itself does not load. Saves go through the one safe
// save routine (temporary file, flushed, renamed over the target), so a failed write never replaces
// a good mapping. Main thread.
class TQMappingStore
{
public:
    // What a load does with a file, by the "VERSION" of its "OUTPUTMANAGER" element.
    enum class VersionRule
    {
        Plain,     // 2, missing, not a number, or old while not interactive
        Convert,   // 1 or older, interactive
        TooNew,    // 3 or newer: refused
        NoManager, // no "OUTPUTMANAGER" element: refused without a message
    };
    static VersionRule Classify(const tinyxml2::XMLElement* root, bool interactive, int& version);

    enum class OldFormatChoice
    {
        Export,  // archive the folder, then convert
        Convert, // convert without an archive
        Close,   // give up the load
    };
    // The questions a load asks; the program shows message boxes, tests answer themselves.
    class Prompts
    {
    public:
        virtual ~Prompts() = default;
        // A ".tmp" conversion copy was found: try the conversion again?
        virtual bool RetryConversion() = 0;
        virtual OldFormatChoice AskOldFormat() = 0;
        // The archive's file name; empty when cancelled.
        virtual std::string ChooseArchiveName() = 0;
        virtual void TooNew(int version, int supported) = 0;
        virtual void SavingFailed() = 0;
    };

    // The parts of the application a load touches; each may be null except the manager.
    struct Parts
    {
        TQ::TQOutputManager* manager = nullptr;
        TQ::TQInputSourcePool* sources = nullptr;
        TQ::IPCManager* ipc = nullptr;
        TQ::EngineAdapterMessageGlue* glue = nullptr;
        TQ::TQApplicationNotifier* notifier = nullptr;
        std::function<void()> reloadMasks;
        Prompts* prompts = nullptr;
        std::string version = "0.0";
    };

    explicit TQMappingStore(Parts parts) : parts_(std::move(parts)) {}

    // `interactive` allows the old-format question (and conversion). `currentPath` is where a
    // converted mapping is saved.
    bool Load(const std::string& path, bool interactive, const std::string& currentPath);
    // The copy of the last mapping that was saved and reads back: the file's path and this.
    static constexpr const char* kLastGoodSuffix = ".last-good";
    // Writes the mapping only when what would be written reads back (the output manager restores
    // from the printed text as a load would restore it); otherwise the file is left as it was and the
    // reason is logged. A good save refreshes the ".last-good" copy; the ".bak" of a conversion is
    // never touched here.
    bool Save(const std::string& path, std::string* error = nullptr) const;

    // Zips the whole folder (with its sub-folders) into the archive; false on failure.
    static bool CompressFolder(const std::string& folder, const std::string& archive);

private:
    bool loadBody(const tinyxml2::XMLElement* root, bool conversion, const std::string& path,
                  const std::string& currentPath);
    void resumeLink() const;
    static bool readsBack(const std::string& text, std::string& why);

    Parts parts_;
};
