/*
 * Checks how the application treats its files: the mode file that selects a settings store, the
 * locks and temporaries a killed write leaves beside that store, and the mapping file with its
 * conversion, backup and last good copy. The tests work on real files in temporary folders and
 * cause real failures: forked children are killed in mid write, give up root's rights or mount a
 * tiny file system, and report through their exit status. The settings path is state of the whole
 * process, so tests set it before they make a store. The mapping tests share a fixture that saves
 * a first mapping, alters it on disk and loads it through a new store object per call. Short tests
 * cover names, the surface limit and the About dialog.
 */
#include "ShellTestSupport.h"

#include "Application/ApplicationInfo.h"
#include "Application/ApplicationMode.h"
#include "Application/TQApplication.h"
#include "Application/TQMappingStore.h"
#include "Testing/OtherUser.h"
#include "UI/TQAboutDialog.h"
#include "ui_TQAboutDialog.h"

#include <QDateTime>
#include <QFileInfo>
#include <QLockFile>
#include <QSettings>
#include <QStandardPaths>
#include <tinyxml2.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace
{

// Returns an empty string for a file that is missing or cannot be opened, so an equal result alone
// does not prove that a file is there.
std::string Read(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Replaces what the file held. The stream is a temporary, so it is flushed and closed when the
// statement ends and the next reader sees the whole text. Missing folders are not created.
void Write(const fs::path& p, const std::string& text)
{
    std::ofstream(p, std::ios::binary) << text;
}

struct TempFolder
{
    TempFolder()
    {
        // An array and not a pointer to a literal, because mkdtemp writes the final name into it.
        // The folder is made with rights for its owner alone, which matters to tests that switch
        // to another user.
        char pattern[] = "/tmp/tqshell-XXXXXX";
        path = mkdtemp(pattern);
    }
    ~TempFolder()
    {
        // The overload with an error code does not throw, as a destructor must not.
        std::error_code ec;
        fs::remove_all(path, ec);
    }
    fs::path path;
};

TEST(ApplicationModeTest, TheModeFileNamesTheCompanionAndTheStore)
{
    ShellTest::App();
    TempFolder dir;
    qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString(dir.path.string()));
    // Qt reads the folder once per program: a window test before this one has already read it.
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, QString::fromStdString(dir.path.string()));
    struct Case
    {
        const char* name;
        const char* text; // null: no file
        bool result;
        int32_t mode;
        const char* store; // application name of the store, null for none
        const char* log;
    };
    // The value decides and the element's name does not matter. An unknown value, also one in the
    // wrong case, is still a successful read: the result is true, with no mode and no store. False
    // is kept for a file that is missing, does not parse or does not begin with an element.
    const Case cases[] = {
        {"Morvane", "<mode value=\"MRV\"/>", true, ApplicationMode::Mode_Morvane, "TessaplanarMRV", nullptr},
        {"media server", "<anything value=\"KQ\"/>", true, ApplicationMode::Mode_Halcyondeck, "Tessaplanar",
         nullptr},
        {"other value", "<mode value=\"mrv\"/>", true, ApplicationMode::Mode_None, nullptr, nullptr},
        {"no value", "<mode/>", true, ApplicationMode::Mode_None, nullptr, nullptr},
        {"missing file", nullptr, false, ApplicationMode::Mode_None, nullptr,
         "Could not specify TQ Mode to MRV or KQ due to missing resource file, Exiting"},
        {"not XML", "<mode value=", false, ApplicationMode::Mode_None, nullptr,
         "Could not parse XML file with TQ mode"},
        {"empty document", "", false, ApplicationMode::Mode_None, nullptr,
         "Could not parse XML file with TQ mode"},
        {"comment first", "<!-- mode --><mode value=\"MRV\"/>", false, ApplicationMode::Mode_None, nullptr,
         "Could not Get element from resoruce node"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const fs::path file = dir.path / "mode.xml";
        // Every case starts without a file; the case with null text depends on it, since the cases
        // before it wrote one. Removing a file that is not there is no error.
        fs::remove(file);
        if (c.text)
            Write(file, c.text);
        ShellTest::LogCapture log;
        ApplicationMode mode;
        EXPECT_EQ(c.result, mode.InitFromFile(file.string()));
        EXPECT_EQ(c.mode, mode.mode);
        if (c.store)
        {
            ASSERT_NE(nullptr, mode.settings);
            EXPECT_EQ("Zentil", mode.settings->organizationName().toStdString());
            EXPECT_EQ(c.store, mode.settings->applicationName().toStdString());
            EXPECT_EQ(QSettings::IniFormat, mode.settings->format());
            // The path is made of the folder, the organization and the application name, for
            // example "Zentil/TessaplanarMRV.ini" below the temporary folder.
            EXPECT_EQ(dir.path.string() + "/Zentil/" + c.store + ".ini",
                      mode.settings->fileName().toStdString());
        }
        else
        {
            EXPECT_EQ(nullptr, mode.settings);
        }
        if (c.log)
        {
            EXPECT_TRUE(log.Has(c.log));
        }
    }
    qunsetenv("XDG_CONFIG_HOME");
}

// The user store's folder for the test's stores, given back to the default afterwards.
struct StoreFolder
{
    StoreFolder()
    {
        // The member dir already exists when this body runs, though it is declared last, and it is
        // removed after the destructor's body has given the path back.
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope,
                           QString::fromStdString(dir.path.string()));
        Write(dir.path / "mode.xml", "<mode value=\"MRV\"/>");
    }
    ~StoreFolder()
    {
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope,
                           QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation));
    }
    // The name follows from the value "MRV" in the mode file written above; with another value the
    // store would have another name or not exist.
    std::string Store() const { return (dir.path / "Zentil" / "TessaplanarMRV.ini").string(); }
    TempFolder dir;
};

// A lock of the store left by a run that was killed while it wrote the store (its process gone, or
// this process's id again, or a lock cut short) is removed when the store is made; writes then do
// not wait for it. A lock a live program holds stays.
TEST(ApplicationModeTest, ALockLeftByAKilledRunIsRemovedAndALiveOneKept)
{
    ShellTest::App();
    StoreFolder folder;
    fs::create_directories(fs::path(folder.Store()).parent_path());
    const QString lockPath = QString::fromStdString(folder.Store() + ".lock");
    // A child that takes the lock and either ends without giving it back or holds it.
    auto lockInChild = [&](bool hold)
    {
        int ready[2];
        EXPECT_EQ(0, pipe(ready));
        const pid_t child = fork();
        if (child == 0)
        {
            // Never deleted, and _exit runs no destructors: a QLockFile removes its file when
            // destroyed, and here the file has to stay behind.
            auto* lock = new QLockFile(lockPath);
            const bool locked = lock->lock();
            const char c = locked ? 'y' : 'n';
            (void)!write(ready[1], &c, 1);
            if (hold)
                pause();
            _exit(0);
        }
        char c = 0;
        EXPECT_EQ(1, read(ready[0], &c, 1));
        EXPECT_EQ('y', c);
        close(ready[0]);
        close(ready[1]);
        return child;
    };
    for (const char* left : {"killed", "this process's id", "cut short"})
    {
        SCOPED_TRACE(left);
        // Waiting also reaps the child. Until then its process id still exists, and the lock could
        // pass for that of a live program.
        if (std::string(left) == "killed")
            waitpid(lockInChild(false), nullptr, 0);
        else if (std::string(left) == "cut short")
            Write(lockPath.toStdString(), "");
        else
        {
            // Takes a lock under another name and copies its file, which gives a lock that names
            // this very process while no object here holds it. The lock under the other name is
            // given back at the end of the block.
            QLockFile own(lockPath + ".own");
            ASSERT_TRUE(own.lock());
            fs::copy_file((lockPath + ".own").toStdString(), lockPath.toStdString());
        }
        ASSERT_TRUE(fs::exists(lockPath.toStdString()));
        ShellTest::LogCapture log;
        ApplicationMode mode;
        ASSERT_TRUE(mode.InitFromFile((folder.dir.path / "mode.xml").string()));
        ASSERT_NE(nullptr, mode.settings);
        EXPECT_FALSE(fs::exists(lockPath.toStdString()));
        EXPECT_TRUE(log.Has("Removed the settings store's stale lock"));
        // Changes a value so that Sync has something to write and has to take the lock itself.
        mode.settings->setValue("GlobalFullScreen", true);
        std::string reason;
        EXPECT_TRUE(ApplicationMode::Sync(*mode.settings, reason)) << reason;
    }
    const pid_t holder = lockInChild(true);
    {
        ApplicationMode mode;
        ASSERT_TRUE(mode.InitFromFile((folder.dir.path / "mode.xml").string()));
        EXPECT_TRUE(fs::exists(lockPath.toStdString())) << "a live program's lock stays";
    }
    // The child sleeps without end, so it has to be killed, and then reaped.
    kill(holder, SIGKILL);
    waitpid(holder, nullptr, 0);
}

// A write of the store at path, in a child killed inside the settings library: once the new
// content is in the library's temporary file, as the library renames it over the store. Its
// temporary and its lock stay beside the store, as a kill -9 or a power cut there leaves them. The
// child's status; exited with 77 where the kill cannot be arranged (no seccomp).
int KillInsideAWrite(const QString& path)
{
    const pid_t child = fork();
    if (child == 0)
    {
        // The store is opened and changed before the filter is installed, so that the sync below
        // is the step that meets it.
        QSettings store(path, QSettings::IniFormat);
        store.setValue("AddSourcePath", "/media/killed");
        // A jump counts from the instruction after it, so the three rename checks, with 3, 2 and
        // 1, all land on the last line, which kills the process. Any other call falls through to
        // the allow before it. On another architecture the first check lets everything pass,
        // because system call numbers differ there. Adding or removing a line means counting the
        // jumps again.
        sock_filter filter[] = {
            BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)),
            BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, AUDIT_ARCH_X86_64, 1, 0),
            BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
            BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
            BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_rename, 3, 0),
            BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_renameat, 2, 0),
            BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_renameat2, 1, 0),
            BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
            BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_KILL_PROCESS),
        };
        const sock_fprog program{static_cast<unsigned short>(sizeof filter / sizeof filter[0]), filter};
        // Without this first setting, a process without privileges may not install a filter.
        if (prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0 ||
            prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) != 0)
            _exit(77);
        // Ends inside the rename. The exit with 0 below is reached only if the sync made none of
        // the three calls.
        store.sync();
        _exit(0);
    }
    int status = 0;
    // Returns the raw status, to be taken apart with WIFEXITED, WIFSIGNALED and the like.
    waitpid(child, &status, 0);
    return status;
}

// The start removes the temporary file that a write killed inside the settings library left beside
// the store ("<store>.XXXXXX"), and logs it; a user's file stays whatever its name, also one named
// as those temporaries are ("TessaplanarMRV.ini.backup"): at a start after no killed write, beside
// a killed write's temporary, and made after that write. While a live program holds the store's
// lock (it may be inside a write) nothing is removed.
TEST(ApplicationModeTest, OnlyTheTemporaryOfAKilledWriteIsRemovedAndAUsersFileOfAnyNameStays)
{
    ShellTest::App();
    StoreFolder folder;
    const fs::path store = folder.Store();
    const fs::path beside = store.parent_path();
    const std::string name = store.filename().string();
    const std::string before = "[General]\nAddSourcePath=/media/before\n";
    fs::create_directories(beside);
    Write(store, before);
    // Stands for one start of the program: reading the mode file makes the store, and that is when
    // leftovers are cleaned up.
    auto start = [&]
    {
        ApplicationMode mode;
        EXPECT_TRUE(mode.InitFromFile((folder.dir.path / "mode.xml").string()));
        EXPECT_NE(nullptr, mode.settings);
    };
    // Moves a file's modification time, so that the test can age files without waiting.
    auto shift = [](const fs::path& file, std::chrono::seconds by)
    { fs::last_write_time(file, fs::last_write_time(file) + by); };
    // The user's copies, made some time ago and just now.
    const std::vector<std::string> usersOld = {name + ".backup", name + ".abc123", name + ".aB3xY9",
                                               name + ".keep"};
    // "backup", "abc123" and "Zz9Zz9" all have six letters or digits, just like the library's own
    // suffix, so the name alone cannot tell a user's file from a temporary. The times differ
    // instead: two hours old, and just made.
    const std::vector<std::string> usersNew = {name + ".Zz9Zz9", name + ".000000"};
    for (const std::string& file : usersOld)
    {
        Write(beside / file, before);
        shift(beside / file, -std::chrono::hours(2));
    }
    for (const std::string& file : usersNew)
        Write(beside / file, before);
    auto allThere = [&](const std::vector<std::string>& files)
    {
        for (const std::string& file : files)
            EXPECT_TRUE(fs::exists(beside / file)) << file;
    };
    {
        // With no lock left beside the store there is no sign of a killed write, so files that
        // merely look like temporaries must stay.
        SCOPED_TRACE("no write was killed");
        ShellTest::LogCapture log;
        start();
        allThere(usersOld);
        allThere(usersNew);
        EXPECT_FALSE(log.Has("stale temporary file"));
    }
    {
        SCOPED_TRACE("a live program holds the lock");
        // Held in this block alone: a lock still taken later would keep the child's write waiting.
        QLockFile live(QString::fromStdString(store.string() + ".lock"));
        ASSERT_TRUE(live.lock());
        const QDateTime taken = QFileInfo(QString::fromStdString(store.string() + ".lock")).lastModified();
        // Has the shape of a temporary and is newer than the lock, so the live lock is the one
        // reason to keep it.
        Write(beside / (name + ".Qq1Qq1"), before);
        EXPECT_EQ(0, ApplicationMode::RemoveStaleTemporaries(QString::fromStdString(store.string()), taken));
        EXPECT_TRUE(fs::exists(beside / (name + ".Qq1Qq1")));
        // Removed because the search for the killed write's temporary below would find it as well
        // and count two.
        fs::remove(beside / (name + ".Qq1Qq1"));
    }

    const int status = KillInsideAWrite(QString::fromStdString(store.string()));
    // The child could not install the filter. The checks above have run by now; the rest needs a
    // real leftover.
    if (WIFEXITED(status) && WEXITSTATUS(status) == 77)
        GTEST_SKIP() << "no seccomp here: a write cannot be killed inside the settings library";
    ASSERT_TRUE(WIFSIGNALED(status)) << status;
    std::vector<fs::path> left;
    for (const auto& entry : fs::directory_iterator(beside))
    {
        const std::string file = entry.path().filename().string();
        // A dot and six characters make 7: "TessaplanarMRV.ini" has 18, so a candidate has 25. The
        // lock file has 23 and drops out by its length; the user's files of that length are
        // excluded by name.
        if (file.size() == name.size() + 7 && file.rfind(name + ".", 0) == 0 &&
            std::find(usersOld.begin(), usersOld.end(), file) == usersOld.end() &&
            std::find(usersNew.begin(), usersNew.end(), file) == usersNew.end())
            left.push_back(entry.path());
    }
    ASSERT_EQ(1u, left.size()) << "the killed write's temporary";
    const fs::path temporary = left.front();
    // Shows that the new content had reached the temporary before the kill, so the child died at
    // the rename and not earlier.
    EXPECT_NE(std::string::npos, Read(temporary).find("/media/killed"));
    ASSERT_TRUE(fs::exists(store.string() + ".lock"));
    // The write was killed an hour ago; since then the user made another copy of such a name. Files
    // of other names were written while the write ran.
    shift(store.string() + ".lock", -std::chrono::hours(1));
    // Lock and temporary move by the same hour, which keeps the interval between them as the
    // killed write left it. The user's files now lie on both sides: two hours old, and from just
    // now.
    shift(temporary, -std::chrono::hours(1));
    const std::vector<std::string> usersAfter = {name + ".Aa1Bb2"};
    // Each name misses the shape in one way: seven letters, a hyphen, another store, the lock's
    // name in between, or five characters.
    const std::vector<std::string> otherNames = {name + ".abcdefg", name + ".ab-dEf", "Other.ini.aB3xY9",
                                                 name + ".lock.aB3xY9", name + ".abc12"};
    Write(beside / usersAfter.front(), before);
    for (const std::string& file : otherNames)
    {
        Write(beside / file, before);
        // Gives them exactly the temporary's time, so that their names alone must save them.
        fs::last_write_time(beside / file, fs::last_write_time(temporary));
    }
    ShellTest::LogCapture log;
    start();
    EXPECT_FALSE(fs::exists(temporary));
    EXPECT_TRUE(log.Has("Removed the settings store's stale temporary file " + temporary.string()));
    EXPECT_FALSE(fs::exists(store.string() + ".lock"));
    for (const auto* files : {&usersOld, &usersNew, &usersAfter, &otherNames})
    {
        allThere(*files);
        for (const std::string& file : *files)
            EXPECT_FALSE(log.Has("stale temporary file " + (beside / file).string())) << file;
    }
    // The content reaches the store by the rename, which never took place.
    EXPECT_EQ(before, Read(store)) << "the killed write did not reach the store";
}

// A store that cannot be written is reported with the reason, as the other savers give it.
TEST(ApplicationModeTest, ASettingsStoreThatCannotBeWrittenSaysWhy)
{
    ShellTest::App();
    TempFolder dir;
    // True if the write fails and the reason contains the expected text. The long value makes sure
    // there is something to write.
    auto failsWith = [](const std::string& file, const std::string& expected)
    {
        QSettings store(QString::fromStdString(file), QSettings::IniFormat);
        store.setValue("AddSourcePath", QString(2000, 'x'));
        std::string reason;
        const bool synced = ApplicationMode::Sync(store, reason);
        // Printed and flushed by hand because this also runs in children: their test failures do
        // not reach the parent, and _exit does not flush stdout.
        if (synced || reason.find(expected) == std::string::npos)
            std::printf("synced %d, reason \"%s\"\n", synced, reason.c_str()), std::fflush(stdout);
        return !synced && reason.find(expected) != std::string::npos;
    };
    // A file where the folder should be.
    Write(dir.path / "Zentil", "not a folder");
    EXPECT_TRUE(failsWith((dir.path / "Zentil" / "TessaplanarMRV.ini").string(), "Not a directory"));

    // Read-only folder and full disk, each in a child: one without root's rights, and one with a
    // small file system of its own.
    auto inChild = [](const std::function<int()>& body)
    {
        const pid_t child = fork();
        if (child == 0)
            _exit(body());
        int status = 0;
        waitpid(child, &status, 0);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    };
    const fs::path readOnly = dir.path / "ro";
    fs::create_directory(readOnly);
    fs::permissions(readOnly, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                  fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
    // mkdtemp gave the folder rights for its owner alone. Another user needs the execute right to
    // pass through it to "ro"; otherwise the refusal would come from the wrong folder.
    fs::permissions(dir.path, fs::perms::others_exec, fs::perm_options::add);
    // Root writes into a read-only folder: it tries as another user, where it can be one.
    const std::string noOtherUser = geteuid() == 0 ? WhyNoProcessAsUser(65534) : "";
    if (noOtherUser.empty())
    {
        EXPECT_EQ(0, inChild(
                         [&]
                         {
                             // The group goes first: once the user id is given up, the right to
                             // change the group is gone too. The 2 tells a failed switch from a
                             // wrong result, which is 1.
                             if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0))
                                 return 2;
                             return failsWith((readOnly / "a.ini").string(), "Permission denied") ? 0 : 1;
                         }));
    }
    // The owner gets write access back so that the clean-up can empty the folder.
    fs::permissions(readOnly, fs::perms::owner_all);
    const fs::path small = dir.path / "full";
    fs::create_directory(small);
    const int full = inChild(
        [&]
        {
            // A mount namespace of its own keeps the small file system out of the rest of the
            // machine, and it vanishes with the child. It takes rights that may be missing, hence
            // the 77.
            if (unshare(CLONE_NEWNS) != 0)
                return 77;
            // Mounts are made private first; where they are shared, the tmpfs would also appear
            // outside the namespace.
            if (mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
                mount("tmpfs", small.c_str(), "tmpfs", 0, "size=8k") != 0)
                return 77;
            // Far more than the 8 KiB there are, so this write stops when the disk is full and
            // leaves no room for the store.
            std::ofstream((small / "fill").string()) << std::string(64 * 1024, 'x');
            return failsWith((small / "a.ini").string(), "No space left on device") ? 0 : 1;
        });
    if (full == 77)
        std::printf("no file system of its own here: the full disk is not tried\n");
    else
        EXPECT_EQ(0, full);
    // Comes last because GTEST_SKIP leaves the test: the other two failures have been tried by
    // then.
    if (!noOtherUser.empty())
        GTEST_SKIP()
            << "the read-only folder not tried: root writes there, and no process can run as uid 65534 "
               "here: "
            << noOtherUser;
}

TEST(ApplicationInfoTest, VersionStringAndDefaultSurfaceNames)
{
    EXPECT_EQ("5.1", ApplicationInfo::MakeVersionString(5, 1, ""));
    EXPECT_EQ("5.1.b3", ApplicationInfo::MakeVersionString(5, 1, "b3"));
    struct Case
    {
        const char* group;
        int earlier;
        const char* name;
    };
    // The number counts earlier surfaces and appears from 1 on, so the first one has no suffix.
    const Case cases[] = {
        {"Output", 0, "Default Surface (Output)"},
        {"Output", 1, "Default Surface (Output) (1)"},
        {"Display", 2, "Default Surface (Display) (2)"},
        {"", 0, "Default Surface ()"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.name, TQApplication::DefaultSurfaceName(c.group, c.earlier));
}

TEST(ApplicationLimitTest, TwoHundredLiveSurfacesStillAllowOneMore)
{
    ShellTest::App();
    ShellTest::Document doc{{{800, 600}, {800, 600}}};
    const auto groups = doc.Groups(2);
    TQ::TQOutputGroup* a = groups[0];
    TQ::TQOutputGroup* b = groups[1];
    // 150 in one group and 50 in the other make 200, which neither group reaches alone, so the
    // check has to add up all groups.
    for (int i = 0; i < 150; ++i)
        ASSERT_NE(nullptr, doc.AddSurface(a));
    TQ::TQVirtualScreenOutput* last = nullptr;
    for (int i = 0; i < 50; ++i)
        ASSERT_NE(nullptr, last = doc.AddSurface(b));
    EXPECT_FALSE(TQApplication::IsSurfaceCountOverLimit(*doc.manager)) << "200 over two groups";
    // Adding goes through even past the limit; the limit is a separate question put to the
    // manager.
    TQ::TQVirtualScreenOutput* extra = doc.AddSurface(b);
    ASSERT_NE(nullptr, extra);
    EXPECT_TRUE(TQApplication::IsSurfaceCountOverLimit(*doc.manager)) << "201";
    // One of the older surfaces goes, which brings 201 back to 200.
    doc.manager->RemoveVirtualScreen(true, b->GetId(), last->GetId());
    EXPECT_FALSE(TQApplication::IsSurfaceCountOverLimit(*doc.manager)) << "a removed surface does not count";
}

// Scripted answers to the load's questions.
struct Answers : TQMappingStore::Prompts
{
    bool RetryConversion() override
    {
        ++asked;
        return retry;
    }
    TQMappingStore::OldFormatChoice AskOldFormat() override
    {
        ++asked;
        // A question the test did not script is answered with Close, so it ends the load, and the
        // count in asked still shows it.
        if (choices.empty())
            return TQMappingStore::OldFormatChoice::Close;
        const auto c = choices.front();
        choices.erase(choices.begin());
        return c;
    }
    std::string ChooseArchiveName() override { return archive; }
    void TooNew(int version, int supported) override { tooNew = {version, supported}; }
    void SavingFailed() override { ++savingFailed; }

    bool retry = false;
    std::vector<TQMappingStore::OldFormatChoice> choices;
    std::string archive;
    std::pair<int, int> tooNew{0, 0};
    int asked = 0;
    int savingFailed = 0;
};

class MappingStoreTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ShellTest::App();
        // Adds a surface and saves it through the store itself, so that "written" holds real
        // output for the tests to alter and compare with.
        doc.AddSurface(doc.FirstGroup());
        mappingFile = dir.path / "Mapping.xml";
        ASSERT_TRUE(Store().Save(mappingFile.string()));
        written = Read(mappingFile);
    }
    // A new object per call, so nothing carries over between a save and a load except the
    // document, the answers and the files on disk.
    TQMappingStore Store()
    {
        TQMappingStore::Parts parts;
        parts.manager = doc.manager.get();
        parts.prompts = &answers;
        parts.version = "5.1";
        return TQMappingStore(parts);
    }
    // The written file with another "VERSION" of its output manager (null: none).
    void WriteVersion(const char* version)
    {
        // Starts from the first saved text and not from the file, so repeated calls do not build
        // on each other and edits made to the file in between are lost.
        std::string text = written;
        const std::string from = "VERSION=\"2\"";
        const size_t at = text.find(from);
        // The text must contain the attribute, since replace throws for a position that was not
        // found. The root's own "version" is in lower case and does not match.
        text.replace(at, from.size(), version ? std::string("VERSION=\"") + version + "\"" : std::string());
        Write(mappingFile, text);
    }
    bool Load(bool interactive)
    {
        return Store().Load(mappingFile.string(), interactive, mappingFile.string());
    }

    TempFolder dir;
    ShellTest::Document doc;
    Answers answers;
    fs::path mappingFile;
    std::string written;
};

TEST_F(MappingStoreTest, WritesTheFrameWithoutADeclaration)
{
    // At position 0, so no XML declaration stands before the root element.
    EXPECT_EQ(0u, written.find("<TESSAPLANAR version=\"5.1\">")) << written.substr(0, 80);
    tinyxml2::XMLDocument d;
    ASSERT_EQ(tinyxml2::XML_SUCCESS, d.Parse(written.c_str()));
    const tinyxml2::XMLElement* om = d.RootElement()->FirstChildElement();
    ASSERT_NE(nullptr, om);
    EXPECT_STREQ("OUTPUTMANAGER", om->Name());
    EXPECT_EQ(2, om->IntAttribute("VERSION"));
}

TEST_F(MappingStoreTest, VersionTable)
{
    struct Case
    {
        const char* name;
        const char* version;
        bool interactive;
        std::vector<TQMappingStore::OldFormatChoice> choices;
        bool loads;
        bool backup;
        int questions;
    };
    using C = TQMappingStore::OldFormatChoice;
    // Only an interactive load asks and converts; otherwise version 1 is read as it is and the
    // file is left alone. 4294967297 is 2^32 + 1: cut to 32 bits it would read as 1 and pass for
    // an old file.
    const Case cases[] = {
        {"1, interactive, converted", "1", true, {C::Convert}, true, true, 1},
        {"0, interactive, closed", "0", true, {C::Close}, false, false, 1},
        {"1, not interactive", "1", false, {}, true, false, 0},
        {"2", "2", true, {}, true, false, 0},
        {"missing", nullptr, true, {}, true, false, 0},
        {"not a number: the document refuses it", "two", true, {}, false, false, 0},
        {"3 refused", "3", true, {}, false, false, 0},
        {"beyond an int: too new, not old", "4294967297", true, {}, false, false, 0},
        {"beyond any integer: too new", "99999999999999999999", false, {}, false, false, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A backup left by an earlier case would be kept, and would make this case look as if it
        // had written one.
        fs::remove(mappingFile.string() + ".bak");
        WriteVersion(c.version);
        const std::string before = Read(mappingFile);
        // Clears the counts and the recorded versions. The stores point to this same object, so it
        // is assigned to and not replaced.
        answers = Answers();
        answers.choices = c.choices;
        ShellTest::LogCapture log;
        EXPECT_EQ(c.loads, Load(c.interactive));
        EXPECT_EQ(c.questions, answers.asked);
        EXPECT_FALSE(fs::exists(mappingFile.string() + ".tmp")) << "no conversion copy is left";
        EXPECT_EQ(c.backup, fs::exists(mappingFile.string() + ".bak"));
        if (c.backup)
        {
            EXPECT_EQ(before, Read(mappingFile.string() + ".bak")) << "the backup is the file as it was";
            EXPECT_NE(std::string::npos, Read(mappingFile).find("VERSION=\"2\""))
                << "converted to the new format";
            EXPECT_TRUE(log.Has("Converting file"));
        }
        if (std::string(c.version ? c.version : "") == "3")
        {
            EXPECT_EQ(std::make_pair(3, 2), answers.tooNew);
            EXPECT_TRUE(log.Has("is to new"));
        }
    }
}

TEST_F(MappingStoreTest, ASecondConversionKeepsTheFirstBackupAndALeftOverCopyAsksFirst)
{
    WriteVersion("1");
    const std::string original = Read(mappingFile);
    answers.choices = {TQMappingStore::OldFormatChoice::Convert};
    ASSERT_TRUE(Load(true));
    WriteVersion("1");
    // Makes the second old file differ from the first; if they were equal, the check of the backup
    // could not tell which one was kept.
    Write(mappingFile, Read(mappingFile) + "\n<!-- second -->\n");
    answers.choices = {TQMappingStore::OldFormatChoice::Convert};
    ASSERT_TRUE(Load(true));
    EXPECT_EQ(original, Read(mappingFile.string() + ".bak"));

    // A conversion copy from an interrupted run: no retry, no load; retry keeps the existing file.
    Write(mappingFile.string() + ".tmp", "not a mapping");
    answers = Answers();
    EXPECT_FALSE(Load(true));
    // The one question is about the left-over copy. The mapping is already in the new format, so
    // nothing is asked about the conversion.
    EXPECT_EQ(1, answers.asked);
    answers.retry = true;
    EXPECT_TRUE(Load(true));
    EXPECT_FALSE(fs::exists(mappingFile.string() + ".tmp"));
}

TEST_F(MappingStoreTest, UnreadableFilesAreRefusedWithTheirMessages)
{
    struct Case
    {
        const char* name;
        const char* text;
        const char* log;
    };
    // A null log means that just the refusal is checked and no message.
    const Case cases[] = {
        {"not XML", "<TESSAPLANAR", "Could not load mapping file"},
        {"other root", "<MAPPING/>", "Could not find master node"},
        {"no output manager", "<TESSAPLANAR version=\"1\"><SOURCE_POOL/></TESSAPLANAR>", nullptr},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Write(mappingFile, c.text);
        ShellTest::LogCapture log;
        EXPECT_FALSE(Load(true));
        if (c.log)
        {
            EXPECT_TRUE(log.Has(c.log));
        }
    }
    EXPECT_FALSE(Store().Load((dir.path / "none.xml").string(), true, mappingFile.string()));
}

TEST_F(MappingStoreTest, AFailedSaveLeavesTheLastGoodFile)
{
    // Asked before anything is set up, because the whole test depends on a process that the
    // folder's rights can stop.
    if (const std::string why = geteuid() == 0 ? WhyNoProcessAsUser(65534) : ""; !why.empty())
        GTEST_SKIP() << "root writes into a read-only folder, and no process can run as uid 65534 here: "
                     << why;
    const fs::path folder = dir.path / "ro";
    fs::create_directory(folder);
    const fs::path target = folder / "Mapping.xml";
    ASSERT_TRUE(Store().Save(target.string()));
    const std::string good = Read(target);
    // Read-only for everyone; root writes there anyway, so as root the save runs in a child that
    // has given its rights up.
    fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
    // The document must differ from what is on disk, or an unchanged file would prove nothing.
    ASSERT_NE(nullptr, doc.AddSurface(doc.FirstGroup()));
    auto failedWithReason = [&]
    {
        std::string error;
        return !Store().Save(target.string(), &error) && !error.empty();
    };
    bool failed = false;
    if (geteuid() == 0)
    {
        fs::permissions(dir.path, fs::perms::others_exec, fs::perm_options::add);
        const pid_t child = fork();
        ASSERT_LE(0, child);
        // The exit status 0 means that the save failed as expected, with a reason; a failed switch
        // of user counts as 1 like a wrong result. The group is changed before the user, while the
        // right to do so is still there.
        if (child == 0)
            _exit(setgid(65534) == 0 && setuid(65534) == 0 && failedWithReason() ? 0 : 1);
        int status = 0;
        ASSERT_EQ(child, waitpid(child, &status, 0));
        failed = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }
    else
        failed = failedWithReason();
    // The folder holds the mapping, and its owner can delete that only with write access to the
    // folder.
    fs::permissions(folder, fs::perms::owner_all);
    EXPECT_TRUE(failed);
    EXPECT_EQ(good, Read(target));
}

// Every good save refreshes the last good copy; a mapping that would not read back is not written at
// all, so both the file and that copy stay the last mapping that was saved and reads back.
TEST_F(MappingStoreTest, TheLastGoodCopyIsTheLastSavedMappingThatReadsBack)
{
    const std::string lastGood = mappingFile.string() + TQMappingStore::kLastGoodSuffix;
    // The save in SetUp has already made the first copy.
    EXPECT_EQ(written, Read(lastGood));
    EXPECT_FALSE(fs::exists(mappingFile.string() + ".bak")) << "a save writes no conversion backup";
    ASSERT_NE(nullptr, doc.AddSurface(doc.FirstGroup()));
    ASSERT_TRUE(Store().Save(mappingFile.string()));
    const std::string second = Read(mappingFile);
    EXPECT_NE(written, second);
    EXPECT_EQ(second, Read(lastGood)) << "the copy follows every good save";

    // A surface far beyond the canvas: the loader refuses such coordinates.
    TQ::TQVirtualScreenOutput* far = doc.AddSurface(doc.FirstGroup());
    ASSERT_NE(nullptr, far);
    far->Move(GPU::Vector2DF(5000.0f, 0.0f), true);
    ShellTest::LogCapture log;
    std::string error;
    // The refusal comes before any file is touched, so the mapping and its copy both still hold
    // the second save, without the surface that was moved away.
    EXPECT_FALSE(Store().Save(mappingFile.string(), &error));
    EXPECT_NE(std::string::npos, error.find("would not read back")) << error;
    EXPECT_TRUE(log.Has("The mapping is not saved to")) << (log.lines.empty() ? "" : log.lines.back());
    EXPECT_FALSE(log.Has("renumbered")) << "the check keeps its ids apart from the document's";
    EXPECT_EQ(second, Read(mappingFile));
    EXPECT_EQ(second, Read(lastGood));
    EXPECT_TRUE(Load(false)) << "what is on disk still loads";
}

// The ".bak" of a converted mapping is the file as it was before the conversion, whatever is saved
// afterwards (the saves of the window and its periodic save go through the same store).
TEST_F(MappingStoreTest, TheBackupOfAConversionOutlivesTheSavesThatFollow)
{
    const std::string original =
        Read(std::string(MRV_SOURCE_DIR) + "/Libraries/TQLibCore/Tests/Fixtures/Mapping-v1.xml");
    ASSERT_NE(std::string::npos, original.find("<OUTPUTMANAGER VERSION=\"1\">"));
    Write(mappingFile, original);
    // SetUp's save made this copy. With it gone, the one found after the load must come from the
    // conversion.
    fs::remove(mappingFile.string() + TQMappingStore::kLastGoodSuffix);
    answers.choices = {TQMappingStore::OldFormatChoice::Convert};
    ASSERT_TRUE(Load(true));
    const std::string backup = mappingFile.string() + ".bak";
    EXPECT_EQ(original, Read(backup));
    EXPECT_EQ(Read(mappingFile), Read(mappingFile.string() + TQMappingStore::kLastGoodSuffix))
        << "the converted mapping is the last good one";
    for (int save = 0; save < 3; ++save)
    {
        // A new surface per round makes each save write different content, so a backup refreshed
        // by a save would show.
        ASSERT_NE(nullptr, doc.AddSurface(doc.FirstGroup()));
        ASSERT_TRUE(Store().Save(mappingFile.string()));
        EXPECT_EQ(original, Read(backup)) << "save " << save;
        EXPECT_EQ(Read(mappingFile), Read(mappingFile.string() + TQMappingStore::kLastGoodSuffix));
    }
}

// A mapping read again (a reload, an import of the same file) keeps the ids it holds: saved again
// without an edit it is the same file, byte for byte, and nothing is renumbered. Read into a new
// document (a restart), the groups and surfaces keep their ids and their order; only the display
// outputs are new objects with ids of their own.
TEST_F(MappingStoreTest, AMappingReadAgainKeepsItsIdsAndItsBytes)
{
    // With surfaces in a second group as well, the ids and their order have more than one group to
    // go wrong in.
    const unsigned int draft = doc.manager->CreateDraftOutput();
    ASSERT_NE(nullptr, doc.AddSurface(doc.manager->GetOutputGroup(draft)));
    ASSERT_NE(nullptr, doc.AddSurface(doc.FirstGroup()));
    ASSERT_TRUE(Store().Save(mappingFile.string()));
    const std::string saved = Read(mappingFile);
    // Several rounds, because ids that move a little with each reload would add up and show in the
    // bytes.
    for (int reload = 0; reload < 3; ++reload)
    {
        SCOPED_TRACE(reload);
        ShellTest::LogCapture log;
        ASSERT_TRUE(Load(false));
        EXPECT_FALSE(log.Has("renumbered")) << "the ids of the document being replaced are given up";
        ASSERT_TRUE(Store().Save(mappingFile.string()));
        EXPECT_EQ(saved, Read(mappingFile));
    }

    auto withoutOutputIds = [](std::string text)
    {
        for (size_t at = text.find("<OUTPUT ID=\""); at != std::string::npos;
             at = text.find("<OUTPUT ID=\"", at))
            text.erase(at + 8, text.find('"', at + 12) + 2 - (at + 8));
        return text;
    };
    // A restart: the first document is gone, and each start makes its own.
    doc.manager.reset();
    for (int restart = 0; restart < 5; ++restart)
    {
        SCOPED_TRACE(restart);
        ShellTest::Document again;
        // Built by hand, as the fixture's Store() would use the document that is gone. No prompts
        // are given, since this load is not interactive.
        TQMappingStore::Parts parts;
        parts.manager = again.manager.get();
        parts.version = "5.1";
        ShellTest::LogCapture log;
        ASSERT_TRUE(TQMappingStore(parts).Load(mappingFile.string(), false, mappingFile.string()));
        EXPECT_FALSE(log.Has("renumbered"));
        // Saved under another name, so every restart reads the same original file.
        const fs::path other = dir.path / "Again.xml";
        ASSERT_TRUE(TQMappingStore(parts).Save(other.string()));
        EXPECT_EQ(withoutOutputIds(saved), withoutOutputIds(Read(other)));
    }
}

TEST(AboutDialogTest, ShowsNameVersionAndTheTwoLinesWithoutQuotes)
{
    ShellTest::App();
    // Both values are static and must be set before the dialog is made, as its texts are checked
    // straight after construction.
    ApplicationInfo::applicationName_ = "Tessaplanar";
    ApplicationInfo::versionString_ = "5.1";
    TQAboutDialog dialog;
    Ui_TQAboutDialog* ui = dialog.GetForm();
    EXPECT_EQ("About Tessaplanar 5.1", dialog.windowTitle().toStdString());
    EXPECT_EQ("Tessaplanar", ui->infoLabel->text().toStdString());
    EXPECT_EQ("Version 5.1", ui->labelVersion->text().toStdString());
    EXPECT_FALSE(ui->labelCopyRight->text().isEmpty());
    EXPECT_FALSE(ui->labelTeam->text().isEmpty());
    EXPECT_FALSE(ui->labelCopyRight->text().contains('"'));
    EXPECT_FALSE(ui->labelTeam->text().contains('"'));
    // "TextLabel" is the text Qt Designer gives a new label, so finding it would mean that the
    // label was never filled in.
    EXPECT_NE("TextLabel", ui->labelTeam->text().toStdString());
}

} // namespace
