#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <wx/defs.h>
#include <wx/event.h>

#include "InputTestSupport.h"
#include "Services/KeyboardService.h"
#include "Services/KeyboardSniffer.h"

using inputtest::RecordingObserver;

namespace
{
class LabelSniffer : public KeyboardSniffer
{
public:
    void OnKeyboardEvent(const std::wstring& label) override { labels.push_back(label); }
    std::vector<std::wstring> labels;
};

class KeyboardServiceTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        kb = KeyboardService::Instance();
        kb->Start();
        kb->SetArrowKeyBlock(false);
    }
    void TearDown() override { KeyboardService::Reset(); }
    KeyboardService* kb = nullptr;
};
} // namespace

TEST_F(KeyboardServiceTest, LabelTable)
{
    struct
    {
        int code;
        const wchar_t* label;
    } cases[] = {
        {WXK_BACK, L"BSP"},
        {WXK_ESCAPE, L"ESC"},
        {WXK_SPACE, L"SP"},
        {'a', L"A"},
        {'!', L"!"},
        {'~', L"~"},
        {WXK_DELETE, L"DEL"},
        {WXK_START, L"STR"},
        {WXK_SHIFT, L"SFT"},
        {WXK_CONTROL, L"CTL"},
        {WXK_MENU, L"ALT"},
        {WXK_END, L"END"},
        {WXK_HOME, L"HOM"},
        {WXK_INSERT, L"INS"},
        {WXK_NUMPAD0, L"#0"},
        {WXK_NUMPAD9, L"#9"},
        {WXK_F1, L"F1"},
        {WXK_F12, L"F12"},
        {WXK_F24, L"F24"},
        {WXK_SCROLL, L"SCL"},
        {WXK_PAGEUP, L"PGU"},
        {WXK_PAGEDOWN, L"PGD"},
        {WXK_NUMPAD_SPACE, L"#SP"},
        {WXK_NUMPAD_TAB, L"#TAB"},
        {WXK_NUMPAD_F1, L"#F1"},
        {WXK_NUMPAD_F4, L"#F4"},
        {WXK_NUMPAD_HOME, L"#HM"},
        {WXK_NUMPAD_PAGEUP, L"#PU"},
        {WXK_NUMPAD_PAGEDOWN, L"#PD"},
        {WXK_NUMPAD_END, L"#EN"},
        {WXK_NUMPAD_BEGIN, L"#BG"},
        {WXK_NUMPAD_INSERT, L"#IN"},
        {WXK_NUMPAD_DELETE, L"#DE"},
        {WXK_NUMPAD_EQUAL, L"#="},
        {WXK_NUMPAD_MULTIPLY, L"#*"},
        {WXK_NUMPAD_ADD, L"#+"},
        {WXK_NUMPAD_SEPARATOR, L"#SE"},
        {WXK_NUMPAD_SUBTRACT, L"#-"},
        {WXK_NUMPAD_DECIMAL, L"#."},
        {WXK_NUMPAD_DIVIDE, L"#/"},
        {WXK_RETURN, L""},
        {WXK_TAB, L""},
        {WXK_LEFT, L""},
        {WXK_NUMPAD_ENTER, L""},
        {WXK_PAUSE, L""},
        {WXK_CAPITAL, L""},
        {WXK_NUMLOCK, L""},
        {WXK_NUMPAD_LEFT, L""},
    };
    for (auto& c : cases)
        EXPECT_EQ(kb->getString(c.code), c.label) << "key code " << c.code;
}

// A tap within one tick is not lost: the tick sees the key pressed, the next one released. A key
// held across ticks is released at once.
TEST_F(KeyboardServiceTest, AKeyTappedWithinOneTickIsSeenPressedThenReleased)
{
    Channel* a = kb->GetChannel(L"A");
    RecordingObserver obs;
    a->AddObserver(obs);
    kb->KeyDown('a', false);
    EXPECT_EQ(a->GetValue(), 1.0f);
    EXPECT_TRUE(obs.values.empty()) << "observers wait for the tick";
    kb->KeyUp('a');
    kb->Trigger(0.0);
    EXPECT_EQ(obs.values, (std::vector<float>{1.0f}));
    kb->Trigger(0.0);
    EXPECT_EQ(obs.values, (std::vector<float>{1.0f, 0.0f}));
    EXPECT_EQ(a->GetValue(), 0.0f);
    kb->Trigger(0.0);
    EXPECT_EQ(obs.values.size(), 2u) << "nothing more";

    kb->KeyDown('a', false);
    kb->Trigger(0.0);
    kb->KeyUp('a');
    EXPECT_EQ(a->GetValue(), 0.0f);
    kb->Trigger(0.0);
    EXPECT_EQ(obs.values, (std::vector<float>{1.0f, 0.0f, 1.0f, 0.0f}));
    a->RemoveObserver(obs);
}

TEST_F(KeyboardServiceTest, BackspaceAndDeleteDriveTheDeleteChannel)
{
    Channel* del = kb->GetChannel(L"DEL");
    for (int code : {WXK_BACK, WXK_DELETE})
    {
        kb->KeyDown(code, false);
        EXPECT_EQ(del->GetValue(), 1.0f) << code;
        kb->Trigger(0.0);
        kb->KeyUp(code);
        EXPECT_EQ(del->GetValue(), 0.0f) << code;
    }
}

TEST_F(KeyboardServiceTest, MetaModifierLetsOnlyBackspaceThrough)
{
    Channel* del = kb->GetChannel(L"DEL");
    Channel* a = kb->GetChannel(L"A");
    LabelSniffer s;
    kb->AddSniffer(&s);
    kb->KeyDown('a', true);
    kb->KeyDown(WXK_BACK, true);
    EXPECT_EQ(a->GetValue(), 0.0f);
    EXPECT_EQ(del->GetValue(), 1.0f);
    EXPECT_EQ(s.labels, (std::vector<std::wstring>{L"DEL"}));
    kb->RemoveSniffer(&s);
}

TEST_F(KeyboardServiceTest, ArrowBlockStopsArrowsOnly)
{
    kb->SetArrowKeyBlock(true);
    LabelSniffer s;
    kb->AddSniffer(&s);
    kb->KeyDown(WXK_LEFT, false);
    kb->KeyDown('b', false);
    EXPECT_EQ(s.labels, (std::vector<std::wstring>{L"B"}));
    EXPECT_EQ(kb->GetChannel(L"B")->GetValue(), 0.0f) << "the channel did not exist at the press";
    kb->KeyDown('b', false);
    EXPECT_EQ(kb->GetChannel(L"B")->GetValue(), 1.0f);
    kb->RemoveSniffer(&s);
}

TEST_F(KeyboardServiceTest, BeforeStartPressesReachListenersButNoChannel)
{
    kb->Stop();
    Channel* f = kb->GetChannel(L"F12");
    EXPECT_EQ(kb->GetChannel(L"F12"), f);
    EXPECT_TRUE(kb->IsRunning()) << "addresses resolve while stopped";
    LabelSniffer s;
    kb->AddSniffer(&s);
    kb->KeyDown(WXK_F12, false);
    EXPECT_EQ(f->GetValue(), 0.0f);
    EXPECT_EQ(s.labels, (std::vector<std::wstring>{L"F12"}));
    kb->Start();
    kb->KeyDown(WXK_F12, false);
    EXPECT_EQ(f->GetValue(), 1.0f);
    kb->RemoveSniffer(&s);
}

TEST_F(KeyboardServiceTest, RefusesA65thListenerWithOneLogLine)
{
    inputtest::ScopedTrace trace;
    std::vector<LabelSniffer> sniffers(65);
    for (int i = 0; i < 64; ++i)
        EXPECT_TRUE(kb->AddSniffer(&sniffers[i]));
    EXPECT_FALSE(kb->AddSniffer(&sniffers[64]));
    EXPECT_EQ(trace.trace->Lines().size(), 1u);
    kb->KeyDown('z', false);
    EXPECT_EQ(sniffers[63].labels.size(), 1u);
    EXPECT_TRUE(sniffers[64].labels.empty());
    for (auto& s : sniffers)
        kb->RemoveSniffer(&s);
}

TEST_F(KeyboardServiceTest, PumpsReadTheToolkitEvent)
{
    Channel* q = kb->GetChannel(L"Q");
    wxKeyEvent down(wxEVT_KEY_DOWN);
    down.m_keyCode = 'Q';
    kb->PumpKeyDown(down);
    EXPECT_EQ(q->GetValue(), 1.0f);
    wxKeyEvent metaDown(wxEVT_KEY_DOWN);
    metaDown.m_keyCode = 'W';
    metaDown.SetMetaDown(true);
    kb->PumpKeyDown(metaDown);
    EXPECT_EQ(kb->GetChannel(L"W")->GetValue(), 0.0f);
    kb->Trigger(0.0); // the press is seen: the release takes effect at once
    wxKeyEvent up(wxEVT_KEY_UP);
    up.m_keyCode = 'Q';
    kb->PumpKeyUp(up);
    EXPECT_EQ(q->GetValue(), 0.0f);
}
