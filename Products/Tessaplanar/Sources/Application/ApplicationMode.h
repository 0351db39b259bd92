#pragma once

#include "LibBase/Framework/Containers/T_StaticSingleton.h"

#include <cstdint>
#include <memory>
#include <string>

class QDateTime;
class QSettings;
class QString;

// Which companion program this installation works for, read once from "mode.xml" in the program
// folder's Resources, and the settings store named after it. Main thread.
class ApplicationMode
{
public:
    enum Mode : int32_t
    {
        Mode_Halcyondeck = 0, // "KQ"
        Mode_Morvane = 1,     // "MRV"
        Mode_None = 2,
    };

    ApplicationMode();
    virtual ~ApplicationMode();

    // Reads the mode file beside the program; false (logged) when it is missing or unreadable.
    bool Init();
    // The same from a given file; for tests and Init.
    bool InitFromFile(const std::string& path);
    // The mode file of the running program: its folder, then "/../Resources/mode.xml".
    static std::string ModeFilePath();
    // The settings store of a mode value: none unless "MRV" or "KQ". INI files under the user's
    // configuration folder ($XDG_CONFIG_HOME/Zentil/<application>.ini).
    static std::unique_ptr<QSettings> MakeStore(const std::string& modeValue, int32_t& mode);
    // Removes the store's lock file ("<file>.lock") when a killed run left it: its process is gone
    // or is this one, or it names none. A lock that a live program holds stays. True when one was
    // removed (and logged); taken then holds when that lock was taken (its file's modification time).
    static bool RemoveStaleLock(const QString& storeFile, QDateTime* taken = nullptr);
    // Removes the temporary file ("<file>." and six letters or digits) that a write killed while it
    // held the store's lock left, the lock taken at lockTaken: only a file of that name last written
    // from lockTaken to kWriteSeconds later, while that write ran. A file of such a name written
    // before or after (a user's "<file>.backup") stays, and so does everything while a live program
    // holds the lock. How many were removed (logged).
    static int RemoveStaleTemporaries(const QString& storeFile, const QDateTime& lockTaken);
    // By then a write has filled its temporary: the settings library does it just after taking the
    // lock, in milliseconds.
    static constexpr int kWriteSeconds = 10;
    // Writes the store to its file; on failure false, with the reason in the words of the other
    // savers ("writing failed: No space left on device").
    static bool Sync(QSettings& store, std::string& reason);

    int32_t mode = Mode_None;
    QSettings* settings = nullptr; // owned
};

using TheApplicationMode = TQ::T_StaticSingleton<ApplicationMode>;
