/*
 * Tests the conversions between the editors' view, identity space and picture pixels, and the
 * notifications the editors send. The first two tests drive a bare coordinate convertor: they set
 * the view and picture sizes, then check the fit, the zoom and the timed transitions. The other
 * two take the output and sampling editors from a manager fixture with one added display, attach
 * counting observers and compare the counts as they go. The observers are attached after the
 * display and screens are set up, so only the steps under test are counted.
 */
#include "MappingTestSupport.h"

#include "Model/TQCanvas.h"
#include "Model/TQCoordinateConvertor.h"
#include "Model/TQOutputEditor.h"
#include "Model/TQOutputGroup.h"
#include "Model/TQSamplingEditor.h"
#include "Model/VirtualScreen/TQVirtualScreenOutput.h"
#include "Model/VirtualScreen/TQVirtualScreenSampling.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace TQ;

namespace
{

// Where an identity-space x or y lands in the view, in pixels from the left or the top.
float EditorX(const TQCoordinateConvertor& c, float x)
{
    // The visible rectangle holds left, bottom, right and top in x, y, z and w. If it runs from
    // -1.025 to 1.025 across a view 820 pixels wide, x = -1 lands at 0.025 / 2.05 * 820 = 10
    // pixels.
    const GPU::Vector4DF& r = c.GetVisibleRect();
    return (x - r.x) / (r.z - r.x) * c.GetEditorDimensions().x;
}
float EditorY(const TQCoordinateConvertor& c, float y)
{
    // Identity y grows upwards and view y downwards, so the distance is measured from the top
    // edge, w.
    const GPU::Vector4DF& r = c.GetVisibleRect();
    return (r.w - y) / (r.w - r.y) * c.GetEditorDimensions().y;
}

// Counts the notifications of one observable from construction on. The Notifier argument has no
// effect on the counting; it names, at the declaration, what is being counted.
template <class Notifier> struct Counter : T_CallbackObserver<Counter<Notifier>>
{
    // The base class depends on the template parameter, so its members are found only through
    // this.
    explicit Counter(Observable& o) { this->RegisterCallback(o, &Counter::On); }
    void On(Observable&, ObservableData*) { ++count; }
    int count = 0;
};

} // namespace

TEST(EditorView, FitsThePictureWithATenPixelMarginOnTheLimitingSide)
{
    struct Case
    {
        GPU::Vector2DF view, picture;
        // Names the side that leaves exactly ten pixels free; the other one leaves at least as
        // much.
        bool widthLimits;
    };
    // The smaller of the two scales (view - 20) / picture decides. In the second case 1000 / 800 =
    // 1.25 and 600 / 600 = 1, so the height limits; in the third 400 / 1920 = 0.21 and 880 / 1080
    // = 0.81, so the width does.
    const Case cases[] = {
        {{820, 620}, {800, 600}, true},   // same proportions: both sides touch the margin
        {{1020, 620}, {800, 600}, false}, // wide view: the height limits
        {{420, 900}, {1920, 1080}, true}, // tall view: the width limits
        {{300, 300}, {100, 400}, false},
    };
    for (const Case& c : cases)
    {
        TQCoordinateConvertor conv;
        conv.SetEditorSpaceDimensions(c.view);
        conv.SetPixelSpaceDimensions(c.picture);
        const float left = EditorX(conv, -1), right = EditorX(conv, 1);
        const float top = EditorY(conv, 1), bottom = EditorY(conv, -1);
        // Centred on both axes.
        EXPECT_NEAR(left, c.view.x - right, 1e-3) << c.view.x;
        EXPECT_NEAR(top, c.view.y - bottom, 1e-3) << c.view.x;
        if (c.widthLimits)
            EXPECT_NEAR(left, 10.0f, 1e-3) << c.view.x;
        else
            EXPECT_NEAR(top, 10.0f, 1e-3) << c.view.x;
        EXPECT_GE(std::min(left, top), 10.0f - 1e-3f);
        // The picture keeps its proportions on screen.
        EXPECT_NEAR((right - left) / (bottom - top), c.picture.x / c.picture.y, 1e-3);

        // Takes two corners of the picture through the conversions: the top left is (-1, 1) in
        // identity space and (0, 0) in pixels, the bottom right is (1, -1) and the picture's full
        // size.
        GPU::Vector2DF id, px;
        conv.ConvertEditorToIdentitySpace(id, GPU::Vector2DF(left, top));
        EXPECT_NEAR(id.x, -1.0f, 1e-5);
        EXPECT_NEAR(id.y, 1.0f, 1e-5);
        conv.ConvertIdentityToPixelSpace(px, id);
        EXPECT_NEAR(px.x, 0.0f, 1e-3);
        EXPECT_NEAR(px.y, 0.0f, 1e-3);
        conv.ConvertPixelToIdentitySpace(id, GPU::Vector2DF(c.picture.x, c.picture.y));
        EXPECT_NEAR(id.x, 1.0f, 1e-5);
        EXPECT_NEAR(id.y, -1.0f, 1e-5);
        // The picture spans 2 identity units, so 800 pixels of width give 0.0025 units per pixel.
        EXPECT_FLOAT_EQ(conv.GetIdentityPerPicturePixel().x, 2.0f / c.picture.x);
    }

    TQCoordinateConvertor conv;
    // An empty view is taken as one pixel by one, which keeps the visible rectangle finite.
    conv.SetEditorSpaceDimensions(GPU::Vector2DF(0, 0));
    EXPECT_EQ(conv.GetEditorDimensions().x, 1.0f);
    EXPECT_EQ(conv.GetEditorDimensions().y, 1.0f);
    EXPECT_TRUE(std::isfinite(conv.GetVisibleRect().x));

    // Zoom scales the visible extent; pan and centre offset move it.
    conv.SetEditorSpaceDimensions(GPU::Vector2DF(820, 620));
    conv.SetPixelSpaceDimensions(GPU::Vector2DF(800, 600));
    const GPU::Vector4DF whole = conv.GetVisibleRect();
    TQEditorSpaceSettings s;
    s.zoom = 0.5f;
    s.panOffset = GPU::Vector2DF(0.25f, 0);
    s.centreOffset = GPU::Vector2DF(0, -0.5f);
    conv.SetEditorSpaceSettings(s, false);
    // The whole view is 820 / 400 = 2.05 units wide, so zoom 0.5 shows 1.025 units, from -0.2625
    // to 0.7625 around the pan offset of 0.25.
    const GPU::Vector4DF zoomed = conv.GetVisibleRect();
    EXPECT_FLOAT_EQ(zoomed.z - zoomed.x, 0.5f * (whole.z - whole.x));
    EXPECT_FLOAT_EQ((zoomed.x + zoomed.z) / 2, 0.25f);
    EXPECT_FLOAT_EQ((zoomed.y + zoomed.w) / 2, -0.5f);
}

TEST(EditorView, TransitionsEaseOutOverTheirDuration)
{
    struct Case
    {
        float seconds; // 0: the default speed
        int frames;    // 16 ms frames until the target is reached
    };
    // The counts are the duration over 16 ms, rounded up: 1 / 0.016 = 62.5 gives 63 and 0.5 /
    // 0.016 = 31.25 gives 32. The 16 frames of the default fit a quarter of a second, which is
    // 15.6 frames.
    const Case cases[] = {{0.0f, 16}, {-1.0f, 63}, {0.5f, 32}};
    for (const Case& c : cases)
    {
        TQCoordinateConvertor conv;
        conv.SetEditorSpaceDimensions(GPU::Vector2DF(820, 620));
        conv.SetPixelSpaceDimensions(GPU::Vector2DF(800, 600));
        if (c.seconds != 0.0f)
            conv.SetAnimationSpeed(c.seconds); // a value of 0 or less gives one second
        TQEditorSpaceSettings target;
        target.zoom = 2.0f;
        target.panOffset = GPU::Vector2DF(1.0f, -1.0f);
        conv.SetEditorSpaceSettings(target, true);
        const GPU::Vector2DF perPixel = conv.GetIdentityPerEditorPixel();
        int frames = 0;
        float previous = 1.0f;
        // Trigger still returns true for the frame that reaches the target and false on the call
        // after it, so that last frame is counted too.
        while (conv.Trigger(0.016))
        {
            ++frames;
            const float zoom = conv.GetSettings().zoom;
            // The zoom starts at 1 and has to grow in every frame, so a standstill or a step back
            // fails.
            EXPECT_GT(zoom, previous);
            previous = zoom;
            if (frames == 1 && c.seconds == 0.0f)
            {
                // With a quarter of a second, 0.016 / 0.25 = 0.064 of the time has passed, and 1 -
                // (1 - 0.064)^2 = 0.124: the move is fastest at the start.
                EXPECT_NEAR(conv.GetTransitionProgress(), 0.124f, 0.001f); // about 12 % in the first frame
            }
            // The per-pixel factors are the target's for the whole transition.
            EXPECT_EQ(conv.GetIdentityPerEditorPixel().x, perPixel.x);
        }
        EXPECT_EQ(frames, c.frames) << c.seconds;
        // The last frame oversteps the duration (16 frames are 256 ms), yet the settings must end
        // on the target itself.
        EXPECT_FLOAT_EQ(conv.GetSettings().zoom, 2.0f);
        EXPECT_FLOAT_EQ(conv.GetSettings().panOffset.y, -1.0f);
    }
}

TEST(EditorView, EditorsNotifyChangesOnlyAndPlaceSelectionHandles)
{
    MappingFixture f;
    f.displays.AddDisplay(0, "d1", L"Wide", 1600, 900);
    f.Detect();
    TQOutputEditor& editor = *f.manager->GetOutputEditor();
    Counter<TQEditor::EditorSpaceNotifier> space(editor.editorSpaceNotifier);
    Counter<TQEditor::RubberBandNotifier> bands(editor.rubberBandNotifier);

    TQEditorSpaceSettings s;
    editor.SetEditorSpaceSettings(s, false);
    EXPECT_EQ(space.count, 0);
    // Equal values set without animation were silent; the same values with animation requested are
    // notified.
    editor.SetEditorSpaceSettings(s, true);
    EXPECT_EQ(space.count, 1);

    SRubberBand band;
    // A default band equals the editor's initial one, so nothing is sent. Switching it on and then
    // off sends two notifications, and repeating the off state sends none.
    editor.SetRubberBand(band);
    EXPECT_EQ(bands.count, 0);
    band.active = true;
    editor.SetRubberBand(band);
    band.active = false;
    editor.SetRubberBand(band);
    editor.SetRubberBand(band);
    EXPECT_EQ(bands.count, 2);

    SRubberBand box;
    box.active = true;
    box.centre = GPU::Vector2DF(0.1f, 0.2f);
    box.halfSize = GPU::Vector2DF(0.5f, 0.25f);
    // The second argument decides about the notification: false moves the box silently, while
    // true, further down, raises the count by one.
    editor.SetSelectionAABB(box, false);
    EXPECT_EQ(bands.count, 2);
    // Handle 0 is on the left at 0.1 - 0.5 = -0.4, handle 4 at the top at 0.2 + 0.25 = 0.45,
    // handle 3 on the right at 0.6, and handle 5 shares the centre's x.
    EXPECT_FLOAT_EQ(editor.GetHandlePoint(0).x, -0.4f);
    EXPECT_FLOAT_EQ(editor.GetHandlePoint(4).y, 0.45f);
    EXPECT_FLOAT_EQ(editor.GetHandlePoint(3).x, 0.6f);
    EXPECT_FLOAT_EQ(editor.GetHandlePoint(5).x, 0.1f);

    // Turned a quarter on a 16:9 display, the box keeps its proportions as displayed.
    editor.SetCurrentOutputGroup(f.manager->GetOutputGroups().begin()->first);
    box.centre = GPU::Vector2DF(0, 0);
    box.angle = static_cast<float>(M_PI / 2);
    editor.SetSelectionAABB(box, true);
    EXPECT_EQ(bands.count, 3);
    const float W = 1600, H = 900;
    // Distance between two handles with identity units scaled by the display's size. The display
    // is 2 units wide, so the result is in half pixels, the same unit as the expected values
    // below.
    auto shown = [&](int a, int b)
    {
        const float dx = (editor.GetHandlePoint(b).x - editor.GetHandlePoint(a).x) * W;
        const float dy = (editor.GetHandlePoint(b).y - editor.GetHandlePoint(a).y) * H;
        return std::sqrt(dx * dx + dy * dy);
    };
    EXPECT_NEAR(shown(0, 2), 2 * 0.5f * W, 1e-2);
    EXPECT_NEAR(shown(0, 6), 2 * 0.25f * H, 1e-2);
    // Scaled, the corner (0.5, -0.25) is (800, -225), and a quarter turn takes it to (225, 800).
    // Turned in bare identity space it would come out at 0.25 * 1600 = 400 instead of 225.
    EXPECT_NEAR(editor.GetHandlePoint(2).x * W, 0.25f * H, 1e-2); // the bottom edge now stands upright

    // The full-screen pointer is shown only over the editor, with the option on and a group.
    struct Mouse : T_CallbackObserver<Mouse>
    {
        void On(Observable&, ObservableData* d)
        {
            last = static_cast<TQOutputEditor::OutputMousePos::Data*>(d)->groupId;
        }
        // Starts at a value other than 0, which stands for no group, so an observer that was never
        // called does not look like one told to hide the pointer.
        uint32_t last = 99;
    } mouse;
    mouse.RegisterCallback(editor.mouseNotifier, &Mouse::On);
    editor.ShowFullScreenMouse();
    EXPECT_EQ(mouse.last, f.manager->GetOutputGroups().begin()->first);
    // Switching the option off notifies by itself, with no further ShowFullScreenMouse call.
    f.manager->SetFullScreenMouse(false);
    EXPECT_EQ(mouse.last, 0u);

    // An absent group is notified and leaves no current group, every time.
    Counter<TQOutputEditor::OutputEditorNotifier> groups(editor.outputEditorNotifier);
    editor.SetCurrentOutputGroup(12345);
    editor.SetCurrentOutputGroup(12345);
    EXPECT_EQ(groups.count, 2);
    EXPECT_EQ(editor.GetCurrentOutputGroup(), nullptr);
}

TEST(EditorView, SamplingEditorKeepsThePreviousScreenForItsGracePeriod)
{
    MappingFixture f;
    f.displays.AddDisplay(0, "d1", L"Wall", 1920, 1080);
    f.Detect();
    TQOutputGroup* g = f.manager->GetOutputGroups().begin()->second;
    // Creates a virtual screen in the group and returns the id of its sampling side; the id from
    // CreateNewVirtualScreen belongs to the output side.
    auto sampling = [&](EVIRTSCREENTGEOMTYPE kind)
    {
        const auto id = static_cast<unsigned int>(f.manager->CreateNewVirtualScreen(g->GetId(), kind));
        return g->GetVirtualScreenOutput(id)->GetSamplingVirtualScreen()->GetId();
    };
    const unsigned int a = sampling(EVIRTSCREENTGEOMTYPE_GRID), b = sampling(EVIRTSCREENTGEOMTYPE_GRID);
    TQSamplingEditor& editor = *f.manager->GetSamplingEditor();
    Counter<TQSamplingEditor::SamplingEditorNotifier> changes(editor.samplingEditorNotifier);

    editor.SetCurrentVirtualScreenSampling(g->GetId(), a, false);
    // Selecting the screen that is already current sends nothing, so the count stays at 1.
    editor.SetCurrentVirtualScreenSampling(g->GetId(), a, false);
    EXPECT_EQ(changes.count, 1);
    EXPECT_EQ(editor.GetCurrentVirtualScreenSamplingId(), a);
    editor.SetCurrentVirtualScreenSampling(g->GetId(), b, false);
    EXPECT_EQ(changes.count, 2);
    // Moving from a to b makes a the previous screen and starts the countdown at its full length.
    EXPECT_EQ(editor.GetPrevVirtualScreenSamplingId(), a);
    EXPECT_EQ(editor.GetGraceCountdown(), TQSamplingEditor::kGraceTicks);
    // Both the current and the previous zone are published whole meanwhile.
    for (const auto& z : f.manager->GetCanvas()->GetZones())
        EXPECT_EQ(z.renderWidth, 1920);
    // One tick short of the grace period the previous screen must still be there. The next Trigger
    // drops it, and that sends the third notification.
    for (int i = 0; i < TQSamplingEditor::kGraceTicks - 1; ++i)
        f.manager->Trigger();
    EXPECT_EQ(editor.GetPrevVirtualScreenSamplingId(), a);
    f.manager->Trigger();
    EXPECT_EQ(editor.GetPrevVirtualScreenSamplingId(), kNoId);
    EXPECT_EQ(changes.count, 3);
}
