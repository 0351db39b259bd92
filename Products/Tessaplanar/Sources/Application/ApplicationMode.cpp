#include "Application/ApplicationMode.h"

#include "Files/SafeSave.h"
#include "LibBase/System/Debug/TQLog.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QRegularExpression>
#include <QSettings>
#include <QSysInfo>
#include <tinyxml2.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>

#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace
{

// Why a file of the store could not be written: a file of the store's size written beside it meets
// what the store met (a read-only or missing folder, a full disk).
std::string writeFailureOf(const std::string& file)
{
    std::error_code ec;
    const fs::path path(file);
    if (fs::exists(path, ec) && ::access(file.c_str(), W_OK) != 0)
        return std::string("the file cannot be written: ") + std::strerror(errno);
    const fs::path folder = path.parent_path();
    if (!fs::is_directory(folder, ec) && !fs::create_directories(folder, ec) && ec)
        return "the folder cannot be made: " + ec.message();
    const uintmax_t size = fs::file_size(path, ec);
    const std::string probe = (folder / ("." + path.filename().string() + ".probe")).string();
    std::string why;
    if (!SafeSave::Save(probe, std::string(std::max<uintmax_t>(ec ? 0 : size, 4096), '\n'), &why))
        return why;
    fs::remove(probe, ec);
    return "the settings library could not write it";
}

} // namespace

ApplicationMode::ApplicationMode() = default;

ApplicationMode::~ApplicationMode()
{
    delete settings;
}

std::string ApplicationMode::ModeFilePath()
{
    return QCoreApplication::applicationDirPath().toStdString() + "/../Resources/mode.xml";
}

std::unique_ptr<QSettings> ApplicationMode::MakeStore(const std::string& value, int32_t& mode)
{
    std::unique_ptr<QSettings> store;
    if (value == "MRV")
    {
        mode = Mode_Morvane;
        store = std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope, "Zentil",
                                            QString::fromStdString("Tessaplanar" + value));
    }
    else if (value == "KQ")
    {
        mode = Mode_Halcyondeck;
        store =
            std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope, "Zentil", "Tessaplanar");
    }
    else
        mode = Mode_None;
    // A lock left by a run killed while it wrote the store would hold every write of this run up
    // for half a minute; that write's temporary file would stay beside the store for good.
    if (store)
    {
        QDateTime lockTaken;
        if (RemoveStaleLock(store->fileName(), &lockTaken) && lockTaken.isValid())
            RemoveStaleTemporaries(store->fileName(), lockTaken);
    }
    return store;
}

int ApplicationMode::RemoveStaleTemporaries(const QString& storeFile, const QDateTime& lockTaken)
{
    // The store writes under its lock: holding it, no live writer is inside a write.
    QLockFile lock(storeFile + ".lock");
    if (!lock.tryLock(0))
        return 0;
    const QFileInfo store(storeFile);
    // The settings library names the temporary of a write after the file, "." and six letters or
    // digits, as a user may name a copy ("TessaplanarMRV.ini.backup"): only a file of that name
    // last written while the killed write held the lock was that write's. The write makes it just
    // after it takes the lock and fills it at once.
    const QRegularExpression temporary("^" + QRegularExpression::escape(store.fileName()) +
                                       "\\.[A-Za-z0-9]{6}$");
    const QDateTime writeEnded = lockTaken.addSecs(kWriteSeconds);
    int removed = 0;
    for (const QFileInfo& file :
         QDir(store.absolutePath()).entryInfoList(QDir::Files | QDir::Hidden | QDir::NoSymLinks))
    {
        const QDateTime written = file.lastModified();
        if (temporary.match(file.fileName()).hasMatch() && written >= lockTaken && written <= writeEnded &&
            QFile::remove(file.absoluteFilePath()))
        {
            ++removed;
            TQ::TQLog::UserLog(__FILE__, __LINE__, L"Removed the settings store's stale temporary file %ls",
                               file.absoluteFilePath().toStdWString().c_str());
        }
    }
    return removed;
}

bool ApplicationMode::RemoveStaleLock(const QString& storeFile, QDateTime* taken)
{
    const QString path = storeFile + ".lock";
    const QFileInfo file(path);
    if (!file.exists())
        return false;
    QLockFile lock(path);
    qint64 pid = 0;
    QString host, application;
    const bool named = lock.getLockInfo(&pid, &host, &application);
    if (named && host != QSysInfo::machineHostName())
        return false;
    const bool gone = named && pid > 0 && ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH;
    if (named && !gone && pid != QCoreApplication::applicationPid())
        return false;
    const QDateTime takenAt = file.lastModified();
    // Refused while a live program holds the lock.
    if (!lock.removeStaleLockFile())
        return false;
    if (taken)
        *taken = takenAt;
    TQ::TQLog::UserLog(__FILE__, __LINE__, L"Removed the settings store's stale lock %ls (process %lld)",
                       path.toStdWString().c_str(), static_cast<long long>(pid));
    return true;
}

bool ApplicationMode::Sync(QSettings& store, std::string& reason)
{
    store.sync();
    switch (store.status())
    {
    case QSettings::NoError:
        return true;
    case QSettings::FormatError:
        reason = "the settings file is not in the INI format";
        return false;
    default:
        reason = writeFailureOf(store.fileName().toStdString());
        return false;
    }
}

bool ApplicationMode::Init()
{
    return InitFromFile(ModeFilePath());
}

bool ApplicationMode::InitFromFile(const std::string& path)
{
    struct stat st
    {
    };
    if (::stat(path.c_str(), &st) != 0)
    {
        TQ::TQLog::UserLog(__FILE__, __LINE__, L"%ls",
                           L"Could not specify TQ Mode to MRV or KQ due to missing resource file, Exiting");
        return false;
    }
    tinyxml2::XMLDocument doc(true, tinyxml2::PRESERVE_WHITESPACE);
    if (doc.LoadFile(path.c_str()) != tinyxml2::XML_SUCCESS)
    {
        TQ::TQLog::UserLog(__FILE__, __LINE__, L"%ls", L"Could not parse XML file with TQ mode");
        return false;
    }
    const tinyxml2::XMLNode* node = doc.FirstChild();
    if (!node)
    {
        TQ::TQLog::UserLog(__FILE__, __LINE__, L"%ls", L"Could not find Mode in resource XML");
        return false;
    }
    const tinyxml2::XMLElement* element = node->ToElement();
    if (!element)
    {
        TQ::TQLog::UserLog(__FILE__, __LINE__, L"%ls", L"Could not Get element from resoruce node");
        return false;
    }
    const char* value = element->Attribute("value");
    delete settings;
    settings = MakeStore(value ? value : "", mode).release();
    return true;
}
