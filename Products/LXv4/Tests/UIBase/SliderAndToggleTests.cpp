// Value widgets: the slider's track geometry and value cuts, its mouse and wheel rules, the toggle
// button's thresholds, modes and skins, and the toggle variants.
#include "KitGuiTest.h"

#include <cmath>
#include <limits>
#include <vector>

#include <wx/dcmemory.h>
#include <wx/tglbtn.h>

#include "Application/ApplicationHost.h"
#include "Framework/BitmapResourceService.h"
#include "Framework/Path.h"
#include "Model/Control/AssignableControlNode.h"
#include "Model/Control/ControlRoom.h"
#include "UIBase/Widgets/RUDToggleButton.h"
#include "UIBase/Widgets/ZelHSlider.h"

namespace
{
// Plain geometry and rule objects are checked first with fixed numbers, without a window; the
// fixture then builds real widgets on the test frame and feeds them made-up mouse, wheel and enter
// events. Handlers bound by the fixture collect what a widget announces in scrolls_ and toggles_,
// and the tests compare these lists with the value read back from the widget. A value set by the
// program must leave the lists empty, while a user gesture must fill them. The learn mode is set
// on the host and reaches a widget through a paint, so a test calls Paint between changing the
// mode and clicking.
TEST(SliderGeometryTest, TrackFollowsThePiecesAndTheWidgetSize)
{
    // The toolbar's pieces: a 10 px thumb, 3 px ends 6 px high, a 2 px mid marker.
    const ZelHSliderGeometry g = ZelHSliderGeometry::Compute(wxSize(133, 20), 10, 3, 3, 6, 2);
    // The bar is centred in height: (20 - 6) / 2 = 7. Half a thumb is kept free at either side, so
    // the left end starts at 10 / 2 = 5.
    EXPECT_EQ(g.y, 7);
    EXPECT_EQ(g.leftX, 5);
    // The usable track lies inside the two end pieces: 5 + 3 = 8 on the left, 133 - 5 - 3 = 125 on
    // the right, which leaves 117 px for the range 0 to 1.
    EXPECT_EQ(g.trackStart, 8);
    EXPECT_EQ(g.trackEnd, 125);
    EXPECT_EQ(g.markerX, 65);
    // ThumbX gives the thumb's left edge, with its centre on the value's point: 8 - 5 = 3 at zero
    // and 125 - 5 = 120 at one. One half gives 8 + 58.5 - 5 = 61.5, cut to 61.
    EXPECT_EQ(g.ThumbX(0.0f, 10), 3);
    EXPECT_EQ(g.ThumbX(1.0f, 10), 120);
    EXPECT_EQ(g.ThumbX(0.5f, 10), 61);
}

TEST(SliderGeometryTest, ClicksAreCutToHundredthsAndFineDragsToThousandths)
{
    // The fields are filled in by hand, so the expected values depend on the track's two ends
    // alone and not on Compute.
    ZelHSliderGeometry g;
    g.trackStart = 0;
    g.trackEnd = 1000;
    const struct
    {
        int x;
        // Values are cut, not rounded: 379 / 1000 = 0.379 gives 0.37, and 999 gives 0.99, so one
        // is reached at the track's very end. Points outside the track are clamped to 0 or 1.
        float value;
    } clicks[] = {{0, 0.0f}, {379, 0.37f}, {1, 0.0f}, {999, 0.99f}, {1000, 1.0f}, {-40, 0.0f}, {1400, 1.0f}};
    for (const auto& c : clicks)
        EXPECT_FLOAT_EQ(g.AbsoluteValue(c.x), c.value) << c.x;

    g.trackEnd = 100;
    const struct
    {
        float from;
        int dx;
        // A fine drag adds a quarter of the pointer's way. On 100 px, 4 px add 4 * 0.25 / 100 =
        // 0.01; from 0.3333 one pixel gives 0.3358, cut to 0.335. Results past either end are
        // clamped.
        float value;
    } drags[] = {
        {0.5f, 4, 0.51f}, {0.5f, -4, 0.49f}, {0.3333f, 1, 0.335f}, {0.999f, 40, 1.0f}, {0.001f, -9, 0.0f}};
    for (const auto& d : drags)
        EXPECT_FLOAT_EQ(g.FineValue(d.from, d.dx), d.value) << d.from << " " << d.dx;
}

// The toggle's rules without a window: the state a model value gives, the skin a state shows.
TEST(ToggleRulesTest, OnlyValuesAboveOneHalfAreOnAndTheSkinFollowsStateAndActivity)
{
    // NaN compares false with any number, so a plain "greater than one half" test counts it as
    // off, while positive infinity counts as on. Exactly 0.5 is still off.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const struct
    {
        float value;
        bool on;
    } states[] = {{0.0f, false}, {0.5f, false}, {0.50001f, true}, {1.0f, true},
                  {nan, false},  {-inf, false}, {inf, true},      {-0.7f, false}};
    for (const auto& s : states)
        EXPECT_EQ(RUDToggleButton::StateFor(s.value), s.on) << s.value;

    // The three looks are separate bitmaps, so comparing addresses is enough to tell which one For
    // picked; their content does not matter.
    RUDToggleButton::SkinSet set;
    set.on = std::make_shared<wxBitmap>();
    set.off = std::make_shared<wxBitmap>();
    set.disabled = std::make_shared<wxBitmap>();
    EXPECT_EQ(set.For(true, true), set.on.get());
    EXPECT_EQ(set.For(true, false), set.off.get());
    EXPECT_EQ(set.For(false, true), set.disabled.get()) << "inactive, whatever the state";
    EXPECT_EQ(set.For(false, false), set.disabled.get());
    // For answers with a null pointer here and does not fall back to the on look, so whoever draws
    // the result has to accept null.
    set.off = SharedPicture();
    EXPECT_EQ(set.For(true, false), nullptr) << "a missing off skin draws nothing";
}

TEST(SliderGeometryTest, TrackWithoutWidthNeverDivides)
{
    // Start and end coincide, so the width to divide by is zero. A click on either side must then
    // give 0, and a fine drag must give back the value it started from.
    ZelHSliderGeometry g;
    g.trackStart = g.trackEnd = 30;
    EXPECT_EQ(g.AbsoluteValue(31), 0.0f);
    EXPECT_EQ(g.AbsoluteValue(29), 0.0f);
    EXPECT_EQ(g.FineValue(0.4f, 12), 0.4f);
    // A 4 px widget is narrower than its 10 px thumb, let alone the end pieces. No exact value is
    // demanded, just a real number within 0 to 1; the NaN check comes first because it names that
    // failure plainly.
    const ZelHSliderGeometry tiny = ZelHSliderGeometry::Compute(wxSize(4, 20), 10, 3, 3, 6, 0);
    EXPECT_FALSE(std::isnan(tiny.AbsoluteValue(2)));
    EXPECT_GE(tiny.AbsoluteValue(2), 0.0f);
    EXPECT_LE(tiny.AbsoluteValue(2), 1.0f);
}

// Shared ground for the widget tests. The widgets are created as children of frame_, which
// destroys them as wxWidgets parents do, so the tests never delete them. The bound handlers write
// into this fixture's lists, and a test clears a list before the next group of gestures it wants
// to compare.
class ValueWidgetTest : public LearnModeTest
{
protected:
    static wxMouseEvent Mouse(wxEventType type, int x, bool shift = false, bool alt = false)
    {
        // The event is built by hand and goes straight to the widget, so the real pointer plays no
        // part. The height is fixed at 10 because the tests vary the horizontal position.
        wxMouseEvent e(type);
        e.m_x = x;
        e.m_y = 10;
        e.SetShiftDown(shift);
        e.SetAltDown(alt);
        return e;
    }
    // ProcessEvent runs the handlers before it returns, so a test can check the widget right after
    // Send. It needs a modifiable event, hence the rvalue parameter; events used more than once
    // are passed as copies.
    static void Send(wxWindow& w, wxEvent&& e) { w.GetEventHandler()->ProcessEvent(e); }
    // Draws the widget's overlay as its paint does, so that it reads the learn mode.
    template <class W> static void Paint(W& w)
    {
        wxBitmap target(w.GetSize().x, w.GetSize().y);
        wxMemoryDC dc(target);
        w.drawMappingOverlay(dc);
    }
    void MakeSliderSkins()
    {
        for (const char* state : {"on", "off"})
        {
            // The state is turned into a std::string because == on two char pointers would compare
            // addresses, not letters.
            const wxColour c = std::string(state) == "on" ? wxColour(217, 130, 43) : wxColour(60, 63, 72);
            MakeSkin(std::string("sliders/") + state + "-centre.png", 8, 6, c);
            // The 3 px ends and the 10 px thumb are the sizes used in the geometry test, so a
            // slider 133 px wide gets the same 117 px track.
            MakeSkin(std::string("sliders/") + state + "-cote-gauche.png", 3, 6, c);
            MakeSkin(std::string("sliders/") + state + "-cote-droit.png", 3, 6, c);
            MakeSkin(std::string("sliders/") + state + "-slider.png", 10, 10, wxColour(200, 200, 200));
        }
    }
    ZelHSlider* MakeSlider()
    {
        // The pictures are made before Init, because the slider's track is measured from them.
        MakeSliderSkins();
        auto* slider = new ZelHSlider();
        slider->Create(frame_, wxID_ANY, wxPoint(0, 0), wxSize(133, 20));
        slider->Init(false, 19, ZelHSlider::NormalColor);
        // The event carries the position as a whole percentage, so 0.37 is recorded as 37 and
        // finer steps are lost in the list.
        slider->Bind(wxEVT_SCROLL_THUMBTRACK,
                     [this](wxScrollEvent& e) { scrolls_.push_back(e.GetPosition()); });
        Pump();
        return slider;
    }
    // Takes the button from the caller so that variants can go through the same steps. It hands
    // back the base type, and a test that needs the variant has to cast. The name selects the skin
    // files under buttons/, which must exist by then.
    RUDToggleButton* MakeButton(RUDToggleButton* button, const char* name = "b")
    {
        // The starting size of 10 x 10 differs from the skins' sizes, so a test can see whether
        // Init resized the button.
        button->Create(frame_, wxID_ANY, wxPoint(0, 40), wxSize(10, 10));
        button->Init(Path(L"bitmap:buttons"), wxString(name).wc_str(), 15);
        button->Bind(wxEVT_TOGGLEBUTTON,
                     [this](wxCommandEvent& e)
                     {
                         toggles_.push_back(e.GetInt());
                         // Without Skip the event would end here and handlers bound earlier, or
                         // those of the parents, would not get it.
                         e.Skip();
                     });
        return button;
    }
    std::vector<int> toggles_;
};

TEST_F(ValueWidgetTest, SliderClicksDragsAndWheelAnnounceCutValues)
{
    ZelHSlider* slider = MakeSlider();
    EXPECT_EQ(slider->GetSize(), wxSize(133, 20));
    const ZelHSliderGeometry g = slider->CurrentGeometry();
    // The pixel offsets below rest on this width, so a different track stops the test here instead
    // of failing in many places.
    ASSERT_EQ(g.TrackWidth(), 117);
    Send(*slider, Mouse(wxEVT_LEFT_DOWN, g.trackStart));
    EXPECT_EQ(slider->GetValue(), 0.0f);
    EXPECT_TRUE(slider->IsDragging());
    Send(*slider, Mouse(wxEVT_MOTION, g.trackStart + 44)); // 44 / 117 = 0.376
    EXPECT_FLOAT_EQ(slider->GetValue(), 0.37f);
    Send(*slider, Mouse(wxEVT_MOTION, g.trackEnd + 30));
    EXPECT_FLOAT_EQ(slider->GetValue(), 1.0f);
    Send(*slider, Mouse(wxEVT_LEFT_UP, g.trackEnd + 30)); // released where the pointer is
    EXPECT_FALSE(slider->IsDragging());
    Send(*slider, Mouse(wxEVT_MOTION, g.trackStart)); // no longer dragging
    EXPECT_FLOAT_EQ(slider->GetValue(), 1.0f);
    // Three entries for four effective events: the release at the point of the last move changes
    // nothing and is not announced again.
    EXPECT_EQ(scrolls_, (std::vector<int>{0, 37, 100}));

    // Shift: the press does not jump, the drag moves a quarter of the pointer's way.
    slider->SetValue(0.5f, true);
    scrolls_.clear();
    Send(*slider, Mouse(wxEVT_LEFT_DOWN, g.trackStart + 5, true));
    EXPECT_FLOAT_EQ(slider->GetValue(), 0.5f);
    // Integer arithmetic makes 117 * 4 / 100 equal 4, so with the added 1 the pointer moves 5 px
    // from the press.
    Send(*slider, Mouse(wxEVT_MOTION, g.trackStart + 5 + 117 * 4 / 100 + 1, true));
    // 5 * 0.25 / 117 is about 0.0107, so the exact sum 0.5107 is cut to 0.510. The tolerance of
    // 0.001 covers that cut to thousandths.
    EXPECT_NEAR(slider->GetValue(), 0.5f + 5 * 0.25f / 117, 0.001f);
    Send(*slider, Mouse(wxEVT_LEFT_UP, g.trackStart + 5 + 117 * 4 / 100 + 1, true));
    // A busy window may see the release before the last move: the drag ends where the release is.
    Send(*slider, Mouse(wxEVT_LEFT_DOWN, g.trackStart, false));
    // No move is sent between press and release, so the 0.37 can come from nothing but the
    // release's own position.
    Send(*slider, Mouse(wxEVT_LEFT_UP, g.trackStart + 44));
    EXPECT_FLOAT_EQ(slider->GetValue(), 0.37f);

    // The wheel at the top stays there and still announces; Alt steps by a thousandth.
    slider->SetValue(1.0f, true);
    scrolls_.clear();
    wxMouseEvent up(wxEVT_MOUSEWHEEL);
    up.m_wheelRotation = 120;
    Send(*slider, wxMouseEvent(up));
    EXPECT_EQ(slider->GetValue(), 1.0f);
    wxMouseEvent down(wxEVT_MOUSEWHEEL);
    down.m_wheelRotation = -120;
    down.SetAltDown(true);
    Send(*slider, wxMouseEvent(down));
    EXPECT_FLOAT_EQ(slider->GetValue(), 0.999f);
    // The second entry is 99 because 0.999 is 99.9 percent and the position is cut to a whole
    // number.
    EXPECT_EQ(scrolls_, (std::vector<int>{100, 99}));
}

TEST_F(ValueWidgetTest, SliderModelValuesAreClampedAndNeverAnnounced)
{
    ZelHSlider* slider = MakeSlider();
    const struct
    {
        float in, out;
    } cases[] = {{0.25f, 0.25f},
                 {1.7f, 1.0f},
                 {-3.0f, 0.0f},
                 {std::numeric_limits<float>::quiet_NaN(), 0.0f},
                 {std::numeric_limits<float>::infinity(), 1.0f}};
    for (const auto& c : cases)
    {
        slider->SetValue(c.in, true);
        EXPECT_EQ(slider->GetValue(), c.out) << c.in;
    }
    EXPECT_TRUE(scrolls_.empty());
    EXPECT_EQ(slider->ToolTipText(0.25f), L"25.00%");
    // The range changes how a value is written, not how it is stored: 0.25 becomes -1 + 0.25 * 2 =
    // -0.5, and 0.75 becomes 0.5, while SetValue still takes 0 to 1.
    slider->SetRange(-1.0f, 1.0f);
    EXPECT_EQ(slider->ToolTipText(0.25f), L"-0.50");
    EXPECT_FALSE(slider->IsFormattedAsPercentage());
    slider->SetValue(0.75f, true);
    EXPECT_FLOAT_EQ(slider->GetFormattedValue(), 0.5f);
}

TEST_F(ValueWidgetTest, SliderAltClickResetsItsTargetAndInactiveOrLearningSlidersIgnorePresses)
{
    ZelHSlider* slider = MakeSlider();
    ControlNode& root = ControlRoom::Instance()->GetRoot();
    auto* parent = new ControlNode(L"kit", &root);
    auto* node = new AssignableControlNode(L"FADER", parent);
    // Default 0.3, current 0.9 and the slider's own 0.6 all differ, so the checks can tell a reset
    // of the node from a jump of the slider.
    node->SetDefaultValue(0.3f);
    node->SetValue(0.9f, true);
    slider->SetMappingTarget(MappingTarget::ForControlPath(L"/kit/FADER"));
    slider->SetValue(0.6f, true);
    Send(*slider, Mouse(wxEVT_LEFT_DOWN, 20, false, true));
    EXPECT_FLOAT_EQ(node->GetValue(), 0.3f);
    EXPECT_FLOAT_EQ(slider->GetValue(), 0.6f) << "Alt neither jumps nor drags";
    EXPECT_FALSE(slider->IsDragging());

    slider->SetActive(false);
    Send(*slider, Mouse(wxEVT_LEFT_DOWN, 100));
    wxMouseEvent wheel(wxEVT_MOUSEWHEEL);
    wheel.m_wheelRotation = 120;
    Send(*slider, wxMouseEvent(wheel));
    EXPECT_FLOAT_EQ(slider->GetValue(), 0.6f);
    slider->SetValue(0.2f, true);
    EXPECT_FLOAT_EQ(slider->GetValue(), 0.2f) << "the model still sets an inactive slider";
    slider->SetActive(true);

    host_->mode = 1;
    // The slider learns of the new mode when its overlay is drawn. Without this paint the click
    // below would still be an ordinary press.
    Paint(*slider);
    ASSERT_EQ(slider->GetLearnModeSeen(), 1);
    Send(*slider, Mouse(wxEVT_LEFT_DOWN, 100));
    EXPECT_FLOAT_EQ(slider->GetValue(), 0.2f) << "in learn mode a click only selects";
    EXPECT_FALSE(slider->IsDragging());
    Send(*slider, wxMouseEvent(wheel));
    EXPECT_FLOAT_EQ(slider->GetValue(), 0.21f) << "the wheel still works";
    // The list was not cleared in this test, so its single entry also shows that the Alt click,
    // the inactive presses and the model's values announced nothing.
    EXPECT_TRUE(scrolls_.size() == 1 && scrolls_[0] == 21);
}

TEST_F(ValueWidgetTest, ToggleThresholdsAndChangeMarks)
{
    MakeSkin("buttons/b-on.png", 20, 12, wxColour(217, 130, 43));
    MakeSkin("buttons/b-off.png", 20, 12, wxColour(42, 44, 51));
    RUDToggleButton* b = MakeButton(new RUDToggleButton());
    EXPECT_EQ(b->GetSize(), wxSize(20, 12));
    const struct
    {
        float value;
        bool on;
    } cases[] = {{0.5f, false}, {0.50001f, true}, {std::numeric_limits<float>::quiet_NaN(), false},
                 {1.0f, true},  {0.2f, false},    {7.0f, true}};
    for (const auto& c : cases)
    {
        b->SetValue(c.value, true);
        EXPECT_EQ(b->GetToggleValue(), c.on) << c.value;
        // The value read back is reduced to the state: 7 comes back as 1, and 0.2 as 0.
        EXPECT_EQ(b->GetValue(), c.on ? 1.0f : 0.0f);
    }
    EXPECT_TRUE(toggles_.empty()) << "the model never announces";
    b->Trigger(); // tells the observers and clears the mark
    // The loop ended with the button on, so this call really changes the state, and the clear mark
    // is due to the missing notify.
    b->SetValue(0.0f, false);
    EXPECT_FALSE(b->HasChanged()) << "without notify the mark stays clear";
    b->SetToggleValue(true);
    EXPECT_TRUE(b->HasChanged());
}

TEST_F(ValueWidgetTest, ToggleAndPushModesAnnounceEachPressAndRelease)
{
    MakeSkin("buttons/b-on.png", 20, 12, wxColour(217, 130, 43));
    RUDToggleButton* b = MakeButton(new RUDToggleButton());
    Send(*b, Mouse(wxEVT_LEFT_DOWN, 3));
    Send(*b, Mouse(wxEVT_LEFT_UP, 3));
    Send(*b, Mouse(wxEVT_LEFT_DCLICK, 3));
    Send(*b, Mouse(wxEVT_LEFT_UP, 3));
    // wxWidgets reports the second press of a double click as a double click event, so the button
    // must treat it as a press. The releases add nothing in this mode.
    EXPECT_EQ(toggles_, (std::vector<int>{1, 0})) << "a double click is two presses";

    b->SetButtonMode(true);
    toggles_.clear();
    Send(*b, Mouse(wxEVT_LEFT_DOWN, 3));
    EXPECT_TRUE(b->GetToggleValue());
    // Holding the mouse lets the button see the release even when the pointer has left it;
    // otherwise a push could stay on.
    EXPECT_TRUE(b->HasCapture());
    Send(*b, Mouse(wxEVT_LEFT_UP, 3));
    EXPECT_FALSE(b->GetToggleValue());
    EXPECT_FALSE(b->HasCapture());
    b->SetToggleValue(true); // set by the model
    Send(*b, Mouse(wxEVT_LEFT_DOWN, 3));
    Send(*b, Mouse(wxEVT_LEFT_UP, 3));
    Send(*b, Mouse(wxEVT_LEFT_UP, 3)); // a release without a press
    // The first 1 and 0 are the plain push. The press on the button already on flips it to 0, and
    // both releases announce 0 again, the second even without a press.
    EXPECT_EQ(toggles_, (std::vector<int>{1, 0, 0, 0, 0}));

    // Learn mode: a click only selects; inactive: nothing.
    b->SetButtonMode(false);
    toggles_.clear();
    host_->mode = 2;
    Paint(*b);
    Send(*b, Mouse(wxEVT_LEFT_DOWN, 3));
    EXPECT_FALSE(b->GetToggleValue());
    host_->mode = 0;
    // Painted again so that the button sees the learn mode end; otherwise the next click would be
    // ignored for that reason and say nothing about the inactive state.
    Paint(*b);
    b->SetActive(false);
    Send(*b, Mouse(wxEVT_LEFT_DOWN, 3));
    EXPECT_FALSE(b->GetToggleValue());
    EXPECT_TRUE(toggles_.empty());
}

TEST_F(ValueWidgetTest, ToggleSkinsFallBackAndTheLargestLookSetsTheSize)
{
    MakeSkin("buttons/plain.png", 16, 16, wxColour(1, 2, 3));
    RUDToggleButton* plain = MakeButton(new RUDToggleButton(), "plain");
    EXPECT_EQ(plain->GetSize(), wxSize(16, 16));
    const RUDToggleButton::SkinSet& s = plain->GetSkins();
    // One picture without a state suffix serves as all three looks, and the handles compare equal
    // although each keeps its own decoded mark, as the checks below show.
    EXPECT_TRUE(s.on && s.on == s.off && s.off == s.disabled);
    // The size was read from the file's header: a look is decoded when it is first drawn, and it
    // is the cache's picture of its file.
    EXPECT_FALSE(s.on.IsDecoded() || s.off.IsDecoded() || s.disabled.IsDecoded());
    const wxBitmap* drawn = plain->CurrentSkin();
    ASSERT_NE(drawn, nullptr);
    EXPECT_TRUE(s.off.IsDecoded());
    EXPECT_FALSE(s.on.IsDecoded()) << "the on look has not been drawn";
    EXPECT_EQ(drawn, BitmapResourceService::Instance()->GetBitmap(Path(L"bitmap:buttons/plain.png")).get());
    EXPECT_EQ(drawn->GetSize(), wxSize(16, 16));
    EXPECT_EQ(PixelOf(*drawn, 8, 8), wxColour(1, 2, 3));

    MakeSkin("buttons/big-on.png", 20, 10, wxColour(1, 2, 3));
    MakeSkin("buttons/big-disabled.png", 30, 14, wxColour(4, 5, 6));
    RUDToggleButton* big = MakeButton(new RUDToggleButton(), "big");
    // Width and height are those of the disabled look, the largest of those found, so the button
    // does not change size when its state changes.
    EXPECT_EQ(big->GetSize(), wxSize(30, 14));
    EXPECT_FALSE(big->GetSkins().off) << "no off look";
    EXPECT_EQ(big->CurrentSkin(), nullptr) << "off draws nothing";
    big->SetActive(false);
    EXPECT_EQ(big->CurrentSkin(), big->GetSkins().disabled.get());

    RUDToggleButton* none = MakeButton(new RUDToggleButton(), "missing");
    EXPECT_EQ(none->GetSize(), wxSize(10, 10)) << "no skin: the resource's size stays";
}

TEST_F(ValueWidgetTest, BlinkFlipsEveryHalfSecondAfterItsFirstTick)
{
    MakeSkin("buttons/rec-on.png", 20, 12, wxColour(200, 50, 45));
    MakeSkin("buttons/rec-off.png", 20, 12, wxColour(42, 44, 51));
    MakeSkin("buttons/rec-on-blink.png", 20, 12, wxColour(240, 90, 80));
    MakeSkin("buttons/rec-off-blink.png", 20, 12, wxColour(58, 44, 44));
    auto* b = static_cast<RUDBlinkToggleButton*>(MakeButton(new RUDBlinkToggleButton(), "rec"));
    EXPECT_EQ(b->GetSize(), wxSize(10, 10)) << "variants keep their size";
    const wxBitmap* normal = b->CurrentSkin();
    b->Trigger(9.0);
    EXPECT_FALSE(b->GetBlinkPhase()) << "not blinking";
    b->blinking = true;
    std::vector<bool> phases;
    // The first tick at 10.0 starts the count. 10.3 is too early, 10.5 flips on, 11.0 flips off,
    // and 11.6 is 0.6 s after the last flip, so it flips on again.
    for (double t : {10.0, 10.3, 10.5, 11.0, 11.6})
    {
        b->Trigger(t);
        phases.push_back(b->GetBlinkPhase());
    }
    EXPECT_EQ(phases, (std::vector<bool>{false, false, true, false, true}));
    EXPECT_NE(b->CurrentSkin(), normal) << "the blink look";
    b->SetActive(false);
    EXPECT_EQ(b->CurrentSkin(), b->GetSkins().disabled.get());
    b->SetValue(1.0f, false);
    // The cast selects the Trigger without a time, which tells the observers and clears the mark,
    // instead of the timed one that drives the blinking.
    static_cast<Channel*>(b)->Trigger();
    ASSERT_FALSE(b->HasChanged());
    b->SetValue(1.0f, true);
    EXPECT_TRUE(b->HasChanged()) << "a variant marks even an unchanged state";
}

TEST_F(ValueWidgetTest, SwitchShowsTheChosenSetAndTimeCodeButtonSetsItsTipOnEntry)
{
    MakeSkin("buttons/play.png", 20, 12, wxColour(10, 10, 10));
    MakeSkin("buttons/pause.png", 20, 12, wxColour(20, 20, 20));
    auto* sw = new RUDSwitchToggleButton();
    sw->Create(frame_, wxID_ANY, wxPoint(0, 60), wxSize(20, 12));
    EXPECT_TRUE(sw->Init(Path(L"bitmap:buttons"), L"play", L"pause", 171));
    EXPECT_EQ(sw->GetBitmapChoice(), 1);
    // The chosen set's look is kept as a pointer: choosing the same set again must give the same
    // bitmap, and choosing the other set a different one.
    const wxBitmap* second = sw->CurrentSkin();
    sw->SetBitmapChoice(1);
    EXPECT_EQ(sw->CurrentSkin(), second);
    sw->SetBitmapChoice(0);
    EXPECT_NE(sw->CurrentSkin(), second);
    EXPECT_FALSE(sw->GetToggleValue());

    auto* tc = new RMSTCToggleButton();
    tc->Create(frame_, wxID_ANY, wxPoint(40, 60), wxSize(20, 12));
    tc->SetToolTip("No audio in");
    // The button keeps the text to itself at first; it becomes the window's real tooltip when the
    // pointer enters.
    EXPECT_EQ(tc->GetToolTipText(), "");
    Send(*tc, wxMouseEvent(wxEVT_ENTER_WINDOW));
    EXPECT_EQ(tc->GetToolTipText(), "No audio in");
}
} // namespace
