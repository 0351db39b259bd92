// The update check against a local HTTPS server (python3's http.server with ssl) whose certificate
// the test makes with openssl.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <netinet/in.h>
#include <spawn.h>
#include <string>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "System/WebWrapper.h"

// POSIX leaves this declaration to the program. SetUp passes it to posix_spawnp so that python3
// starts with the test's own environment and PATH.
extern char** environ;

namespace
{
// Takes the certificate, key, port file and query file as arguments. Binding to port 0 lets the
// system pick a free port, and the rename publishes the number only once it is fully written. A
// query is saved before its answer goes out, so a test can read it as soon as ask returns. Unknown
// paths get status 200 with an empty body.
const char kServer[] = R"(import http.server, ssl, sys
bodies = {
    '/newer': b'<LatestVersion major="2" minor="1" sub="3" updateIndex="15" description="Faster" '
              b'url="https://example.invalid/download.sh" extraParam="beta"/>',
    '/other': b'<SomethingElse major="2" updateIndex="15"/>',
    '/notxml': b'hello there',
    '/empty': b'',
    '/error': b'<LatestVersion errorCode="3" errorMessage="unknown software" major="2" updateIndex="99"/>',
}
class Handler(http.server.BaseHTTPRequestHandler):
    def do_POST(self):
        query = self.rfile.read(int(self.headers.get('Content-Length', 0)))
        with open(sys.argv[4], 'ab') as f:
            f.write(query + b'\n')
        body = bodies.get(self.path, b'')
        self.send_response(200)
        self.send_header('Content-Length', str(len(body)))
        self.end_headers()
        self.wfile.write(body)
    def log_message(self, *args):
        pass
server = http.server.HTTPServer(('127.0.0.1', 0), Handler)
context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
context.load_cert_chain(sys.argv[1], sys.argv[2])
server.socket = context.wrap_socket(server.socket, server_side=True)
with open(sys.argv[3] + '.tmp', 'w') as f:
    f.write(str(server.server_address[1]))
import os
os.rename(sys.argv[3] + '.tmp', sys.argv[3])
server.serve_forever()
)";

class WebWrapperTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // mkdtemp replaces the X's in place, so this has to be a writable array.
        char folder[] = "/tmp/webwrapper-test-XXXXXX";
        ASSERT_NE(mkdtemp(folder), nullptr);
        dir_ = folder;
        // Both certificates are self-signed for 127.0.0.1. The server presents the first. The
        // stranger differs in its key, not its address, so trusting it instead tests trust and not
        // name matching.
        for (const char* name : {"server", "stranger"})
        {
            const std::string command =
                "openssl req -x509 -newkey rsa:2048 -nodes -days 1 -subj /CN=127.0.0.1 "
                "-addext subjectAltName=IP:127.0.0.1 -keyout '" +
                dir_ + "/" + name + ".key' -out '" + dir_ + "/" + name + ".pem' > /dev/null 2>&1";
            if (std::system(command.c_str()) != 0)
                GTEST_SKIP() << "openssl cannot make a certificate here";
        }
        // The temporary stream closes at the end of the statement, so the script is on disk before
        // python3 starts.
        std::ofstream(dir_ + "/server.py") << kServer;
        std::string python = "python3", script = dir_ + "/server.py", cert = dir_ + "/server.pem",
                    key = dir_ + "/server.key", port = dir_ + "/port", queries = dir_ + "/queries";
        // The order must match sys.argv[1] to [4] in the script. The strings are named locals
        // because argv needs writable pointers that outlive the call.
        char* argv[] = {python.data(), script.data(),  cert.data(), key.data(),
                        port.data(),   queries.data(), nullptr};
        if (posix_spawnp(&server_, "python3", nullptr, nullptr, argv, environ) != 0)
            GTEST_SKIP() << "python3 is not installed";
        // Waits at most 100 x 50 ms = 5 s for the server to publish its port.
        for (int i = 0; i < 100 && !std::filesystem::exists(port); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        std::ifstream(port) >> port_;
        // If the file never appeared, the read fails and port_ keeps its 0.
        ASSERT_GT(port_, 0) << "the HTTPS server did not start";
    }
    void TearDown() override
    {
        // A skipped SetUp still reaches TearDown with server_ at 0, and kill(0, ...) would signal
        // the test's own process group.
        if (server_ > 0)
        {
            kill(server_, SIGTERM);
            // Reaps the child, so it has ended before its folder is removed.
            waitpid(server_, nullptr, 0);
        }
        std::filesystem::remove_all(dir_);
    }
    // A port of 0 means this test's server; authority picks the certificate file the client
    // trusts.
    WebWrapper::Result ask(const std::string& path, WebWrapper::SoftwareVersion& version,
                           const char* authority = "server", int port = 0)
    {
        WebWrapper web("https://127.0.0.1:" + std::to_string(port ? port : port_) + path, "MRV", 2, 0);
        web.SetCertificateFile(dir_ + "/" + authority + ".pem");
        return web.DoLatestVersion(version);
    }

    std::string dir_;
    pid_t server_ = 0;
    int port_ = 0;
};
} // namespace

TEST_F(WebWrapperTest, ANewerReleaseFillsTheRecordAndTheQueryNamesTheProgram)
{
    WebWrapper::SoftwareVersion version;
    const WebWrapper::Result result = ask("/newer", version);
    EXPECT_EQ(result.code, 0);
    EXPECT_EQ(version.major, 2);
    EXPECT_EQ(version.minor, 1);
    EXPECT_EQ(version.sub, 3);
    EXPECT_EQ(version.updateIndex, 15);
    EXPECT_EQ(version.description, L"Faster");
    EXPECT_EQ(version.extraParam, L"beta");
    EXPECT_EQ(version.url, L"https://example.invalid/download.sh") << "the address is kept, never fetched";
    std::string queries;
    std::getline(std::ifstream(dir_ + "/queries"), queries);
    // The 2 and 0 that ask gives the constructor come back as majorVersion and minorVersion.
    EXPECT_EQ(queries, "action=latestversion&software=MRV&majorVersion=2&minorVersion=0");
}

TEST_F(WebWrapperTest, FailedAnswersLeaveTheRecordAsItWas)
{
    struct Case
    {
        const char* path;
        // The /error answer carries errorCode 3, reported as 103. It also holds major 2 and
        // updateIndex 99, which must not reach the record.
        int code;
    } cases[] = {{"/notxml", 1}, {"/other", 1}, {"/empty", 17}, {"/error", 103}};
    for (const Case& c : cases)
    {
        WebWrapper::SoftwareVersion version;
        EXPECT_EQ(ask(c.path, version).code, c.code) << c.path;
        EXPECT_EQ(version.major, 0) << c.path;
        EXPECT_EQ(version.updateIndex, 0) << c.path;
        EXPECT_TRUE(version.url.empty()) << c.path;
    }
}

TEST_F(WebWrapperTest, AnUntrustedCertificateOrAClosedPortIsUnreachable)
{
    WebWrapper::SoftwareVersion version;
    EXPECT_EQ(ask("/newer", version, "stranger").code, 2) << "a certificate nobody vouches for";
    EXPECT_EQ(version.updateIndex, 0);

    // A port nothing listens on.
    const int probe = socket(AF_INET, SOCK_STREAM, 0);
    // Zeroed, so bind sees port 0 and the kernel picks a free one. getsockname reads it back, and
    // closing the socket leaves nobody listening there.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
    socklen_t length = sizeof(address);
    getsockname(probe, reinterpret_cast<sockaddr*>(&address), &length);
    close(probe);
    const auto before = std::chrono::steady_clock::now();
    EXPECT_EQ(ask("/newer", version, "server", ntohs(address.sin_port)).code, 2);
    // A refused connection has to fail at once, not wait for a timeout.
    EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::seconds(5));

    // Built by hand because ask always uses https; the port is the live server's, so only the
    // scheme differs.
    WebWrapper plain("http://127.0.0.1:" + std::to_string(port_) + "/newer", "MRV", 2, 0);
    EXPECT_EQ(plain.DoLatestVersion(version).code, 2) << "plain HTTP is refused";
    EXPECT_EQ(version.updateIndex, 0);
}
