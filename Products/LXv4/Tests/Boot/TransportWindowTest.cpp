// Morvane beside a music host on JACK: Morvane starts Tapbridge and links to it; jack_transport
// rolling at 100 BPM starts Morvane's transport and its tempo button follows, stopping stops it;
// a note from jack_midiseq into Tapbridge triggers the cell mapped to it; the Mode menu's "Play Host
// Transport" rolls the JACK transport. And the update check, turned on, against a local HTTPS
// server: a newer release opens the version dialog.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>

#include "JackServer.h"

using namespace windowtest;

namespace
{
class TransportWindowTest : public WithJackServer<MorvaneWindowTest>
{
protected:
    void TearDown() override
    {
        if (transport_)
        {
            std::fputs("quit\n", transport_);
            pclose(transport_);
        }
        if (sequencer_ > 0)
        {
            kill(sequencer_, SIGTERM);
            waitpid(sequencer_, nullptr, 0);
        }
        WithJackServer<MorvaneWindowTest>::TearDown();
    }
    void transport(const std::string& line)
    {
        if (!transport_)
            transport_ = popen(jack("jack_transport > /dev/null 2>&1").c_str(), "w");
        ASSERT_NE(transport_, nullptr);
        std::fputs((line + "\n").c_str(), transport_);
        std::fflush(transport_);
    }
    // How often the log says what, so that a second "plays" can be told from the first.
    int logCount(const std::string& what) const { return CountOccurrences(log(), what); }
    bool waitForCount(const std::string& what, int count, int seconds)
    {
        for (int i = 0; i < seconds * 4; ++i, std::this_thread::sleep_for(std::chrono::milliseconds(250)))
            if (logCount(what) >= count)
                return true;
        return false;
    }

    FILE* transport_ = nullptr;
    pid_t sequencer_ = 0;
};

class UpdateCheckWindowTest : public MorvaneWindowTest
{
protected:
    void TearDown() override
    {
        if (service_ > 0)
        {
            kill(service_, SIGTERM);
            waitpid(service_, nullptr, 0);
        }
        MorvaneWindowTest::TearDown();
    }
    pid_t service_ = 0;
};
} // namespace

TEST_F(TransportWindowTest, TheJackTransportDrivesMorvaneAndMorvaneRollsIt)
{
    // Cell 1 of the first matrix bank triggered by note 60 of MIDI channel 1 from the link, as learned.
    const std::string project = home_ + "/Transport.lx", utf8 = home_ + "/transport-utf8.lx";
    RunCommand(std::string("iconv -f UTF-16 -t UTF-8 '") + MRV_DEMO_PROJECT + "' > '" + utf8 + "'");
    std::string text = ReadWholeFile(utf8);
    const std::string empty = "<TRIGGERMAPPINGS TYPE=\"MIDI\" />";
    const std::size_t at = text.find(empty);
    ASSERT_NE(at, std::string::npos);
    text.replace(at, empty.size(),
                 "<TRIGGERMAPPINGS TYPE=\"MIDI\"><CELLTRIGGERMAPPING MAPPING=\"midi:ReWire:0:note:60\" "
                 "CELLID=\"0\" /></TRIGGERMAPPINGS>");
    std::ofstream(utf8, std::ios::binary) << text;
    RunCommand("iconv -f UTF-8 -t UTF-16 '" + utf8 + "' > '" + project + "'");
    // The pipe's socket in the test's own folder.
    env_.push_back("XDG_RUNTIME_DIR=" + home_);
    ASSERT_NO_FATAL_FAILURE(openProject(project));
    Rect menuBar;
    ASSERT_TRUE(parseRect(log(), "menu bar", menuBar)) << log();
    ASSERT_TRUE(waitForLog("ReWire: linked to the transport device", 20)) << log();
    ASSERT_NE(jackPorts().find("Tapbridge:midi_in"), std::string::npos) << "Morvane started Tapbridge";

    transport("master");
    transport("tempo 100");
    transport("play");
    ASSERT_TRUE(waitForLog("Transport: the music host plays", 10)) << log();
    bool followed = false;
    for (int i = 0; i < 40 && !followed; ++i, std::this_thread::sleep_for(std::chrono::milliseconds(250)))
        followed =
            std::regex_search(log(), std::regex("the music host's tempo is (8[5-9]|9[0-9]|10[01]) BPM"));
    // 100 BPM within 1 % on an idle machine; a loaded machine's dummy server skips periods and so
    // plays (and the button shows) up to 15 % slower. How closely the clock follows the music that
    // really plays is TapbridgeJackTest's.
    EXPECT_TRUE(followed) << "the tempo button follows the host\n" << log();
    transport("stop");
    EXPECT_TRUE(waitForLog("Transport: the music host stopped", 10)) << log();

    // Notes played into Tapbridge's MIDI input: the learned cell starts.
    sequencer_ = spawn({"jack_midiseq", "seq", "24000", "0", "60", "12000"}, env_, home_ + "/midiseq.txt");
    ASSERT_GT(sequencer_, 0);
    bool connected = false;
    for (int i = 0; i < 40 && !connected; ++i, std::this_thread::sleep_for(std::chrono::milliseconds(250)))
        connected = RunCommand(jack("jack_connect seq:out Tapbridge:midi_in > /dev/null 2>&1")) == 0;
    ASSERT_TRUE(connected) << jackPorts();
    EXPECT_TRUE(waitForLog("Cell 1 of bank 1 triggered", 15)) << log();

    // Mode menu, last entry but one: "Play Host Transport" rolls the JACK transport again.
    kill(sequencer_, SIGTERM);
    waitpid(sequencer_, nullptr, 0);
    sequencer_ = 0;
    const int plays = logCount("Transport: the music host plays");
    bool requested = false;
    for (int attempt = 0; attempt < 3 && !requested; ++attempt)
    {
        // The Mode menu's title, then its "Play Host Transport".
        x("xdotool mousemove " + std::to_string(menuBar.x + 106) + " " + std::to_string(menuBar.cy()) +
          " click 1");
        std::this_thread::sleep_for(std::chrono::milliseconds(700));
        // Rows of 25 pixels below the title; the separators add little: the eighth row.
        x("xdotool mousemove " + std::to_string(menuBar.x + 166) + " " +
          std::to_string(menuBar.cy() + 8 * 25) + " click 1");
        requested = waitForLog("Transport: play requested from the music host", 10);
    }
    ASSERT_TRUE(requested) << log();
    EXPECT_TRUE(waitForCount("Transport: the music host plays", plays + 1, 10)) << log();
}

TEST_F(UpdateCheckWindowTest, TheUpdateCheckTurnedOnShowsTheVersionDialogForANewerRelease)
{
    // A local HTTPS service with a certificate made now; Morvane trusts it through CURL_CA_BUNDLE.
    ASSERT_EQ(RunCommand("openssl req -x509 -newkey rsa:2048 -nodes -days 1 -subj /CN=127.0.0.1 -addext "
                         "subjectAltName=IP:127.0.0.1 -keyout '" +
                         home_ + "/key.pem' -out '" + home_ + "/cert.pem' > /dev/null 2>&1"),
              0);
    std::ofstream(home_ + "/server.py")
        << "import http.server, ssl, os, sys\n"
           "class H(http.server.BaseHTTPRequestHandler):\n"
           "    def do_POST(self):\n"
           "        self.rfile.read(int(self.headers.get('Content-Length', 0)))\n"
           "        b = b'<LatestVersion major=\"2\" minor=\"4\" sub=\"1\" updateIndex=\"15\" "
           "description=\"Faster outputs\" url=\"https://example.invalid/morvane.run\"/>'\n"
           "        self.send_response(200)\n"
           "        self.send_header('Content-Length', str(len(b)))\n"
           "        self.end_headers()\n"
           "        self.wfile.write(b)\n"
           "    def log_message(self, *a):\n"
           "        pass\n"
           "s = http.server.HTTPServer(('127.0.0.1', 0), H)\n"
           "c = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)\n"
           "c.load_cert_chain(sys.argv[1], sys.argv[2])\n"
           "s.socket = c.wrap_socket(s.socket, server_side=True)\n"
           "open(sys.argv[3] + '.tmp', 'w').write(str(s.server_address[1]))\n"
           "os.rename(sys.argv[3] + '.tmp', sys.argv[3])\n"
           "s.serve_forever()\n";
    service_ =
        spawn({"python3", home_ + "/server.py", home_ + "/cert.pem", home_ + "/key.pem", home_ + "/port"},
              env_, home_ + "/server.txt");
    ASSERT_GT(service_, 0);
    for (int i = 0; i < 100 && !std::filesystem::exists(home_ + "/port"); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    const std::string port = ReadWholeFile(home_ + "/port");
    ASSERT_FALSE(port.empty()) << ReadWholeFile(home_ + "/server.txt");

    const std::string folder = home_ + "/config/Morvane", utf8 = home_ + "/settings-utf8.xml";
    std::filesystem::create_directories(folder);
    std::ofstream(utf8, std::ios::binary) << "<Settings>\n\t<ENTRY KEY=\"FIRSTSTART\" DATA=\"false\" />\n"
                                             "\t<ENTRY KEY=\"CHECKFORUPDATES\" DATA=\"true\" />\n"
                                             "\t<ENTRY KEY=\"UPDATECHECKURL\" DATA=\"https://127.0.0.1:"
                                          << port << "/latestversion\" />\n</Settings>\n";
    RunCommand("iconv -f UTF-8 -t UTF-16 '" + utf8 + "' > '" + folder + "/Morvane_settings.xml'");
    env_.push_back("CURL_CA_BUNDLE=" + home_ + "/cert.pem");
    program_ = spawn({MRV_PROGRAM, MRV_DEMO_PROJECT}, env_, home_ + "/program.txt");
    ASSERT_GT(program_, 0);
    ASSERT_TRUE(waitForLog("Update check: Morvane 2.4.1 is available", 30)) << log();
    bool shown = false;
    for (int i = 0; i < 40 && !shown; ++i, std::this_thread::sleep_for(std::chrono::milliseconds(250)))
        shown = !findWindows("--name 'New Version Available'").empty();
    EXPECT_TRUE(shown) << "the version dialog is on the screen";
    // Its OK lets start-up go on; the offered address was only shown.
    // Its OK button, the last row of the dialog.
    const std::vector<std::string> found = findWindows("--name 'New Version Available'");
    const std::string id = found.empty() ? std::string() : found.front();
    Rect dialog;
    ASSERT_TRUE(geometryOf(id, dialog)) << id;
    bool closed = false;
    for (int attempt = 0; attempt < 3 && !closed; ++attempt)
    {
        x("xdotool mousemove " + std::to_string(dialog.x + dialog.w / 2) + " " +
          std::to_string(dialog.y + dialog.h - 24) + " click 1");
        closed = waitForLog("]Layout: window at", 20);
    }
    EXPECT_TRUE(closed) << log();
    EXPECT_EQ(log().find("morvane.run"), std::string::npos) << "nothing fetched from the offered address";
}
