/*
 * These tests drive the crash reporter through its whole life: starting it, dying of a signal,
 * writing requested reports and uploading what earlier runs left behind. Each fixture test works
 * in a folder of its own, where settings() places the report database and an attached log. The
 * signal test crashes a forked child and the parent then reads the file that child wrote. The
 * upload tests plant an old report by hand and send it to a refused address, a closed port or a
 * small HTTPS server started on the spot. Reporter state belongs to the process, so it is reset
 * after each fixture test.
 */
#include <gtest/gtest.h>

#include "Testing/TempHome.h"

#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/socket.h>
#include <sys/wait.h>
#include <netinet/in.h>
#include <unistd.h>

#include "Crash/CrashReporter.h"

namespace
{
// Only the start of the name is tested, so a report renamed to end in ".sent" would be counted
// too. The order of the result is whatever the directory iteration gives.
std::vector<std::filesystem::path> reports(const std::filesystem::path& folder)
{
    std::vector<std::filesystem::path> out;
    // The iterator would throw on a missing folder, while here that simply means no reports.
    if (!std::filesystem::exists(folder))
        return out;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
    {
        std::string name = entry.path().filename().string();
        if (name.rfind("crash-", 0) == 0)
            out.push_back(entry.path());
    }
    return out;
}

class CrashReporterTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The child is forked from this process, so it writes into this test's folder.
        GTEST_FLAG_SET(death_test_style, "fast");
        // The process id keeps test processes running at the same time apart. Tests of one process
        // reuse the same path, which is why it is emptied first.
        folder_ = std::filesystem::temp_directory_path() / ("crashreporter-" + std::to_string(getpid()));
        std::filesystem::remove_all(folder_);
        std::filesystem::create_directories(folder_);
        attachment_ = folder_ / "log.txt";
        std::ofstream(attachment_) << "the user log\n";
    }
    void TearDown() override
    {
        // Without the reset a later test's Start would answer AlreadyStarted and keep the settings
        // of this one.
        CrashReporter::ResetForTests();
        std::filesystem::remove_all(folder_);
    }
    CrashReporter::Settings settings(const std::string& sub)
    {
        CrashReporter::Settings s;
        s.product = "Morvane";
        s.databaseFolder = (folder_ / sub).string();
        // The line break in the second value is deliberate: written out unchanged, it would put
        // "forged=1" on a line of its own, which the signal test looks for.
        s.annotations = {{"prod", "Morvane"}, {"id", "a\nforged=1"}};
        s.attachments = {{"logfile", attachment_.string()}};
        return s;
    }

    std::filesystem::path folder_;
    std::filesystem::path attachment_;
};

// A local port with nothing listening.
int closedPort()
{
    // The kernel picks a free port at bind, getsockname reads the choice back, and closing the
    // socket without ever calling listen leaves a port that refuses connections.
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    // Zero-initialising leaves sin_port at 0, which asks bind for any free port.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    socklen_t length = sizeof address;
    getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    close(fd);
    return ntohs(address.sin_port);
}
} // namespace

// The parent never starts the reporter here. Everything it checks was written by the child, which
// shares the database path because it was forked after SetUp.
TEST_F(CrashReporterTest, FatalSignalWritesTheReportAndTheProcessStillDiesOfIt)
{
    std::filesystem::path database = folder_ / "crashlogs";
    // The exit codes separate the ways to fail: 3 means the reporter did not start, 4 that the bad
    // write went through. Neither counts as being killed by SIGSEGV. The pointer's target is
    // volatile so that the compiler keeps the store.
    EXPECT_EXIT(
        {
            CrashReporter::Settings s = settings("crashlogs");
            if (CrashReporter::Start(s) != CrashReporter::StartResult::Started)
                _exit(3);
            volatile int* nowhere = nullptr;
            *nowhere = 1;
            _exit(4);
        },
        ::testing::KilledBySignal(SIGSEGV), "");
    std::vector<std::filesystem::path> found = reports(database);
    // Stop here unless there is exactly one file, since found[0] is read next.
    ASSERT_EQ(found.size(), 1u);
    std::string report = ReadWholeFile(found[0]);
    EXPECT_NE(report.find("signal: 11 (SIGSEGV)"), std::string::npos) << report;
    EXPECT_NE(report.find("product: Morvane"), std::string::npos);
    EXPECT_NE(report.find("backtrace:"), std::string::npos);
    EXPECT_NE(report.find("the user log"), std::string::npos);
    EXPECT_NE(report.find("=== end of crash report ==="), std::string::npos);
    // A line break in a value cannot add a key of its own.
    EXPECT_EQ(report.find("\nforged=1"), std::string::npos);
    // The same check for a continuation line indented by two spaces, which could also pass for an
    // entry of its own.
    EXPECT_EQ(report.find("\n  forged=1"), std::string::npos);
}

TEST_F(CrashReporterTest, RequestedReportsGoOnAndShareTheRunFile)
{
    CrashReporter::Settings s = settings("db");
    // This test runs in the test process itself, so its signal handling is left alone.
    s.installSignalHandlers = false;
    EXPECT_FALSE(CrashReporter::WriteReport("before start"));
    ASSERT_EQ(CrashReporter::Start(s), CrashReporter::StartResult::Started);
    // A second Start changes nothing and says so; the two reports below still go through the first
    // one.
    EXPECT_EQ(CrashReporter::Start(s), CrashReporter::StartResult::AlreadyStarted);
    ASSERT_TRUE(CrashReporter::WriteReport("first"));
    ASSERT_TRUE(CrashReporter::WriteReport("second"));
    std::vector<std::filesystem::path> found = reports(folder_ / "db");
    // Two requests, one file: the second report is added to the first instead of replacing it, as
    // both texts are found below.
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].string(), CrashReporter::ReportPath());
    std::string report = ReadWholeFile(found[0]);
    EXPECT_NE(report.find("report requested: first"), std::string::npos);
    EXPECT_NE(report.find("report requested: second"), std::string::npos);
}

TEST_F(CrashReporterTest, MissingDatabaseFolderMeansNoReports)
{
    CrashReporter::Settings s = settings("");
    // settings("") still yields the test folder's own path, so the field has to be cleared to get
    // an empty one.
    s.databaseFolder.clear();
    s.installSignalHandlers = false;
    EXPECT_EQ(CrashReporter::Start(s), CrashReporter::StartResult::NoDatabase);
    // A folder cannot be created below a regular file, whatever the user's rights, so this path
    // fails dependably.
    std::ofstream(folder_ / "file") << "x";
    s.databaseFolder = (folder_ / "file" / "below").string();
    // NoDatabase again, not AlreadyStarted: the failed first attempt left the reporter unstarted.
    EXPECT_EQ(CrashReporter::Start(s), CrashReporter::StartResult::NoDatabase);
    EXPECT_FALSE(CrashReporter::IsStarted());
    EXPECT_FALSE(CrashReporter::WriteReport("x"));
}

TEST(CrashUploadAddressTest, OnlyHttpsAddressesWithAHostAreAccepted)
{
    struct Case
    {
        const char* url;
        bool accepted;
    } cases[] = {{"https://crash.example.org/upload.php", true},
                 {"HTTPS://crash.example.org/upload.php", true},
                 {"http://crash.example.org/upload.php", false},
                 {"ftp://crash.example.org/", false},
                 {"https://", false},
                 {"https:///upload.php", false},
                 {"crash.example.org/upload.php", false},
                 {"", false}};
    for (const Case& c : cases)
        EXPECT_EQ(CrashReporter::IsAcceptableUploadUrl(c.url), c.accepted) << c.url;
}

TEST_F(CrashReporterTest, PlainHttpEndpointIsRefusedAndReportsStayOnTheMachine)
{
    CrashReporter::Settings s = settings("db");
    s.installSignalHandlers = false;
    s.uploadUrl = "http://127.0.0.1:" + std::to_string(closedPort()) + "/upload.php";
    // A refused address is reported but is not fatal: local reports still work, as IsStarted shows
    // on the next line.
    EXPECT_EQ(CrashReporter::Start(s), CrashReporter::StartResult::UploadUrlRefused);
    EXPECT_TRUE(CrashReporter::IsStarted());
    std::filesystem::path old = folder_ / "db" / "crash-20200101-000000-1.txt";
    std::ofstream(old) << "an earlier report\n";
    std::string error;
    // -1 means the address itself was refused. An acceptable address that takes no report gives 0,
    // as in the next test.
    EXPECT_EQ(CrashReporter::UploadPendingReports((folder_ / "db").string(), s.uploadUrl, &error), -1);
    EXPECT_FALSE(error.empty());
    EXPECT_TRUE(std::filesystem::exists(old));
}

// The address passes the scheme check here, so the failure comes from the connection. The report
// must keep its name, because the ".sent" ending is what marks it as done.
TEST_F(CrashReporterTest, FailedHttpsUploadKeepsTheReportForTheNextRun)
{
    std::filesystem::create_directories(folder_ / "db");
    std::filesystem::path old = folder_ / "db" / "crash-20200101-000000-1.txt";
    std::ofstream(old) << "an earlier report\n";
    std::string url = "https://127.0.0.1:" + std::to_string(closedPort()) + "/upload.php";
    std::string error;
    EXPECT_EQ(CrashReporter::UploadPendingReports((folder_ / "db").string(), url, &error), 0);
    EXPECT_FALSE(error.empty());
    EXPECT_TRUE(std::filesystem::exists(old));
    EXPECT_FALSE(std::filesystem::exists(old.string() + ".sent"));
}

namespace
{
// A local HTTPS collector made at test time: a self-signed certificate for 127.0.0.1 and a small
// Python server that stores every POST body it receives.
class LocalCollector
{
public:
    // The steps depend on each other: the certificate must exist before the server loads it, and
    // the port file appears only once the server is bound. Any failure leaves port_ at 0, so
    // callers must check Ready() before using Url().
    explicit LocalCollector(const std::filesystem::path& folder) : folder_(folder)
    {
        std::filesystem::create_directories(folder_);
        // The address goes into subjectAltName because TLS clients match an IP address there.
        // -nodes leaves the key without a passphrase, so the server can load it unattended.
        std::string cmd = "openssl req -x509 -newkey rsa:2048 -nodes -subj /CN=127.0.0.1 -addext "
                          "subjectAltName=IP:127.0.0.1 -days 1 -keyout '" +
                          (folder_ / "key.pem").string() + "' -out '" + (folder_ / "cert.pem").string() +
                          "' >/dev/null 2>&1";
        if (std::system(cmd.c_str()) != 0)
            return;
        // The server binds port 0 and publishes the port it was given. It writes port.tmp and
        // renames it, so the waiting test never reads a half-written number.
        std::ofstream(folder_ / "server.py") << R"(
import http.server, ssl, sys, os
folder = sys.argv[1]
class Handler(http.server.BaseHTTPRequestHandler):
    def do_POST(self):
        body = self.rfile.read(int(self.headers.get('Content-Length', 0)))
        with open(os.path.join(folder, 'received.bin'), 'ab') as f:
            f.write(self.path.encode() + b'\n' + body)
        self.send_response(200)
        self.end_headers()
    def log_message(self, *args):
        pass
server = http.server.HTTPServer(('127.0.0.1', 0), Handler)
context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
context.load_cert_chain(os.path.join(folder, 'cert.pem'), os.path.join(folder, 'key.pem'))
server.socket = context.wrap_socket(server.socket, server_side=True)
with open(os.path.join(folder, 'port.tmp'), 'w') as f:
    f.write(str(server.server_address[1]))
os.rename(os.path.join(folder, 'port.tmp'), os.path.join(folder, 'port'))
server.serve_forever()
)";
        pid_ = fork();
        if (pid_ == 0)
        {
            execlp("python3", "python3", (folder_ / "server.py").c_str(), folder_.c_str(), nullptr);
            // Reached only when python3 cannot be run. _exit keeps the child from returning into
            // the test program and running the remaining tests a second time.
            _exit(127);
        }
        // Up to 10000 waits of 1 ms, so a server that never comes up costs at least ten seconds
        // before Ready() answers false.
        for (int i = 0; i < 10000 && !std::filesystem::exists(folder_ / "port"); ++i)
            usleep(1000);
        if (std::filesystem::exists(folder_ / "port"))
            port_ = std::stoi(ReadWholeFile(folder_ / "port"));
    }
    // The server loops for ever, so it has to be stopped; waitpid then collects it so that no
    // zombie is left. With pid_ still -1 there is nothing to stop.
    ~LocalCollector()
    {
        if (pid_ > 0)
        {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
    }
    bool Ready() const { return port_ > 0; }
    std::string Url() const { return "https://127.0.0.1:" + std::to_string(port_) + "/upload.php"; }
    std::string Certificate() const { return (folder_ / "cert.pem").string(); }
    std::string Received() const { return ReadWholeFile(folder_ / "received.bin"); }

private:
    std::filesystem::path folder_;
    pid_t pid_ = -1;
    int port_ = 0;
};
} // namespace

TEST_F(CrashReporterTest, UploadsEarlierReportsOverHttpsOnlyToATrustedCollector)
{
    LocalCollector collector(folder_ / "collector");
    ASSERT_TRUE(collector.Ready());
    std::filesystem::path db = folder_ / "db";
    std::filesystem::create_directories(db);
    std::filesystem::path old = db / "crash-20200101-000000-1.txt";
    std::ofstream(old) << "an earlier report\n";

    // The system's authorities do not know the collector's certificate: nothing is sent.
    std::string error;
    // The self-signed certificate is passed to no one in this call, so the handshake fails before
    // any report body is sent.
    EXPECT_EQ(CrashReporter::UploadPendingReports(db.string(), collector.Url(), &error), 0);
    EXPECT_FALSE(error.empty());
    EXPECT_TRUE(collector.Received().empty());
    EXPECT_TRUE(std::filesystem::exists(old));

    // Trusted: the report arrives and is marked as sent; a second pass sends nothing more.
    EXPECT_EQ(
        CrashReporter::UploadPendingReports(db.string(), collector.Url(), &error, collector.Certificate()), 1)
        << error;
    std::string received = collector.Received();
    EXPECT_NE(received.find("/upload.php"), std::string::npos);
    EXPECT_NE(received.find("upload_file_minidump"), std::string::npos);
    EXPECT_NE(received.find("an earlier report"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(old));
    EXPECT_TRUE(std::filesystem::exists(old.string() + ".sent"));
    // The first report now ends in ".sent" and is no longer pending, hence 0 even with the
    // certificate supplied.
    EXPECT_EQ(
        CrashReporter::UploadPendingReports(db.string(), collector.Url(), &error, collector.Certificate()),
        0);
}
