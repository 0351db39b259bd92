/*
 * Opens the plug-in's editor inside a plain X window on a virtual display and judges it by the
 * colours of single pixels. One Xvfb server serves the whole suite, while each test gets its own
 * display connection and parent window. A test drives the plug-in through VstTestHost and with
 * synthetic mouse clicks; results come back as pixels, as entries in VstTestHost::automated and
 * through getParameter. Painting may lag behind a change, so the test polls with waitForPixel
 * before it reads a pixel directly.
 */
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <arpa/inet.h>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

#include "Testing/XvfbServer.h"
#include "../VstTestHost.h"
#include "PrivateNetwork.h"

namespace
{
// Runs during static initialisation, so the process has changed network before any test opens a
// socket. SetUp takes an empty text as success.
const std::string networkError = streamtest::EnterPrivateNetwork();

// Values as pixelAt returns them, red in the top byte of 24 bits; they match only on a screen of
// depth 24, which SetUpTestSuite asks for.
constexpr unsigned kPanel = 0x4f6f8e, kLampOff = 0x303030, kLampOn = 0x30e040, kMidiOn = 0xf0d020,
                   kAbout = 0x182838;

class EditorTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        server_ = new XvfbServer({"640x480x24"});
        setenv("DISPLAY", server_->Name().c_str(), 1);
    }
    static void TearDownTestSuite()
    {
        delete server_;
        server_ = nullptr;
    }
    void SetUp() override
    {
        ASSERT_EQ(networkError, "");
        // A null name makes Xlib read DISPLAY, which SetUpTestSuite has pointed at the virtual
        // server.
        display_ = XOpenDisplay(nullptr);
        ASSERT_NE(display_, nullptr);
        // Larger than the 340 x 150 editor and with background 0, so that drawing outside the
        // editor's rectangle would show up.
        window_ = XCreateSimpleWindow(display_, DefaultRootWindow(display_), 0, 0, 400, 200, 0, 0, 0);
        XMapWindow(display_, window_);
        XSync(display_, False);
    }
    void TearDown() override
    {
        // TearDown also runs after a failed assertion in SetUp, when the display may still be
        // null.
        if (display_)
            XCloseDisplay(display_);
    }
    unsigned pixelAt(int x, int y)
    {
        XImage* image = XGetImage(display_, window_, x, y, 1, 1, AllPlanes, ZPixmap);
        // Has bits above the 24-bit mask used below, so a failed read can't equal a real colour.
        if (!image)
            return 0xffffffff;
        unsigned p = static_cast<unsigned>(XGetPixel(image, 0, 0)) & 0xffffff;
        XDestroyImage(image);
        return p;
    }
    bool waitForPixel(int x, int y, unsigned colour, int milliseconds = 4000)
    {
        // One try per 10 ms: the default 4000 gives 400 tries, and the time spent reading pixels
        // comes on top.
        for (int i = 0; i < milliseconds / 10; ++i)
        {
            if (pixelAt(x, y) == colour)
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }
    void click(int x, int y)
    {
        Window root, parent, *children = nullptr;
        unsigned count = 0;
        XQueryTree(display_, window_, &root, &parent, &children, &count);
        ASSERT_EQ(count, 1u) << "the editor is a child of the host's window";
        XEvent e{};
        e.xbutton.type = ButtonPress;
        // The event goes to the editor's own window, so x and y count from the editor's corner and
        // not from the host window's.
        e.xbutton.window = children[0];
        e.xbutton.x = x;
        e.xbutton.y = y;
        e.xbutton.button = Button1;
        e.xbutton.same_screen = True;
        XSendEvent(display_, children[0], True, ButtonPressMask, &e);
        XFlush(display_);
        XFree(children);
    }
    void screenshot(const char* name)
    {
        std::string command = std::string("import -window root ") + MRV_BINARY_DIR + "/" + name;
        EXPECT_EQ(std::system(command.c_str()), 0);
    }

    static inline XvfbServer* server_ = nullptr;
    Display* display_ = nullptr;
    Window window_ = 0;
};
} // namespace

TEST_F(EditorTest, ShowsReceiversMidiAndVolumeInHostWindow)
{
    VstTestHost host(ZENTILVST_PATH);
    ASSERT_TRUE(host.ok()) << host.error;
    host.start();
    ERect* rect = nullptr;
    ASSERT_EQ(host.dispatch(effEditGetRect, 0, 0, &rect), 1);
    EXPECT_EQ(rect->right - rect->left, 340);
    EXPECT_EQ(rect->bottom - rect->top, 150);
    ASSERT_EQ(host.dispatch(effEditOpen, 0, 0, reinterpret_cast<void*>(window_)), 1);

    ASSERT_TRUE(waitForPixel(304, 93, kLampOff)) << "drawn, receiver lamp off";
    EXPECT_EQ(pixelAt(5, 140), kPanel);
    // The two pixels lie on either side of the volume's upper edge: y 100 is lit, y 90 is not.
    EXPECT_EQ(pixelAt(83, 100), 0xd0d8e0u) << "volume 0.8: 24 of 30 steps lit";
    EXPECT_EQ(pixelAt(83, 90), 0x202830u);
    EXPECT_EQ(pixelAt(390, 190), 0u) << "the editor stays inside its rectangle";

    // A receiver connects: the lamp lights at the next announcement cycle.
    int receiver = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(3002);
    inet_pton(AF_INET, "127.0.0.1", &to.sin_addr);
    ASSERT_EQ(connect(receiver, reinterpret_cast<sockaddr*>(&to), sizeof to), 0);
    EXPECT_TRUE(waitForPixel(304, 93, kLampOn));

    host.sendMidi({{0x90, 64, 90}});
    EXPECT_TRUE(waitForPixel(304, 117, kMidiOn, 1000)) << "MIDI lamp flickers";
    screenshot("zentilvst-editor.png");
    EXPECT_TRUE(waitForPixel(304, 117, kLampOff, 2000)) << "and goes dark after the traffic";

    // The list is static and keeps entries from earlier calls, so it is emptied before the click
    // whose report is checked.
    VstTestHost::automated.clear();
    click(83, 85);
    ASSERT_TRUE(waitForPixel(83, 87, 0xd0d8e0u));
    ASSERT_FALSE(VstTestHost::automated.empty());
    EXPECT_EQ(VstTestHost::automated.back(), (std::pair<int, float>{0, 1.0f}));
    EXPECT_FLOAT_EQ(host.effect->getParameter(host.effect, 0), 1.0f);
    // The slider runs upwards: the click at y 85 gave 1.0, this one near the bottom gives 0.0.
    click(83, 140);
    ASSERT_TRUE(waitForPixel(83, 100, 0x202830u));
    EXPECT_FLOAT_EQ(host.effect->getParameter(host.effect, 0), 0.0f);

    click(60, 15);
    EXPECT_TRUE(waitForPixel(5, 140, kAbout)) << "the about view";
    screenshot("zentilvst-about.png");
    click(60, 15);
    EXPECT_TRUE(waitForPixel(5, 140, kPanel));

    // Closed and opened again: the remembered number of receivers lights the lamp at once.
    host.dispatch(effEditClose);
    XSync(display_, False);
    // The receiver's socket is still open here, which is why the lamp is expected lit without a
    // new connection.
    ASSERT_EQ(host.dispatch(effEditOpen, 0, 0, reinterpret_cast<void*>(window_)), 1);
    EXPECT_TRUE(waitForPixel(304, 93, kLampOn, 1000));
    host.dispatch(effEditClose);
    close(receiver);
}
