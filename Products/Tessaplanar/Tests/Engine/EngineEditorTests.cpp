// The editors' engine data without windows: what the messages do to the views' layout, the
// selection box's handle sprites, the sampling editor's screens and picture size.

#include "EngineTestSupport.h"

#include "Model/TQOutputEditor.h"
#include "Model/TQSamplingEditor.h"

#include "EngineAdapterMessageGlue.h"
#include "GraphData/GraphOutputEditorData.h"
#include "GraphData/GraphSamplingEditorData.h"
#include "ThreadMessage/Messages/ThreadMessages.h"

namespace TQ::EngineTesting
{
namespace
{

// Both editors' views get this size; a view that still reports it later in a test was not touched
// by the messages sent before.
constexpr int kViewW = 400, kViewH = 300;

// Keeps direct pointers into the running engine's graph data, which stay null until StartWithViews
// has run. Every test therefore calls it before using data, output or sampling, and whatever has
// to be in the model at engine start is set up before that call.
class EngineEditorTest : public EngineFixture
{
protected:
    // Both editors get a view of their own in the engine's settings (drawn nowhere: no window).
    void StartWithViews()
    {
        // The counter supplies the identifiers: the output editor's view becomes "1001" and the
        // sampling editor's "1002". The same view object is registered with its editor and
        // converted for the engine's settings, so both sides carry the same id and the engine can
        // match them.
        int window = 1001;
        for (TQEditor* editor : {static_cast<TQEditor*>(mapping.manager->GetOutputEditor()),
                                 static_cast<TQEditor*>(mapping.manager->GetSamplingEditor())})
        {
            auto view = std::make_shared<TQDisplaySettingsOutput>();
            view->uniqueIdentifier = std::to_string(window++);
            view->identifierKind = TQDisplaySettingsOutput::IdentifierKind_View;
            view->usage = TQDisplaySettingsOutput::Usage_View;
            view->enabled = true;
            view->width = kViewW;
            view->height = kViewH;
            editor->RegisterView(view);
            auto engineView = EngineAdapterMessageGlue::ToEngineOutput(*view);
            // The converted output gets a window object of the view kind with nothing attached, so
            // the engine has a window to hold although no real one exists.
            engineView->window = std::make_unique<TQ::GPU::X11ViewOutputWindow>();
            settings->outputs.push_back(engineView);
        }
        // Set before Start, together with the views and settings above, so that the engine finds
        // the complete model when it starts.
        mapping.manager->GetOutputEditor()->SetCurrentOutputGroup(group->GetId());
        ASSERT_EQ(0, Start());
        // Taken only once Start has succeeded. The engine owns these objects; the fixture merely
        // borrows them.
        data = engine->GetGraphData();
        output = data->GetOutputEditorData();
        sampling = data->GetSamplingEditorData();
        ASSERT_NE(nullptr, output);
        ASSERT_NE(nullptr, sampling);
        ASSERT_NE(nullptr, output->GetView()) << "the editor's view is the engine's output of the same id";
    }

    // An unrotated box centred on the origin, reaching from -0.5 to 0.5 on both axes, so the
    // expected corners can be written down as plain numbers. An activeHandle of -1 matches no
    // handle number and highlights none.
    static SRubberBand Box(int activeHandle)
    {
        SRubberBand b;
        b.active = true;
        b.centre = ::GPU::Vector2DF(0.0f, 0.0f);
        b.halfSize = ::GPU::Vector2DF(0.5f, 0.5f);
        b.angle = 0.0f;
        b.pivot = ::GPU::Vector2DF(0.0f, 0.0f);
        b.activeHandle = activeHandle;
        return b;
    }
    // Dispatches at once on the calling thread, past the engine's queue and without a frame. The
    // message can live on the caller's stack, and its effect can be checked on the next line.
    void Send(ThreadMessage& m) { data->DispatchMessage(&m); }

    GraphData* data = nullptr;
    GraphOutputEditorData* output = nullptr;
    GraphSamplingEditorData* sampling = nullptr;
};

// The sprite's middle and its first texture coordinate.
struct Sprite
{
    float x, y, u, v;
};
Sprite SpriteAt(VivAvev::MeshSprites& sprites, unsigned i)
{
    // Each sprite takes four consecutive vertices, so sprite 2 starts at vertex 8. Vertices 0 and
    // 2 are opposite corners, and their average is the sprite's middle.
    const ::GPU::VERTEX_3P4C2T* v = sprites.GetSpriteDataColored() + 4 * i;
    return {(v[0].x + v[2].x) / 2, (v[0].y + v[2].y) / 2, v[0].u, v[0].v};
}

TEST_F(EngineEditorTest, SelectionBoxHandlesSitOnTheBoxAndTheStickRisesFifteenPixels)
{
    StartWithViews();
    // The size of one view pixel in the box's own coordinates. It must be positive, because the
    // stick's height and the handle width below are multiples of it and would prove nothing at
    // zero.
    const ::GPU::Vector2DF P = output->GetEditorPixelSize();
    ASSERT_GT(P.x, 0.0f);
    // One value for each kind of handle: none, a corner (0), the middle of an edge (5) and the
    // stick's end (8).
    for (int active : {-1, 0, 5, 8})
    {
        SCOPED_TRACE(active);
        ThreadMessage_General_RubberBand m(ETHM_GENERAL_SELECTIONBOX);
        // Editor 1 is the output editor, 0 the sampling editor; the mirror routes by this number.
        m.editor = 1;
        m.rubberBand = Box(active);
        Send(m);
        VivAvev::MeshSprites* handles = output->GetSelectionHandles();
        ASSERT_NE(nullptr, handles);
        ASSERT_EQ(9u, handles->spriteCount);
        // Sprite: point, handle number, icon.
        const struct
        {
            // The table follows sprite order, which is not handle order: the four corners come
            // first, then the edge middles, then the stick. Sprite 4, for instance, carries handle
            // 3 on the right edge.
            float x, y;
            // The icon is the one shown while the handle is not active; the active variant is the
            // next entry of kGuiIcons.
            int number, icon;
        } expected[9] = {{-0.5f, -0.5f, 0, 0}, {0.5f, -0.5f, 2, 0}, {0.5f, 0.5f, 4, 0},
                         {-0.5f, 0.5f, 6, 0},  {0.5f, 0.0f, 3, 2},  {0.0f, 0.5f, 5, 2},
                         {-0.5f, 0.0f, 7, 2},  {0.0f, -0.5f, 1, 2}, {0.0f, 0.5f + 15 * P.y, 8, 4}};
        for (unsigned i = 0; i < 9; ++i)
        {
            const Sprite s = SpriteAt(*handles, i);
            EXPECT_NEAR(expected[i].x, s.x, 1e-5f) << i;
            EXPECT_NEAR(expected[i].y, s.y, 1e-5f) << i;
            // With active 5, sprite 5 has handle number 5 and takes icon 2 + 1 = 3, while sprite 4
            // with handle 3 keeps icon 2. With active 8 only the stick's end changes, from icon 4
            // to 5.
            const auto& icon =
                GraphData::kGuiIcons[expected[i].icon + (expected[i].number == active ? 1 : 0)];
            EXPECT_EQ(icon.first.x, s.u) << i;
            EXPECT_EQ(icon.first.y, s.v) << i;
        }
    }
    // The stick is the fifth line; the handles are 16 view pixels wide.
    const ::GPU::VERTEX_3P4C2T* v = output->GetSelectionHandles()->GetSpriteDataColored();
    // Vertices 0 and 2 are opposite corners, so their horizontal distance is the full width of the
    // sprite.
    EXPECT_NEAR(16.0f * P.x, std::fabs(v[2].x - v[0].x), 1e-5f);
    EXPECT_EQ(5, output->GetSelectionLines()->lineCount);
}

TEST_F(EngineEditorTest, RubberBandsTakeTheirStylesColourAndAnInactiveOneKeepsItsMeshes)
{
    StartWithViews();
    const float blue[3] = {91.0f / 255.0f, 119.0f / 255.0f, 147.0f / 255.0f};
    const float grey = 234.0f / 255.0f;
    // Style 0 is expected in blue and style 1 in grey. Grey has the same value in every channel,
    // which is why a single number serves for it.
    for (int style : {0, 1})
    {
        SCOPED_TRACE(style);
        ThreadMessage_General_RubberBand m(ETHM_GENERAL_RUBBERBAND);
        m.editor = 1;
        m.rubberBand = Box(-1);
        m.rubberBand.style = style;
        Send(m);
        VivAvev::MeshLineSimple* outline = output->GetRubberBandOutline();
        ASSERT_NE(nullptr, outline);
        EXPECT_NEAR(style == 0 ? blue[0] : grey, outline->colour.x, 1e-6f);
        EXPECT_NEAR(style == 0 ? blue[2] : grey, outline->colour.z, 1e-6f);
        EXPECT_EQ(1.0f, outline->colour.w) << "the outline is opaque";
        EXPECT_EQ(4, outline->lineCount);
        // The fill has its own translucent alpha of 0.2, and its corners lie at the half size of
        // 0.5 given by Box.
        const ::GPU::VERTEX_3P4C2T* fill = output->GetRubberBandFill()->GetSpriteDataColored();
        EXPECT_NEAR(0.2f, fill[0].a, 1e-6f);
        EXPECT_NEAR(0.5f, std::fabs(fill[0].x), 1e-6f);
        ASSERT_NE(nullptr, output->GetRubberBandGroupOutline());
        // The group's picture spans 2 units over kWidth pixels, so a pixel is 2 / kWidth. Half a
        // pixel is 1 / kWidth, and half of that line width gives 0.5 / kWidth.
        EXPECT_NEAR(0.5f / kWidth, output->GetRubberBandGroupOutline()->halfWidth.x, 1e-7f)
            << "drawn over the group's picture, half a group pixel wide";
    }
    // Remembered so that the comparison after the inactive band shows the very same object, not
    // merely an equal one.
    VivAvev::MeshLineSimple* kept = output->GetRubberBandOutline();
    ThreadMessage_General_RubberBand off(ETHM_GENERAL_RUBBERBAND);
    off.editor = 1;
    off.rubberBand.active = false;
    Send(off);
    EXPECT_FALSE(output->GetRubberBand().active);
    EXPECT_EQ(kept, output->GetRubberBandOutline()) << "the meshes stay for the next band";
}

TEST_F(EngineEditorTest, AnEmptyViewCountsAsOnePixelAndZoomAndScaleSetTheResizedFlags)
{
    StartWithViews();
    ThreadMessage_General_OutputUpdate update;
    update.output.reset(new TQ::GPU::DisplaySettingsOutput());
    update.output->width = 0;
    update.output->height = 0;
    // The id selects which editor takes the new view size; the sampling editor's unchanged width
    // below confirms it.
    update.editorId = output->GetEditorId();
    Send(update);
    EXPECT_EQ(1, output->GetView()->width);
    EXPECT_EQ(1, output->GetView()->height);
    EXPECT_EQ(kViewW, sampling->GetView()->width) << "routed to the output editor only";

    // Only the zoom counts for the output editor; the sampling editor counts its scale as well.
    // (Sent to the editors themselves: the mirror takes the flag when it routes the message.)
    ThreadMessage_General_EditorSpace scale;
    // The zoom keeps its default here, so the scale is the only thing that can raise a flag.
    scale.settings.scale = ::GPU::Vector2DF(2.0f, 1.0f);
    output->DispatchMessage(&scale);
    sampling->DispatchMessage(&scale);
    // Both flags are read, and thereby cleared, before the zoom is sent. Otherwise a flag left
    // over from the scale could pass for the zoom's effect.
    EXPECT_FALSE(output->TakeResized());
    EXPECT_TRUE(sampling->TakeResized());
    EXPECT_FALSE(sampling->TakeResized()) << "taking the flag clears it";
    ThreadMessage_General_EditorSpace zoom;
    zoom.editor = 1;
    zoom.settings.zoom = 0.5f;
    output->DispatchMessage(&zoom);
    EXPECT_TRUE(output->TakeResized());

    // Without animations the projection follows at once: the visible part of identity space
    // halves with the zoom.
    data->SetAnimationsEnabled(false);
    // Measured at zoom 0.5. The element m[0] is the horizontal scale, so going to 0.25 halves the
    // visible width and doubles this value.
    const float before = output->GetProjection().m[0];
    zoom.settings.zoom = 0.25f;
    Send(zoom);
    EXPECT_NEAR(2.0f * before, output->GetProjection().m[0], 1e-4f);
}

TEST_F(EngineEditorTest, SamplingEditorFollowsItsScreenAndLaysOutTheGroupOrTheCanvas)
{
    // Screen and selection are made before the engine starts, so the sampling editor has to pick
    // them up from the model and not from a message.
    mapping.manager->CreateNewVirtualScreen(group->GetId(), EVIRTSCREENTGEOMTYPE_ROTRECTANGLE);
    const uint32_t samplingId = group->GetVirtualScreenSamplings().begin()->first;
    mapping.manager->GetSamplingEditor()->SetCurrentVirtualScreenSampling(group->GetId(), samplingId, false);
    StartWithViews();
    ASSERT_NE(nullptr, sampling->GetCurrentScreen());
    EXPECT_EQ(samplingId, sampling->GetCurrentScreen()->GetId());
    EXPECT_GT(sampling->GetEditorPixelSize().x, 0.0f) << "laid out at the first synchronisation";

    // Crop mode lays out the group's picture, otherwise the canvas.
    ThreadMessage_Canvas_General canvas;
    // Deliberately different from the group's size, so the pixel dimensions tell which of the two
    // was laid out.
    canvas.groupResolution = ::GPU::Vector2DI(1920, 1080);
    Send(canvas);
    EXPECT_EQ(kWidth, int(sampling->GetConvertor().GetPixelDimensions().x));
    // The switch takes effect immediately; no message or frame is needed before the next check.
    data->SetSamplingEditorCropMode(false);
    EXPECT_EQ(1920, int(sampling->GetConvertor().GetPixelDimensions().x));
    EXPECT_EQ(1080, int(sampling->GetConvertor().GetPixelDimensions().y));
    data->SetSamplingEditorCropMode(true);
    EXPECT_EQ(kHeight, int(sampling->GetConvertor().GetPixelDimensions().y));

    // Selecting the same screen again keeps it as the previous one; no group clears both.
    ThreadMessage_SamplingEditor_General select;
    select.groupId = group->GetId();
    select.samplingId = samplingId;
    sampling->DispatchMessage(&select);
    EXPECT_EQ(sampling->GetCurrentScreen(), sampling->GetPreviousScreen());
    // The sampling id stays in the message, but without a group it selects nothing.
    select.groupId = kNoId;
    sampling->DispatchMessage(&select);
    EXPECT_EQ(nullptr, sampling->GetCurrentScreen());
    EXPECT_EQ(nullptr, sampling->GetPreviousScreen());
    EXPECT_EQ(nullptr, sampling->GetGroupData());
    ThreadMessage_SamplingEditor_ShowAllVS all;
    all.showAll = true;
    sampling->DispatchMessage(&all);
    EXPECT_TRUE(sampling->IsShowingAll());
}

} // namespace
} // namespace TQ::EngineTesting
