#include <arpa/inet.h>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <netinet/in.h>
#include <spawn.h>
#include <string>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include <gtest/gtest.h>

#include "PlayersTestEnvironment.h"
#include "Services/VisualSources/FlashPlayers/CNPObjectWrapper.h"
#include "Services/VisualSources/FlashPlayers/FlashPlayerNetworkManager.h"
#include "Services/VisualSources/FlashPlayers/FlashPlugin.h"
#include "Services/VisualSources/FlashPlayers/HostFunctions.h"

extern char** environ;

using namespace MozillaHost;

namespace
{
// A movie file the test plug-in reads: an uncompressed header of 300 frames at 30 per second, then
// the plug-in's settings.
std::string testMovie(const std::string& settings)
{
    // FWS, version 10, RECT n = 15 (0, 11000, 0, 8000), rate 30, 300 frames.
    const unsigned char header[] = {'F',  'W',  'S',  10,   0x40, 0x9C, 0,    0,    0x78, 0x00, 0x05,
                                    0x5F, 0x00, 0x00, 0x0F, 0xA0, 0x00, 0x00, 0x1E, 0x2C, 0x01};
    return std::string(reinterpret_cast<const char*>(header), sizeof(header)) + "#MRVTEST\n" + settings;
}

// One plug-in instance driven straight through the host's tables, as the hosted player drives it.
class HostedInstance : public FlashInstanceOwner
{
public:
    explicit HostedInstance(const std::string& moviePath)
    {
        folder_ = std::filesystem::path(moviePath).parent_path().string();
        url_ = "file://" + PercentEncodePath(moviePath);
        instance_.ndata = static_cast<FlashInstanceOwner*>(this);
        moviePath_ = moviePath;
    }

    const char* GetMovieURL() const override { return url_.c_str(); }
    const std::string& GetMovieFolder() const override { return folder_; }
    FlashPlayerNetworkManager& GetNetworkManager() override { return manager_; }

    const NPPluginFuncs& Funcs() const { return gFlashPlugin.GetPluginFuncs(); }

    // NPP_New, the scripting object, the movie as one stream.
    bool Create(const std::vector<std::pair<std::string, std::string>>& params = {})
    {
        std::vector<char*> names, values;
        for (auto& p : params)
        {
            names.push_back(const_cast<char*>(p.first.c_str()));
            values.push_back(const_cast<char*>(p.second.c_str()));
        }
        if (Funcs().newp("application/x-shockwave-flash", &instance_, NP_FULL,
                         static_cast<int16_t>(names.size()), names.data(), values.data(),
                         nullptr) != NPERR_NO_ERROR)
            return false;
        std::ifstream in(moviePath_, std::ios::binary);
        std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        NPStream stream{};
        stream.url = url_.c_str();
        stream.end = static_cast<uint32_t>(data.size());
        uint16_t type = NP_NORMAL;
        if (Funcs().newstream(&instance_, "application/x-shockwave-flash", &stream, false, &type) !=
            NPERR_NO_ERROR)
            return false;
        Funcs().writeready(&instance_, &stream);
        Funcs().write(&instance_, &stream, 0, static_cast<int32_t>(data.size()), data.data());
        Funcs().urlnotify(&instance_, url_.c_str(), NPRES_DONE, nullptr);
        Funcs().destroystream(&instance_, &stream, NPRES_DONE);
        Funcs().getvalue(&instance_, NPPVpluginScriptableNPObject, &object_);
        return true;
    }

    void Destroy()
    {
        if (!instance_.pdata)
            return;
        manager_.releaseAll();
        Host_NPN_ReleaseObject(object_);
        object_ = nullptr;
        Funcs().destroy(&instance_, nullptr);
    }

    ~HostedInstance() { Destroy(); }

    bool Invoke(const char* method, const std::vector<NPVariant>& args, NPVariant& result)
    {
        result.type = NPVariantType_Null;
        return Host_NPN_Invoke(&instance_, object_, Host_NPN_GetStringIdentifier(method), args.data(),
                               static_cast<uint32_t>(args.size()), &result);
    }

    static NPVariant String(const std::string& text)
    {
        NPVariant v;
        v.type = NPVariantType_String;
        v.value.stringValue.UTF8Characters = text.c_str();
        v.value.stringValue.UTF8Length = static_cast<uint32_t>(text.size());
        return v;
    }

    std::string Get(const std::string& name)
    {
        NPVariant result;
        if (!Invoke("GetVariable", {String(name)}, result) || result.type != NPVariantType_String)
            return "<none>";
        std::string value(result.value.stringValue.UTF8Characters, result.value.stringValue.UTF8Length);
        Host_NPN_ReleaseVariantValue(&result);
        return value;
    }

    void Set(const std::string& name, const std::string& value)
    {
        NPVariant result;
        Invoke("SetVariable", {String(name), String(value)}, result);
    }

    // Asks the plug-in to load `url`, then feeds the streams until it has ended or time is up.
    std::string Load(const std::string& url, int seconds = 10)
    {
        Set("load", url);
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        while (Get("destroyed:" + url) == "<none>" && std::chrono::steady_clock::now() < until)
        {
            manager_.deliver();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return Get("destroyed:" + url);
    }

    NPP_t instance_{};
    NPObject* object_ = nullptr;
    FlashPlayerNetworkManager manager_;
    std::string folder_, url_, moviePath_;
};

class PluginHostTest : public PlayersTest
{
protected:
    void SetUp() override
    {
        PlayersTest::SetUp();
        std::filesystem::create_directories(File("show/data"));
        WriteFile("show/movie.swf", testMovie("var statement=hello\n"));
        ASSERT_TRUE(gFlashPlugin.initPlugin(MRV_FLASH_TEST_PLUGIN));
    }

    void WriteFile(const std::string& name, const std::string& data)
    {
        std::ofstream out(File(name), std::ios::binary);
        out << data;
    }

    static std::string Repeat(size_t n)
    {
        std::string data;
        for (size_t i = 0; i < n; ++i)
            data += static_cast<char>('a' + i % 26);
        return data;
    }
};

// python3's http.server on a free loopback port, serving `folder`.
class LocalHttpServer
{
public:
    explicit LocalHttpServer(const std::string& folder)
    {
        port_ = FreePort();
        const std::string port = std::to_string(port_);
        const char* argv[] = {"python3",   "-m",          "http.server",  port.c_str(), "--bind",
                              "127.0.0.1", "--directory", folder.c_str(), nullptr};
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        if (posix_spawnp(&pid_, "python3", &actions, nullptr, const_cast<char**>(argv), environ) != 0)
            pid_ = 0;
        posix_spawn_file_actions_destroy(&actions);
        for (int i = 0; i < 200 && pid_ && !Accepts(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
    ~LocalHttpServer()
    {
        if (pid_)
        {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
    }
    bool Accepts() const
    {
        const int s = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(static_cast<uint16_t>(port_));
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        const bool ok = connect(s, reinterpret_cast<sockaddr*>(&a), sizeof(a)) == 0;
        close(s);
        return ok;
    }
    static int FreePort()
    {
        const int s = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(s, reinterpret_cast<sockaddr*>(&a), sizeof(a));
        socklen_t length = sizeof(a);
        getsockname(s, reinterpret_cast<sockaddr*>(&a), &length);
        close(s);
        return ntohs(a.sin_port);
    }
    std::string Url(const std::string& path) const
    {
        return "http://127.0.0.1:" + std::to_string(port_) + path;
    }

    pid_t pid_ = 0;
    int port_ = 0;
};

// A loopback socket that takes connections and never answers.
class SilentServer
{
public:
    SilentServer()
    {
        socket_ = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(socket_, reinterpret_cast<sockaddr*>(&a), sizeof(a));
        listen(socket_, 4);
        socklen_t length = sizeof(a);
        getsockname(socket_, reinterpret_cast<sockaddr*>(&a), &length);
        port_ = ntohs(a.sin_port);
    }
    ~SilentServer() { close(socket_); }
    std::string Url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/never"; }
    int socket_ = -1;
    int port_ = 0;
};
} // namespace

TEST_F(PluginHostTest, FindsTheCopyInTheResourceFolderFirst)
{
    gFlashPlugin.unload();
    EXPECT_FALSE(gFlashPlugin.isLoaded());
    Path::SetAlias(L"res", Wide(File("res")).c_str());
    EXPECT_FALSE(gFlashPlugin.initPlugInIfNeeded()); // nothing there, and no system plug-in here
    std::filesystem::create_directories(File("res/plugins"));
    std::filesystem::copy_file(MRV_FLASH_TEST_PLUGIN, File("res/plugins/libflashplayer.so"));
    EXPECT_TRUE(gFlashPlugin.initPlugInIfNeeded());
    EXPECT_TRUE(trace_->Contains(L"Initializing Flash Plugin from file " +
                                 Wide(File("res/plugins/libflashplayer.so"))));
}

TEST_F(PluginHostTest, RefusesAModuleThatIsNoPlugin)
{
    WriteFile("notaplugin.so", "not an ELF file");
    EXPECT_FALSE(gFlashPlugin.initPlugin(File("notaplugin.so").c_str()));
    EXPECT_FALSE(gFlashPlugin.isLoaded());
    EXPECT_TRUE(trace_->Contains(L"Could not load the Flash plugin"));
}

TEST_F(PluginHostTest, AnswersThePluginsQuestions)
{
    NPP_t instance{};
    struct Case
    {
        NPNVariable variable;
        int want;
    } bools[] = {{NPNVjavascriptEnabledBool, 0},    {NPNVisOfflineBool, 0},
                 {NPNVprivateModeBool, 0},          {NPNVSupportsWindowless, 1},
                 {NPNVsupportsCoreGraphicsBool, 1}, {NPNVsupportsCarbonBool, 1},
                 {NPNVsupportsCocoaBool, 0},        {NPNVsupportsOpenGLBool, 0}};
    for (const Case& c : bools)
    {
        NPBool value = 7;
        EXPECT_EQ(Host_NPN_GetValue(&instance, c.variable, &value), NPERR_NO_ERROR) << c.variable;
        EXPECT_EQ(value, c.want) << c.variable;
    }
    int32_t model = 0;
    EXPECT_EQ(Host_NPN_GetValue(&instance, NPNVpluginDrawingModel, &model), NPERR_NO_ERROR);
    EXPECT_EQ(model, NPDrawingModelOffscreenBitmap);
    double scale = 0;
    EXPECT_EQ(Host_NPN_GetValue(&instance, NPNVcontentsScaleFactor, &scale), NPERR_NO_ERROR);
    EXPECT_EQ(scale, 1.0);
    int32_t other = 0;
    EXPECT_EQ(Host_NPN_GetValue(&instance, static_cast<NPNVariable>(7), &other), NPERR_GENERIC_ERROR);
}

TEST_F(PluginHostTest, InternsIdentifiersAndGrowsTheTable)
{
    const NPIdentifier first = Host_NPN_GetStringIdentifier("InternsIdentifiers-0");
    EXPECT_EQ(Host_NPN_GetStringIdentifier("InternsIdentifiers-0"), first);
    EXPECT_STREQ(static_cast<const char*>(first), "InternsIdentifiers-0");
    const unsigned capacity = StringIdentifierCapacity();
    for (unsigned i = StringIdentifierCount(); i <= capacity; ++i)
        Host_NPN_GetStringIdentifier(("InternsIdentifiers-more-" + std::to_string(i)).c_str());
    EXPECT_EQ(StringIdentifierCapacity(), capacity + 10);
    NPUTF8* copy = Host_NPN_UTF8FromIdentifier(first);
    EXPECT_STREQ(copy, "InternsIdentifiers-0");
    Host_NPN_MemFree(copy);
}

TEST_F(PluginHostTest, WindowObjectLeadsBackToItselfAndAnswersTopLocation)
{
    NPP_t instance{};
    NPObject* window = nullptr;
    ASSERT_EQ(Host_NPN_GetValue(&instance, NPNVWindowNPObject, &window), NPERR_NO_ERROR);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->referenceCount, 1u);
    auto toString = [&]
    {
        NPVariant result;
        result.type = NPVariantType_Void;
        EXPECT_TRUE(Host_NPN_Invoke(&instance, window, Host_NPN_GetStringIdentifier("toString"), nullptr, 0,
                                    &result));
        std::string text(result.value.stringValue.UTF8Characters, result.value.stringValue.UTF8Length);
        Host_NPN_ReleaseVariantValue(&result);
        return text;
    };
    NPVariant property;
    ASSERT_TRUE(Host_NPN_GetProperty(&instance, window, Host_NPN_GetStringIdentifier("location"), &property));
    EXPECT_EQ(toString(), "");
    Host_NPN_ReleaseVariantValue(&property);
    ASSERT_TRUE(Host_NPN_GetProperty(&instance, window, Host_NPN_GetStringIdentifier("top"), &property));
    ASSERT_EQ(property.type, NPVariantType_Object);
    EXPECT_EQ(property.value.objectValue, window);
    EXPECT_EQ(window->referenceCount, 2u);
    Host_NPN_ReleaseVariantValue(&property);
    ASSERT_TRUE(Host_NPN_GetProperty(&instance, window, Host_NPN_GetStringIdentifier("location"), &property));
    Host_NPN_ReleaseVariantValue(&property);
    EXPECT_EQ(toString(), "0");
    EXPECT_FALSE(Host_NPN_HasMethod(&instance, window, Host_NPN_GetStringIdentifier("toString")));
    EXPECT_FALSE(
        Host_NPN_Invoke(&instance, nullptr, Host_NPN_GetStringIdentifier("toString"), nullptr, 0, &property));
    Host_NPN_ReleaseObject(window); // the count reaches 0: deleted (the sanitizer build would see a leak)
}

TEST_F(PluginHostTest, ReleasingAnObjectOfAClassWithOnlyInvalidateFreesIt)
{
    static int invalidated = 0;
    NPClass onlyInvalidate{};
    onlyInvalidate.structVersion = 3;
    onlyInvalidate.invalidate = [](NPObject*) { ++invalidated; };
    NPObject* object = Host_NPN_CreateObject(nullptr, &onlyInvalidate);
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object->referenceCount, 1u);
    Host_NPN_RetainObject(object);
    Host_NPN_ReleaseObject(object);
    EXPECT_EQ(invalidated, 0);
    Host_NPN_ReleaseObject(object);
    EXPECT_EQ(invalidated, 1);
    EXPECT_EQ(Host_NPN_CreateObject(nullptr, nullptr), nullptr);
}

TEST_F(PluginHostTest, DrivesTheTestPluginThroughScriptingAndDrawing)
{
    HostedInstance movie(File("show/movie.swf"));
    ASSERT_TRUE(movie.Create({{"allowScriptAccess", "always"}, {"LOOP", "true"}}));
    ASSERT_NE(movie.object_, nullptr);
    EXPECT_EQ(movie.Get("args"), "allowScriptAccess=always;LOOP=true;");
    EXPECT_EQ(movie.Get("drawingmodel"), "1");
    EXPECT_EQ(movie.Get("statement"), "hello");
    NPVariant result;
    ASSERT_TRUE(movie.Invoke("TotalFrames", {}, result));
    ASSERT_EQ(result.type, NPVariantType_Int32);
    EXPECT_EQ(result.value.intValue, 300);
    ASSERT_TRUE(movie.Invoke("FlashVersion", {}, result));
    EXPECT_EQ(result.value.intValue, (10 << 16) | 1);

    NPVariant frame;
    frame.type = NPVariantType_Int32;
    frame.value.intValue = 258;
    ASSERT_TRUE(movie.Invoke("GotoFrame", {frame}, result));
    std::vector<unsigned char> pixels(4 * 8 * 4, 0);
    NP_BitmapContext bitmap{pixels.data(), 8, 4, 32};
    NPWindow window{};
    window.window = &bitmap;
    window.width = 8;
    window.height = 4;
    window.type = NPWindowTypeDrawable;
    EXPECT_EQ(movie.Funcs().setwindow(&movie.instance_, &window), NPERR_NO_ERROR);
    NPOffscreenEvent update{NPOffscreenUpdateEvent, reinterpret_cast<uintptr_t>(&bitmap), 0, 0, 0, 0};
    movie.Funcs().event(&movie.instance_, &update);
    EXPECT_EQ(pixels[0], 258 & 255);
    EXPECT_EQ(pixels[1], 258 >> 8);
    EXPECT_EQ(pixels[2], 64);
    EXPECT_EQ(pixels[4 * 8 * 4 - 1], 255);
    EXPECT_EQ(movie.Get("window"), "8x4");
}

TEST_F(PluginHostTest, AnswersJavascriptRequestsWithTheMovieAddress)
{
    WriteFile("show/my movie.swf", testMovie(""));
    HostedInstance movie(File("show/my movie.swf"));
    ASSERT_TRUE(movie.Create());
    EXPECT_EQ(movie.Load("javascript:window.location.href"), "0");
    const std::string want = "file://" + PercentEncodePath(File("show/my movie.swf"));
    EXPECT_NE(want.find("my%20movie.swf"), std::string::npos);
    EXPECT_EQ(movie.Get("loaded:javascript:window.location.href"), want + std::string(1, '\0'));
    EXPECT_EQ(movie.Get("reason:javascript:window.location.href"), "0");
}

TEST_F(PluginHostTest, FeedsFilesBesideTheMovieInBlocksAndRefusesOthers)
{
    const std::string data = Repeat(2500);
    WriteFile("show/data/items.xml", data);
    WriteFile("show/data/with space.txt", "spaced");
    WriteFile("secret.txt", "secret");
    std::filesystem::create_symlink(File("secret.txt"), File("show/data/link.txt"));
    HostedInstance movie(File("show/movie.swf"));
    ASSERT_TRUE(movie.Create());
    EXPECT_EQ(movie.Load("data/items.xml"), "0");
    EXPECT_EQ(movie.Get("loaded:data/items.xml"), data);
    EXPECT_EQ(movie.Get("writes:data/items.xml"), "0,1024,2048");
    EXPECT_EQ(movie.Get("reason:data/items.xml"), "0");
    EXPECT_EQ(movie.Load("data/with%20space.txt?x=1"), "0");
    EXPECT_EQ(movie.Get("loaded:data/with%20space.txt?x=1"), "spaced");

    for (const std::string& url :
         {std::string("../secret.txt"), std::string("data/../../secret.txt"), "file://" + File("secret.txt"),
          std::string("data/link.txt"), std::string("data/missing.xml"), std::string("%2e%2e/secret.txt"),
          std::string("data/%zz.xml")})
    {
        EXPECT_EQ(Host_NPN_GetURLNotify(&movie.instance_, url.c_str(), nullptr, nullptr), NPERR_GENERIC_ERROR)
            << url;
        EXPECT_EQ(movie.Get("loaded:" + url), "<none>") << url;
    }
    EXPECT_TRUE(trace_->Contains(
        L"Flash movie file request \"../secret.txt\" refused: it lies outside the movie's folder"));
    // An absolute address inside the folder is served.
    const std::string inside = "file://" + PercentEncodePath(File("show/data/items.xml"));
    EXPECT_EQ(movie.Load(inside), "0");
    EXPECT_EQ(movie.Get("loaded:" + inside), data);
}

TEST_F(PluginHostTest, KeepsWhatAPluginDidNotTakeForItsNextWrite)
{
    WriteFile("show/slow.swf", testMovie("writeready=100\n"));
    WriteFile("show/block.bin", Repeat(250));
    HostedInstance movie(File("show/slow.swf"));
    ASSERT_TRUE(movie.Create());
    EXPECT_EQ(movie.Load("block.bin"), "0");
    EXPECT_EQ(movie.Get("loaded:block.bin"), Repeat(250));
    EXPECT_EQ(movie.Get("writes:block.bin"), "0,100,200");
}

TEST_F(PluginHostTest, RefusesNetworkRequestsUnlessAllowed)
{
    LocalHttpServer server(File("show"));
    ASSERT_TRUE(server.Accepts());
    WriteFile("show/remote.txt", "from the server");
    HostedInstance movie(File("show/movie.swf"));
    ASSERT_TRUE(movie.Create());
    const std::string url = server.Url("/remote.txt");
    EXPECT_EQ(Host_NPN_GetURLNotify(&movie.instance_, url.c_str(), nullptr, nullptr), NPERR_GENERIC_ERROR);
    EXPECT_TRUE(trace_->Contains(L"network access for Flash movies is off"));
    EXPECT_EQ(movie.manager_.openStreams(), 0u);
}

TEST_F(PluginHostTest, FetchesHttpStreamsAndChecksTheStatus)
{
    const std::string big = Repeat(300000);
    WriteFile("show/remote.txt", "from the server");
    WriteFile("show/big.bin", big);
    WriteFile("show/slow.swf", testMovie("writeready=4096\n"));
    LocalHttpServer server(File("show"));
    ASSERT_TRUE(server.Accepts());
    HostedInstance movie(File("show/slow.swf"));
    movie.manager_.SetNetworkAllowed(true);
    ASSERT_TRUE(movie.Create());
    const std::string url = server.Url("/remote.txt");
    EXPECT_EQ(movie.Load(url), "0");
    EXPECT_EQ(movie.Get("loaded:" + url), "from the server");
    EXPECT_EQ(movie.Get("reason:" + url), "0");

    // Delivered 4096 bytes at a time, the rest kept.
    const std::string bigUrl = server.Url("/big.bin");
    EXPECT_EQ(movie.Load(bigUrl), "0");
    EXPECT_EQ(movie.Get("loaded:" + bigUrl).size(), big.size());
    EXPECT_EQ(movie.Get("loaded:" + bigUrl) == big, true);

    const std::string missing = server.Url("/missing.txt");
    EXPECT_EQ(movie.Load(missing), std::to_string(NPRES_NETWORK_ERR));
    EXPECT_EQ(movie.Get("loaded:" + missing), "");
    EXPECT_EQ(movie.Get("reason:" + missing), std::to_string(NPRES_NETWORK_ERR));
    EXPECT_TRUE(trace_->Contains(L"HTTP status 404"));

    const std::string refused = "http://127.0.0.1:" + std::to_string(LocalHttpServer::FreePort()) + "/x";
    EXPECT_EQ(movie.Load(refused), std::to_string(NPRES_NETWORK_ERR));
}

TEST_F(PluginHostTest, EndsOpenTransfersWhenTheInstanceGoes)
{
    SilentServer server;
    HostedInstance movie(File("show/movie.swf"));
    movie.manager_.SetNetworkAllowed(true);
    ASSERT_TRUE(movie.Create());
    movie.Set("load", server.Url());
    for (int i = 0; i < 10; ++i)
    {
        movie.manager_.deliver();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_EQ(movie.manager_.openStreams(), 1u);
    EXPECT_EQ(movie.Get("destroyed:" + server.Url()), "<none>");
    movie.manager_.releaseAll();
    EXPECT_EQ(movie.manager_.openStreams(), 0u);
    EXPECT_EQ(movie.Get("destroyed:" + server.Url()), std::to_string(NPRES_USER_BREAK));
    EXPECT_EQ(movie.Get("reason:" + server.Url()), std::to_string(NPRES_USER_BREAK));
}

TEST(FlashFileAddressTest, EncodesPathsForFileAddresses)
{
    EXPECT_EQ(PercentEncodePath("/media/show/a b#c%.swf"), "/media/show/a%20b%23c%25.swf");
    EXPECT_EQ(PercentEncodePath("/m/\xc3\xa9t\xc3\xa9.swf"), "/m/%C3%A9t%C3%A9.swf");
}
