#include "../Engine/EngineTestSupport.h"

#include "Model/Halcyondeck/TQHalcyondeckSource.h"
#include "Model/Halcyondeck/TQHalcyondeckSourceManager.h"
#include "Model/Syphon/TQSyphonManager.h"
#include "Model/Syphon/TQSyphonSource.h"
#include "Model/TQInputSourcePool.h"
#include "Model/TQText.h"
#include "Model/VisualSources/TQImageSource.h"

#include "FrameSharing/FrameSharing.h"
#include "InterProcess/IPCManager.h"
#include "LibBase/System/Debug/TQLog.h"

#include <QImage>

#include <gtest/gtest.h>
#include <tinyxml2.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

using namespace TQ;
using Notifier = TQSourcePool::SourceManagementNotifier;

namespace
{

// Records what the pool tells its observers.
class PoolEvents : public T_CallbackObserver<PoolEvents>
{
public:
    explicit PoolEvents(TQSourcePool& pool) { RegisterCallback(pool.notifier, &PoolEvents::onNotify); }
    void onNotify(Observable&, ObservableData* data)
    {
        auto* d = static_cast<Notifier::Data*>(data);
        seen.push_back({d->type, d->sourceId});
    }
    std::vector<int> Types() const
    {
        std::vector<int> t;
        for (const auto& [type, id] : seen)
            t.push_back(type);
        return t;
    }
    std::vector<std::pair<int, uint32_t>> seen;
};

// An input source pool over a mapping of one display, with a frame-sharing directory of the test's
// own (the servers of other processes of this user stay out of sight).
class InputSourcePoolTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        FrameSharing::SetDirectoryTag("tqsources" + std::to_string(getpid()));
        EngineTesting::EnsureGuiApplication(); // pictures are read and written with Qt
    }
    void SetUp() override
    {
        previous_ = TQLog::SetSink([this](const char*, int, const std::wstring& m) { log.push_back(m); });
        char pattern[] = "/tmp/tqsources-XXXXXX";
        dir = mkdtemp(pattern);
        mapping.displays.AddDisplay(0, "1", L"Wall", 640, 480);
        mapping.Detect();
    }
    void TearDown() override
    {
        pool.reset();
        TQLog::SetSink(previous_);
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
    void MakePool()
    {
        pool = std::make_unique<TQInputSourcePool>();
        ASSERT_TRUE(pool->Init(nullptr, *mapping.manager, server, "Morvane"));
    }

    std::string Picture(const std::string& name, uint32_t argb = 0xff336699u)
    {
        QImage image(8, 4, QImage::Format_ARGB32);
        image.fill(argb);
        const std::string path = dir + "/" + name;
        EXPECT_TRUE(image.save(QString::fromStdString(path)));
        return path;
    }
    static std::wstring Wide(const std::string& s) { return TQText::DecodeUtf8(s); }

    // The pool's element restored from "<SOURCE_POOL>body</SOURCE_POOL>".
    bool Restore(const std::string& body)
    {
        tinyxml2::XMLDocument doc;
        EXPECT_EQ(tinyxml2::XML_SUCCESS, doc.Parse(("<SOURCE_POOL>" + body + "</SOURCE_POOL>").c_str()));
        return pool->Restore(doc.RootElement());
    }
    std::string Saved() const
    {
        tinyxml2::XMLDocument doc;
        tinyxml2::XMLElement* root = doc.NewElement("MAPPING");
        doc.InsertEndChild(root);
        pool->Save(root);
        tinyxml2::XMLPrinter printer(nullptr, true);
        doc.Print(&printer);
        return printer.CStr();
    }
    std::vector<std::wstring> ImagePaths() const
    {
        std::vector<std::wstring> paths;
        for (const auto& [id, s] : pool->GetSources())
            if (s && s->GetKind() == ESOURCE_TYPE_IMAGE)
                paths.push_back(s->GetPath().GetPath());
        return paths;
    }
    bool Logged(const std::wstring& part) const { return CountLinesWith(log, part) > 0; }
    static ::TQ_IPC_DATA::ConnectionInfo Connection(bool connected, int64_t pid)
    {
        ::TQ_IPC_DATA::ConnectionInfo c;
        c.serverConnected = 1;
        c.clientConnected = connected ? 1 : 0;
        c.clientPID = pid;
        return c;
    }
    // A published server of "Morvane" (or `app`) in the test's directory.
    static std::unique_ptr<FrameSharing::Server> Publish(const std::string& name,
                                                         const std::string& app = "Morvane")
    {
        auto s = FrameSharing::Server::Create(name, app);
        const uint8_t pixel[4] = {0, 0, 255, 255};
        if (s)
            s->PublishFrame(pixel, 1, 1, 4);
        return s;
    }
    // A server of "Morvane" published by another process (killed with the returned guard).
    struct Elsewhere
    {
        ~Elsewhere()
        {
            if (pid > 0)
            {
                kill(pid, SIGKILL);
                waitpid(pid, nullptr, 0);
            }
        }
        pid_t pid = -1;
    };
    static std::unique_ptr<Elsewhere> PublishElsewhere(const std::string& name)
    {
        int ready[2];
        if (pipe(ready) != 0)
            return nullptr;
        auto guard = std::make_unique<Elsewhere>();
        guard->pid = fork();
        if (guard->pid == 0)
        {
            auto s = Publish(name);
            (void)!write(ready[1], s ? "y" : "n", 1);
            pause();
            _exit(0);
        }
        char answer = 0;
        const bool published = read(ready[0], &answer, 1) == 1 && answer == 'y';
        close(ready[0]);
        close(ready[1]);
        return published ? std::move(guard) : nullptr;
    }
    // "_<this process>_<zone>": a zone server of a companion that is this process.
    static std::string Zone(int zone) { return "_" + std::to_string(getpid()) + "_" + std::to_string(zone); }

    MappingFixture mapping;
    IPCManager server; // never started: the companion manager only needs to know it
    std::unique_ptr<TQInputSourcePool> pool;
    std::vector<std::wstring> log;
    std::string dir;

private:
    TQLog::Sink previous_;
};

} // namespace

TEST_F(InputSourcePoolTest, SavesItsImagesInIdOrderWithTheCurrentOneSelectedAndNothingElse)
{
    MakePool();
    EXPECT_EQ(Saved(), "<MAPPING><SOURCE_POOL><SOURCES/></SOURCE_POOL></MAPPING>") << "no images";
    const std::string a = Picture("a.png"), b = Picture("b with blank é.png");
    ASSERT_NE(nullptr, pool->LoadSourceImage(Wide(a)));
    TQImageSource* second = pool->LoadSourceImage(Wide(b));
    ASSERT_NE(nullptr, second);
    pool->SelectSource(second->GetId());
    EXPECT_EQ(Saved(), "<MAPPING><SOURCE_POOL><SOURCES><IMAGE path=\"" + a +
                           "\" selected=\"false\"/><IMAGE path=\"" + b +
                           "\" selected=\"true\"/></SOURCES></SOURCE_POOL></MAPPING>");

    // A connected companion becomes current; it is found again at run time, never saved.
    pool->ipcManagementUpdate(Connection(true, 4321));
    EXPECT_EQ(Saved(), "<MAPPING><SOURCE_POOL><SOURCES><IMAGE path=\"" + a +
                           "\" selected=\"false\"/><IMAGE path=\"" + b +
                           "\" selected=\"false\"/></SOURCES></SOURCE_POOL></MAPPING>");

    // What was saved comes back, the selected image current.
    const std::string saved = Saved();
    pool = std::make_unique<TQInputSourcePool>();
    ASSERT_TRUE(pool->Init(nullptr, *mapping.manager, server, "Morvane"));
    pool->SelectSource(12345); // something else, so the restore's selection shows
    ASSERT_TRUE(Restore("<SOURCES><IMAGE path=\"" + a + "\" selected=\"false\"/><IMAGE path=\"" + b +
                        "\" selected=\"true\"/></SOURCES>"));
    ASSERT_EQ(ImagePaths().size(), 2u);
    ASSERT_NE(nullptr, pool->GetCurrentSource());
    EXPECT_EQ(pool->GetCurrentSource()->GetPath().GetPath(), Wide(b));
}

TEST_F(InputSourcePoolTest, RestoreTakesEachElementInTurnAndStopsOnlyAtAMissingSelection)
{
    MakePool();
    const std::string a = Picture("a.png"), b = Picture("b.png"), c = Picture("c.png");
    struct Case
    {
        const char* what;
        std::string body;
        bool result;
        std::vector<std::string> images; // in the pool afterwards
        std::string current;             // path of the current source, "" for no change
        const wchar_t* logged;
    };
    const Case cases[] = {
        {"no SOURCES", "", false, {}, "", L"empty node"},
        {"empty SOURCES", "<SOURCES/>", false, {}, "", L"empty node"},
        {"the later selected image wins",
         "<SOURCES><IMAGE path=\"" + a + "\" selected=\"true\"/><IMAGE path=\"" + b +
             "\" selected=\"true\"/></SOURCES>",
         true,
         {a, b},
         b,
         nullptr},
        {"a missing file is skipped",
         "<SOURCES><IMAGE path=\"" + dir + "/gone.png\" selected=\"true\"/><IMAGE path=\"" + c +
             "\" selected=\"false\"/></SOURCES>",
         true,
         {c},
         "",
         L"Could not open file"},
        {"any element name is an image",
         "<SOURCES><PICTURE path=\"" + a + "\" selected=\"true\"/></SOURCES>",
         true,
         {a},
         a,
         nullptr},
        {"no path: nothing loaded", "<SOURCES><IMAGE selected=\"true\"/></SOURCES>", true, {}, "", nullptr},
        {"a missing selection stops, keeping what was loaded",
         "<SOURCES><IMAGE path=\"" + a + "\" selected=\"false\"/><IMAGE path=\"" + b + "\"/><IMAGE path=\"" +
             c + "\" selected=\"true\"/></SOURCES>",
         false,
         {a},
         "",
         nullptr},
        {"a selection that is not a boolean stops",
         "<SOURCES><IMAGE path=\"" + a + "\" selected=\"maybe\"/></SOURCES>",
         false,
         {},
         "",
         nullptr},
    };
    for (const Case& k : cases)
    {
        pool = std::make_unique<TQInputSourcePool>();
        ASSERT_TRUE(pool->Init(nullptr, *mapping.manager, server, "Morvane"));
        pool->SelectSource(777);
        log.clear();
        EXPECT_EQ(Restore(k.body), k.result) << k.what;
        std::vector<std::wstring> expected;
        for (const auto& p : k.images)
            expected.push_back(Wide(p));
        EXPECT_EQ(ImagePaths(), expected) << k.what;
        const TQSource* current = pool->GetCurrentSource();
        if (k.current.empty())
        {
            EXPECT_EQ(pool->GetCurrentSourceId(), 777u) << k.what;
        }
        else
        {
            EXPECT_EQ(current ? current->GetPath().GetPath() : L"none", Wide(k.current)) << k.what;
        }
        if (k.logged)
        {
            EXPECT_TRUE(Logged(k.logged)) << k.what;
        }
    }
}

TEST_F(InputSourcePoolTest, ImagePathsOfAMappingOpenOnlyRegularFilesOfBoundedSize)
{
    MakePool();
    const std::string fifo = dir + "/fifo.png", folder = dir + "/folder.png", big = dir + "/big.png",
                      link = dir + "/link.png", good = Picture("good.png");
    ASSERT_EQ(0, mkfifo(fifo.c_str(), 0600));
    ASSERT_EQ(0, mkdir(folder.c_str(), 0700));
    ASSERT_EQ(0, symlink(fifo.c_str(), link.c_str()));
    {
        // A sparse file just past the limit: no disk used, and it must never be read.
        int fd = open(big.c_str(), O_CREAT | O_WRONLY, 0600);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(0, ftruncate(fd, off_t(256) * 1024 * 1024 + 1));
        close(fd);
    }
    std::string body = "<SOURCES>";
    for (const std::string& p : {fifo, folder, big, link, std::string("/dev/zero"), good})
        body += "<IMAGE path=\"" + p + "\" selected=\"true\"/>";
    body += "</SOURCES>";
    // A reader that opened the FIFO would wait here for a writer forever.
    EXPECT_TRUE(Restore(body));
    EXPECT_EQ(ImagePaths(), std::vector<std::wstring>{Wide(good)}) << "only the regular, small file";
    for (const std::string& p : {fifo, folder, big, link, std::string("/dev/zero")})
        EXPECT_TRUE(Logged(L"TQImageSource: Could not open file " + Wide(p))) << p;
    ASSERT_NE(nullptr, pool->GetCurrentSource());
    EXPECT_EQ(pool->GetCurrentSource()->GetPath().GetPath(), Wide(good));
}

TEST_F(InputSourcePoolTest, TheScanKeepsOneUnlistedSourcePerServerOfTheCompanion)
{
    auto zone = Publish(Zone(56));
    auto mainOutput = Publish("Morvane output");
    auto other = Publish(Zone(57), "Elsewhere");
    ASSERT_TRUE(zone && mainOutput && other);
    MakePool();
    PoolEvents events(*pool);
    TQSyphonManager* syphon = pool->GetSyphonManager();
    ASSERT_NE(nullptr, syphon);
    EXPECT_TRUE(Logged(L"Syphon: Loaded!"));
    ASSERT_EQ(syphon->GetSources().size(), 2u) << "only the companion's servers";
    EXPECT_EQ(syphon->GetChangeCounter(), 0) << "the first scan added sources";
    std::map<std::string, const TQSyphonSource*> byName;
    for (const auto& [uuid, s] : syphon->GetSources())
    {
        byName[s->GetDesc().serverName] = s;
        EXPECT_FALSE(s->IsListed());
        EXPECT_EQ(s->GetKind(), ESOURCE_TYPE_SYPHON);
        EXPECT_EQ(s->GetPath().GetPath(), Wide(uuid)) << "path and name are the UUID";
        EXPECT_EQ(pool->GetSourceById(s->GetId()), s) << "in the pool";
    }
    ASSERT_EQ(byName.count(Zone(56)), 1u);
    EXPECT_EQ(byName[Zone(56)]->GetDesc().pid, getpid());
    EXPECT_EQ(byName[Zone(56)]->GetDesc().zoneId, 56u);
    ASSERT_EQ(byName.count("Morvane output"), 1u);
    EXPECT_EQ(byName["Morvane output"]->GetDesc().pid, 0) << "a name without the numbers";
    EXPECT_EQ(byName["Morvane output"]->GetDesc().zoneId, 0u);

    std::map<unsigned int, TQSyphonSource*> zones;
    syphon->GetVirtualScreenSyphonSourceWithPID(getpid(), zones);
    ASSERT_EQ(zones.size(), 1u);
    EXPECT_EQ(zones.begin()->first, 56u);
    syphon->GetVirtualScreenSyphonSourceWithPID(0, zones);
    EXPECT_TRUE(zones.empty()) << "zone id 0 is never a zone";

    pool->Trigger();
    EXPECT_EQ(syphon->GetChangeCounter(), 0) << "nothing changed";
    EXPECT_TRUE(events.seen.empty()) << "unlisted sources come silently";

    // A server made again under the same name is another server: a new source with a new id.
    const uint32_t oldId = byName[Zone(56)]->GetId();
    zone.reset();
    zone = Publish(Zone(56));
    pool->Trigger();
    EXPECT_EQ(syphon->GetChangeCounter(), 1);
    ASSERT_FALSE(events.seen.empty());
    EXPECT_EQ(events.seen[0], std::make_pair(int(Notifier::Type_Removed), oldId));
    // Ids and the current id both start at 0, so when this test runs first in its process the
    // removed source was the current one and a selection follows; nothing else may.
    for (std::size_t i = 1; i < events.seen.size(); ++i)
        EXPECT_EQ(events.seen[i].first, int(Notifier::Type_Select)) << "event " << i;
    EXPECT_LE(events.seen.size(), 2u);
    syphon->GetVirtualScreenSyphonSourceWithPID(getpid(), zones);
    ASSERT_EQ(zones.size(), 1u);
    EXPECT_NE(zones.begin()->second->GetId(), oldId);
    EXPECT_EQ(pool->GetSourceById(oldId), nullptr);
}

TEST_F(InputSourcePoolTest, TheCompanionSourceFollowsTheConnectionAndItsZoneServers)
{
    MakePool();
    PoolEvents events(*pool);
    const std::string image = Picture("still.png");
    TQImageSource* still = pool->LoadSourceImage(Wide(image));
    ASSERT_NE(nullptr, still);
    TQHalcyondeckSourceManager* companions = pool->GetHalcyondeckSourceManager();
    ASSERT_NE(nullptr, companions);

    for (int64_t pid : {int64_t(0), int64_t(-1)})
    {
        pool->ipcManagementUpdate(Connection(true, pid));
        EXPECT_TRUE(companions->GetSources().empty()) << pid;
    }
    pool->ipcManagementUpdate(Connection(false, getpid()));
    EXPECT_TRUE(companions->GetSources().empty()) << "not connected";

    events.seen.clear();
    pool->ipcManagementUpdate(Connection(true, getpid()));
    ASSERT_EQ(companions->GetSources().size(), 1u);
    TQHalcyondeckSource* companion = companions->GetSources().begin()->second;
    EXPECT_EQ(companion->GetPath().GetPath(), L"halcyondeck@" + std::to_wstring(getpid()));
    EXPECT_EQ(companion->GetName(), L"Morvane");
    EXPECT_EQ(companion->GetKind(), ESOURCE_TYPE_HALCYONDECK);
    EXPECT_EQ(pool->GetCurrentSource(), companion);
    const uint32_t firstId = companion->GetId();
    EXPECT_EQ(events.seen, (std::vector<std::pair<int, uint32_t>>{{Notifier::Type_OtherAdded, firstId},
                                                                  {Notifier::Type_Select, firstId}}));

    // Another change while connected: a new source replaces the old one, which leaves the pool.
    events.seen.clear();
    pool->ipcManagementUpdate(Connection(true, getpid()));
    ASSERT_EQ(companions->GetSources().size(), 1u);
    companion = companions->GetSources().begin()->second;
    EXPECT_NE(companion->GetId(), firstId);
    EXPECT_EQ(pool->GetSourceById(firstId), nullptr);
    EXPECT_EQ(pool->GetCurrentSource(), companion);
    EXPECT_EQ(events.Types(),
              (std::vector<int>{Notifier::Type_OtherAdded, Notifier::Type_Select, Notifier::Type_Removed}));

    // Its zones follow the servers named after its process, one tick after the scan that saw them:
    // those its process publishes, not another process's that names its server alike.
    auto five = Publish(Zone(5)), nine = Publish(Zone(9)), stranger = Publish("_999_5");
    auto impostor = PublishElsewhere(Zone(7));
    ASSERT_NE(nullptr, impostor);
    pool->Trigger(); // the scan sees them
    EXPECT_TRUE(companion->GetSubSources().empty());
    events.seen.clear();
    pool->Trigger(); // the companion source follows
    ASSERT_EQ(companion->GetSubSources().size(), 2u);
    EXPECT_EQ(companion->GetSubSources().begin()->first, 5u);
    EXPECT_EQ(companion->GetSubSources().rbegin()->first, 9u);
    EXPECT_EQ(events.seen,
              (std::vector<std::pair<int, uint32_t>>{{Notifier::Type_ContentChanged, companion->GetId()}}));

    // A zone's server made again: the zone keeps its id and now holds the new server's source.
    const TQSyphonSource* oldFive = companion->GetSubSources().at(5)->source;
    five.reset();
    five = Publish(Zone(5));
    pool->Trigger();
    pool->Trigger();
    ASSERT_EQ(companion->GetSubSources().count(5), 1u);
    EXPECT_NE(companion->GetSubSources().at(5)->source, oldFive);
    EXPECT_EQ(companion->GetSubSources().at(5)->source->GetDesc().serverName, Zone(5));

    // Two zones gone at once: one notification.
    five.reset();
    nine.reset();
    pool->Trigger();
    events.seen.clear();
    pool->Trigger();
    EXPECT_TRUE(companion->GetSubSources().empty());
    EXPECT_EQ(events.Types(), std::vector<int>{Notifier::Type_ContentChanged});

    // The client goes: the source is removed and the pool shows its first listed source.
    const uint32_t lastId = companion->GetId();
    events.seen.clear();
    pool->ipcManagementUpdate(Connection(false, 0));
    EXPECT_TRUE(companions->GetSources().empty());
    EXPECT_EQ(events.seen,
              (std::vector<std::pair<int, uint32_t>>{{Notifier::Type_Removed, lastId},
                                                     {Notifier::Type_Select, uint32_t(still->GetId())}}));
}
