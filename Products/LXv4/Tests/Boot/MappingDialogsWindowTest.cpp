// The mapping dialogs of one control in the running program, as a performer sets up a controller:
// a right click on a layer's transparency fader, "Midi Mapping...", Learn and a control change from
// a MIDI controller outside the program make the fader follow that controller; the same with a key
// of the computer keyboard and with an OSC sender's address. The mapping list's "Edit Mapping..."
// opens the dialog of the row's kind on the row's mapping, without Apply. What is typed into the
// dialogs reaches their fields. Screenshots "mapping-*.png" in the build folder.
#include "BrowserSession.h"

using namespace windowtest;

namespace
{
class MappingDialogsWindowTest : public BrowserWindowSession
{
protected:
    void SetUp() override
    {
        BrowserWindowSession::SetUp();
        if (IsSkipped())
            return;
        feed_ = home_ + "/midi-feed.txt";
        std::ofstream(feed_).flush();
        env_.push_back("MRV_MIDI_BACKEND=virtual");
        env_.push_back("MRV_MIDI_VIRTUAL_FEED=" + feed_);
        oscPort_ = freeUdpPort();
        ASSERT_GT(oscPort_, 0);
        preferences("OSCPORT=\"" + std::to_string(oscPort_) + "\" ALWAYSSTARTLASTPROJECT=\"1\"");
    }

    Rect fader(int layer)
    {
        Rect r;
        EXPECT_TRUE(parseRect(log(), "layer " + std::to_string(layer) + " transparency", r)) << log();
        return r;
    }
    // The control's menu entry by its place (1 "Key Mapping...", 2 "Midi Mapping...", 3 "OSC
    // Mapping..."), chosen with the keys: a tooltip may cover the menu.
    void chooseFromMenu(const Rect& r, int entry)
    {
        std::string downs;
        for (int i = 0; i < entry; ++i)
            downs += " key Down sleep 0.15";
        x("xdotool mousemove " + std::to_string(r.cx()) + " " + std::to_string(r.cy()) +
          " click 3 sleep 0.8" + downs + " key Return");
    }
    // The dialog's X window once it has logged its parts more often than `before` times.
    // The dialog's window once it is shown and keeps its id: under load the toolkit can replace the
    // window it first made for a dialog, and a click then goes to a window that is gone.
    std::string dialogShown(const std::string& what, const std::string& title, int before)
    {
        std::string seen;
        int steady = 0;
        for (int i = 0; i < 200; ++i, std::this_thread::sleep_for(std::chrono::milliseconds(100)))
        {
            if (CountOccurrences(log(), "]" + what + " (") <= before)
                continue;
            const std::vector<std::string> found = findWindows("--onlyvisible --name '^" + title + "$'");
            const std::string id = found.empty() ? std::string() : found.back();
            Rect g;
            steady = !id.empty() && id == seen && geometryOf(id, g) ? steady + 1 : 0;
            seen = id;
            if (steady == 2)
                return id;
        }
        return std::string();
    }
    std::string lastLine(const std::string& what) const
    {
        const std::string text = log();
        const std::size_t at = text.rfind("]" + what + " (");
        return at == std::string::npos ? std::string() : text.substr(at, text.find('\n', at) - at);
    }
    // Which end of the fader its knob shows at: the knob is grey, the bar beside it orange (its blue
    // is low).
    bool knobAt(int layer, bool right)
    {
        const Rect r = fader(layer);
        for (int i = 0; i < 40; ++i, std::this_thread::sleep_for(std::chrono::milliseconds(250)))
        {
            const std::string screen = shot("fader.png");
            int left[3] = {}, rightEnd[3] = {};
            if (!meanColour(screen, r.x, r.y, 14, r.h, left) ||
                !meanColour(screen, r.x + r.w - 14, r.y, 14, r.h, rightEnd))
                continue;
            if (right ? rightEnd[2] > left[2] + 0x20 : left[2] > rightEnd[2] + 0x20)
                return true;
        }
        return false;
    }
    void midi(const std::string& bytes) { std::ofstream(feed_, std::ios::app) << bytes << "\n"; }
    void osc(float value, const std::string& address = "/fader")
    {
        RunCommand("oscsend 127.0.0.1 " + std::to_string(oscPort_) + " " + address + " f " +
                   std::to_string(value));
    }
    bool mapped(const std::string& line, int seconds = 10) { return waitForLog(line, seconds); }
    // In the dialog (logged as `what`, titled `title`) that opens next, a click on a text field,
    // `text` typed in place of what it holds, a screenshot, and OK. Wrap in ASSERT_NO_FATAL_FAILURE.
    void typeAndConfirm(const std::string& what, const std::string& title, const std::string& part,
                        const std::string& text, const char* screenshot, int shownBefore)
    {
        const std::string dialog = dialogShown(what, title, shownBefore);
        ASSERT_FALSE(dialog.empty()) << log();
        ASSERT_TRUE(clickDialogPart(what, dialog, part)) << log();
        x("xdotool sleep 0.4 key ctrl+a sleep 0.2 type --delay 80 '" + text + "'");
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        keep(screenshot);
        ASSERT_TRUE(clickDialogPart(what, dialog, "OK")) << log();
    }

    std::string feed_;
    int oscPort_ = 0;
};
} // namespace

TEST_F(MappingDialogsWindowTest, AFaderLearnsAMidiControllerAndAKeyThroughItsDialogs)
{
    ASSERT_NO_FATAL_FAILURE(open());

    // "Midi Mapping..." of layer 1's fader; Learn, then controller 21 on the first MIDI channel.
    chooseFromMenu(fader(1), 2);
    std::string dialog = dialogShown("Midi mapping dialog", "Midi Mapping", 0);
    ASSERT_FALSE(dialog.empty()) << log();
    EXPECT_NE(lastLine("Midi mapping dialog").find(" apply at "), std::string::npos)
        << "opened from a control, the dialog has Apply";
    ASSERT_TRUE(clickDialogPart("Midi mapping dialog", dialog, "learn")) << log();
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    midi("b0 15 40");
    std::this_thread::sleep_for(std::chrono::milliseconds(1000));
    keep("mapping-midi-learned.png");
    ASSERT_TRUE(clickDialogPart("Midi mapping dialog", dialog, "OK")) << log();
    ASSERT_TRUE(mapped("Midi mapping of /layer/1/TRANSPARENCY: \"midi:all:0:cc:21\"")) << log();
    // The fader follows the controller.
    // A value the channel does not hold yet first: one tick takes the last of the values it drains.
    midi("b0 15 7f");
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    midi("b0 15 00");
    EXPECT_TRUE(knobAt(1, false)) << "controller 21 at 0";
    midi("b0 15 7f");
    EXPECT_TRUE(knobAt(1, true)) << "controller 21 at 127";
    keep("mapping-midi-follows.png");

    // "Key Mapping..." of layer 2's fader: Learn, then the key A.
    chooseFromMenu(fader(2), 1);
    dialog = dialogShown("Key mapping dialog", "Key Mapping", 0);
    ASSERT_FALSE(dialog.empty()) << log();
    ASSERT_TRUE(clickDialogPart("Key mapping dialog", dialog, "learn")) << log();
    x("xdotool sleep 0.5 key a sleep 0.8");
    keep("mapping-key-learned.png");
    ASSERT_TRUE(clickDialogPart("Key mapping dialog", dialog, "OK")) << log();
    ASSERT_TRUE(mapped("Key mapping of /layer/2/TRANSPARENCY: \"keyboard:0:A\"")) << log();
    x("xdotool keydown a sleep 0.5");
    EXPECT_TRUE(knobAt(2, true)) << "the key held";
    x("xdotool keyup a");
    EXPECT_TRUE(knobAt(2, false)) << "the key released";

    // The mapping list while keys are learned: its row's "Edit Mapping..." opens the key dialog on
    // the row's mapping, standing over the main window, without Apply.
    x("xdotool key ctrl+shift+k");
    ASSERT_TRUE(waitForShownPage("Mappings")) << log();
    ASSERT_TRUE(parseRect(log(), "browser page", page_)) << log();
    const int rowY = page_.y + 27 + 9;
    x("xdotool sleep 0.5 mousemove " + std::to_string(page_.x + 30) + " " + std::to_string(rowY) +
      " click 3 sleep 0.8 key Down sleep 0.15 key Return");
    dialog = dialogShown("Key mapping dialog", "Key Mapping", 1);
    ASSERT_FALSE(dialog.empty()) << log();
    const std::string line = lastLine("Key mapping dialog");
    EXPECT_EQ(line.find(" apply at "), std::string::npos) << line;
    keep("mapping-list-edit.png");
    // The key dialog shows the key the row stands for; Cancel changes nothing.
    ASSERT_TRUE(clickDialogPart("Key mapping dialog", dialog, "cancel")) << log();
    ASSERT_TRUE(waitForLog("Key mapping of /layer/2/TRANSPARENCY: \"keyboard:0:A\"", 10));
    EXPECT_EQ(CountOccurrences(log(), "Key mapping of /layer/2/TRANSPARENCY: \"keyboard:0:A\""), 2) << log();
}

TEST_F(MappingDialogsWindowTest, AFaderLearnsAnOscAddressFromARealSender)
{
    ASSERT_NO_FATAL_FAILURE(open());
    ASSERT_TRUE(waitForLog("OSC: listening on port " + std::to_string(oscPort_), 5)) << log();
    chooseFromMenu(fader(3), 3);
    std::string dialog = dialogShown("OSC mapping dialog", "OSC Mapping", 0);
    ASSERT_FALSE(dialog.empty()) << log();
    ASSERT_TRUE(clickDialogPart("OSC mapping dialog", dialog, "learn")) << log();
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    osc(0.5f);
    std::this_thread::sleep_for(std::chrono::milliseconds(1000));
    keep("mapping-osc-learned.png");
    ASSERT_TRUE(clickDialogPart("OSC mapping dialog", dialog, "OK")) << log();
    ASSERT_TRUE(mapped("OSC mapping of /layer/3/TRANSPARENCY: \"osc:0:/fader:\"")) << log();
    osc(1.0f);
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    osc(0.0f);
    EXPECT_TRUE(knobAt(3, false)) << "/fader at 0";
    osc(1.0f);
    EXPECT_TRUE(knobAt(3, true)) << "/fader at 1";

    // From the mapping list while OSC is learned, the OSC dialog on the row. (Learning keys on and
    // off first: the first shortcut after the dialog closed may reach no window.)
    x("xdotool key ctrl+shift+k");
    ASSERT_TRUE(waitForShownPage("Mappings")) << log();
    x("xdotool key ctrl+shift+k");
    ASSERT_TRUE(waitForShownPage("Files")) << log();
    x("xdotool key ctrl+shift+i");
    ASSERT_TRUE(waitForShownPage("Mappings")) << log();
    ASSERT_TRUE(parseRect(log(), "browser page", page_)) << log();
    x("xdotool sleep 0.5 mousemove " + std::to_string(page_.x + 30) + " " + std::to_string(page_.y + 27 + 9) +
      " click 3 sleep 0.8 key Down sleep 0.15 key Return");
    dialog = dialogShown("OSC mapping dialog", "OSC Mapping", 1);
    ASSERT_FALSE(dialog.empty()) << log();
    EXPECT_EQ(lastLine("OSC mapping dialog").find(" apply at "), std::string::npos);
    keep("mapping-osc-list-edit.png");
    ASSERT_TRUE(clickDialogPart("OSC mapping dialog", dialog, "OK")) << log();
    // OK without a change leaves the mapping as it was.
    EXPECT_TRUE(waitForLog("OSC mapping of /layer/3/TRANSPARENCY: \"osc:0:/fader:\"", 10));
    EXPECT_EQ(CountOccurrences(log(), "OSC mapping of /layer/3/TRANSPARENCY: \"osc:0:/fader:\""), 2) << log();
}

// A dialog opened from a control's menu or the mapping list's takes what is typed: the menu has let
// go of the keyboard by the time the dialog shows. The number typed into the MIDI dialog, the
// address typed into the OSC dialog and a number typed into the dialog of a listed row are what
// OK writes.
TEST_F(MappingDialogsWindowTest, WhatIsTypedIntoTheDialogsReachesTheirFields)
{
    ASSERT_NO_FATAL_FAILURE(open());
    ASSERT_TRUE(waitForLog("OSC: listening on port " + std::to_string(oscPort_), 5)) << log();

    chooseFromMenu(fader(1), 2);
    ASSERT_NO_FATAL_FAILURE(
        typeAndConfirm("Midi mapping dialog", "Midi Mapping", "number", "21", "mapping-typed-number.png", 0));
    EXPECT_TRUE(mapped("Midi mapping of /layer/1/TRANSPARENCY: \"midi:all:omni:cc:21\"")) << log();
    chooseFromMenu(fader(3), 3);
    ASSERT_NO_FATAL_FAILURE(typeAndConfirm("OSC mapping dialog", "OSC Mapping", "address", "/typed",
                                           "mapping-typed-address.png", 0));
    EXPECT_TRUE(mapped("OSC mapping of /layer/3/TRANSPARENCY: \"osc:0:/typed:\"")) << log();
    // The typed address is the one the fader follows.
    osc(1.0f, "/typed");
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    osc(0.0f, "/typed");
    EXPECT_TRUE(knobAt(3, false)) << "/typed at 0";

    // The list while MIDI is learned: "Edit Mapping..." of the fader's row, a new number, OK. (The
    // first shortcut after a dialog closed may reach no window: sent again then.)
    for (int attempt = 0; attempt < 3 && shownPage() != "Mappings"; ++attempt)
    {
        x("xdotool key ctrl+shift+m");
        waitForShownPage("Mappings", 10);
    }
    ASSERT_EQ(shownPage(), "Mappings") << log();
    ASSERT_TRUE(parseRect(log(), "browser page", page_)) << log();
    x("xdotool sleep 0.5 mousemove " + std::to_string(page_.x + 30) + " " + std::to_string(page_.y + 27 + 9) +
      " click 3 sleep 0.8 key Down sleep 0.15 key Return");
    ASSERT_NO_FATAL_FAILURE(typeAndConfirm("Midi mapping dialog", "Midi Mapping", "number", "22",
                                           "mapping-list-typed-number.png", 1));
    EXPECT_TRUE(mapped("Midi mapping of /layer/1/TRANSPARENCY: \"midi:all:omni:cc:22\"")) << log();
}
