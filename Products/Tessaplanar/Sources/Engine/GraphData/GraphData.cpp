/*
 * Mirrors the output manager's document into reference-counted engine objects and holds the
 * textures, meshes and options they share. Init makes the shared resources and the source, then
 * runs the first SyncDataGraph; later changes arrive through DispatchMessage, which sets an
 * option, forwards the message to a group or editor, or synchronises again. ProcessFrame advances
 * the animated parts and carries out the output update that a synchronisation merely requests. The
 * maps hold raw pointers with one reference per entry, so adding or removing an entry has to go
 * with a matching AddRef or Release.
 */
#include "Model/TQOutput.h"
#include "Model/TQOutputGroup.h"
#include "Model/VirtualScreen/TQVirtualScreenSampling.h"

#include "GraphData/GraphData.h"

#include "EngineAdapterMessageGlue.h"
#include "GraphData/GraphGeomCorrectionEditorData.h"
#include "GraphData/GraphOutputData.h"
#include "GraphData/GraphOutputEditorData.h"
#include "GraphData/GraphOutputGroupData.h"
#include "GraphData/GraphSamplingEditorData.h"
#include "GraphData/GraphSourceData.h"
#include "GraphData/GraphVirtualScreen/GraphVirtualScreenData.h"
#include "LibBase/System/Debug/TQLog.h"
#include "ThreadMessage/Messages/ThreadMessages.h"
#include "ThreadMessage/ThreadMessageQueue.h"
#include "VivAvev/Meshes/Meshes.h"
#include "VivAvev/Textures/TexturePool.h"
#include "VivAvev/VivAvevRenderer.h"
#include "GPU/Renderer/GPUObject.h"

#include <algorithm>
#include <cmath>

#include <QCoreApplication>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

namespace TQ
{

namespace
{
void logText(const wchar_t* text)
{
    // The text goes in as an argument, not as the format, so a percent sign in it is printed as it
    // stands.
    TQLog::UserLog(__FILE_NAME__, __LINE__, L"%ls", text);
}

// The GUI texture when the program has no picture of its own: every icon of the table painted in
// its cell (256 x 128 pixels, cells of 32 x 32): white boxes, blue when selected, round rotation
// handles and the ghost point.
QImage paintGuiPicture()
{
    QImage image(256, 128, QImage::Format_ARGB32);
    // A new QImage has undefined pixels; zero is fully transparent in ARGB32, so whatever is not
    // painted below lets the scene show through. Icons 6 and 7 are not painted and stay
    // transparent.
    image.fill(0u);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor white(255, 255, 255, 255), blue(40, 128, 215, 255), dark(20, 30, 40, 160);
    // Turns an icon's texture coordinates into pixels. The two corners may come in either order,
    // hence the minimum and the absolute difference: icon 1 has y 0.5 and 0.25, which gives top 32
    // and height 32.
    auto cell = [&](const GraphData::GuiIcon& icon)
    {
        const float l = std::min(icon.first.x, icon.second.x) * 256.0f;
        const float t = std::min(icon.first.y, icon.second.y) * 128.0f;
        const float w = std::fabs(icon.second.x - icon.first.x) * 256.0f;
        const float h = std::fabs(icon.second.y - icon.first.y) * 128.0f;
        return QRectF(l, t, w, h);
    };
    for (int i : {0, 1, 2, 3})
    {
        // The large boxes fill more of their cell than the small ones.
        const double in = i < 2 ? 5 : 9;
        // The inset applies to all four sides: 5 leaves a box of 22 pixels in a 32 pixel cell, 9
        // leaves one of 14. The margin also keeps the 2 pixel pen inside the cell.
        const QRectF r = cell(GraphData::kGuiIcons[i]).adjusted(in, in, -in, -in);
        p.setPen(QPen(white, 2));
        // The odd entries of the table are the selected variants of the even ones before them.
        p.setBrush(i % 2 ? blue : dark);
        p.drawRect(r);
    }
    for (int i : {4, 5})
    {
        // An inset of 8 leaves a circle 16 pixels across.
        const QRectF r = cell(GraphData::kGuiIcons[i]).adjusted(8, 8, -8, -8);
        p.setPen(QPen(white, 2));
        p.setBrush(i == 5 ? blue : dark);
        p.drawEllipse(r);
    }
    // Without an outline the ghost point keeps the size of its rectangle, 32 - 2 * 12 = 8 pixels.
    p.setPen(Qt::NoPen);
    p.setBrush(white);
    p.drawEllipse(cell(GraphData::kGuiIcons[8]).adjusted(12, 12, -12, -12));
    return image;
}

// Shown by the sampling editor when no picture is ready for it.
QImage paintCropModePicture()
{
    QImage image(220, 40, QImage::Format_ARGB32);
    image.fill(0u);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(181, 181, 181, 200), 1));
    p.setBrush(QColor(40, 128, 215, 90));
    // The half pixel offsets put the 1 pixel pen on pixel centres: the edges lie at 0.5 and 219.5,
    // so the border fills columns 0 and 219 and is not cut off by the picture.
    p.drawRoundedRect(QRectF(0.5, 0.5, 219, 39), 6, 6);
    // Without a GUI application the picture is just the empty box, since drawing text needs Qt's
    // font system.
    if (GraphData::CanPaintText())
    {
        p.setPen(QColor(234, 234, 234, 255));
        p.drawText(QRectF(0, 0, 220, 40), Qt::AlignCenter, QStringLiteral("No picture for this screen yet"));
    }
    return image;
}

// The resource when the program carries it, else the picture painted here.
TQ::GPU::Texture2D* loadOrPaint(VivAvev::TexturePool& pool, const QString& resource, QImage (*paint)(),
                                const wchar_t* failure)
{
    // QImage is null when the resource is missing or cannot be decoded; both cases lead to the
    // painted picture, so the paint function runs just when it is needed.
    QImage image(resource);
    if (image.isNull())
        image = paint();
    TQ::GPU::ZEL_GPU_DESC_TEXTURE d;
    TQ::GPU::Texture2D* texture = nullptr;
    // A negative result means failure. The caller gets null then and has to cope with a missing
    // texture; Init carries on without it.
    if (pool.CreateTexture2DFromQPixMap(d, image, &texture) < 0)
    {
        logText(failure);
        return nullptr;
    }
    return texture;
}
} // namespace

// Coordinates are fractions of the 256 x 128 picture, so 0.125 across and 0.25 down is one cell of
// 32 pixels, while icon 6 (0.25 to 0.5, 0 to 0.5) covers 64 x 64. The order within a pair matters:
// SetIconSprite gives the first coordinate to the sprite's (+, +) corner, so swapping the two
// turns the icon around.
const GraphData::GuiIcon GraphData::kGuiIcons[9] = {
    {{0.0f, 0.0f}, {0.125f, 0.25f}},  {{0.125f, 0.5f}, {0.25f, 0.25f}}, {{0.125f, 0.0f}, {0.25f, 0.25f}},
    {{0.125f, 0.5f}, {0.25f, 0.75f}}, {{0.0f, 0.75f}, {0.125f, 1.0f}},  {{0.0f, 0.25f}, {0.125f, 0.5f}},
    {{0.25f, 0.0f}, {0.5f, 0.5f}},    {{0.5f, 0.0f}, {0.75f, 0.5f}},    {{0.75f, 0.0f}, {0.875f, 0.25f}},
};

bool GraphData::CanPaintText()
{
    // The instance is null when the host has made no Qt application. Asking for the class by name
    // also accepts QApplication, which derives from QGuiApplication.
    const QCoreApplication* application = QCoreApplication::instance();
    return application && application->inherits("QGuiApplication");
}

TQ::GPU::Texture2D* GraphData::MakeLabelTexture(const QString& text, const QFont& font, const QColor& pen,
                                                const QColor& brush, const wchar_t* failure) const
{
    // This test has to come before the font metrics below, which already need the GUI application.
    if (!initParams.miniRenderer || !initParams.miniRenderer->texturePool || !CanPaintText())
        return nullptr;
    const QFontMetrics metrics(font);
    // An empty text has an advance of 0, and a QImage without width would be null; the lower bound
    // of 1 gives a valid transparent picture instead.
    const int w = std::max(1, metrics.horizontalAdvance(text)), h = std::max(1, metrics.height());
    QImage image(w, h, QImage::Format_ARGB32);
    image.fill(0u);
    {
        // The inner block ends the painter before the picture is handed to the texture pool, so
        // that all drawing is finished by then.
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(pen);
        p.setBrush(QBrush(brush, Qt::SolidPattern));
        QPainterPath path;
        // The point given to addText is the left end of the baseline, not the top of the text. A
        // path is used because drawPath both outlines with the pen and fills with the brush,
        // whereas drawText uses the pen alone.
        path.addText(QPointF(0, h - 1), font, text);
        p.drawPath(path);
    }
    TQ::GPU::ZEL_GPU_DESC_TEXTURE d;
    TQ::GPU::Texture2D* texture = nullptr;
    if (initParams.miniRenderer->texturePool->CreateTexture2DFromQPixMap(d, image, &texture) < 0)
    {
        logText(failure);
        return nullptr;
    }
    return texture;
}

// Just stores its arguments; GPU resources and mirror objects come with Init. The manager is kept
// as a plain pointer and read again at each synchronisation, so it has to outlive this object's
// use.
GraphData::GraphData(const GraphDataInitParams& params, TQOutputManager& manager,
                     TQSelectionController* selection,
                     const boost::intrusive_ptr<TQ::GPU::DisplaySettings>& settings,
                     const boost::intrusive_ptr<TQ::GPU::GPULayout>& layout)
    : GraphDataObject(params), manager_(&manager), selection_(selection), settings_(settings), layout_(layout)
{
}

// The identity quad and the source data are required, and their failure ends Init with -10.
// Textures and the sampler are optional: a failure leaves their pointer null. Everything shared is
// set up before SyncDataGraph, so it is in place when groups, outputs and editors are constructed
// with a reference to this object.
int GraphData::Init(TQSourcePool* pool)
{
    identityQuad = std::make_unique<VivAvev::MeshQuad>();
    // A missing renderer counts as a failure here, which is why the sampler code further down can
    // use the renderer without testing it again.
    if (!initParams.renderer || identityQuad->Create(initParams.renderer) < 0)
    {
        identityQuad.reset();
        logText(L"Error: Failed to create Identity Quad");
        return -10;
    }
    if (initParams.miniRenderer && initParams.miniRenderer->texturePool)
    {
        // The black texture stands in for a screen without picture; made here rather than read from
        // a resource so that it cannot go missing.
        QImage black(4, 4, QImage::Format_ARGB32);
        // Alpha is ff, so the black covers what lies behind it; a fill with 0 would be
        // transparent.
        black.fill(0xff000000u);
        TQ::GPU::ZEL_GPU_DESC_TEXTURE d;
        if (initParams.miniRenderer->texturePool->CreateTexture2DFromQPixMap(d, black, &blackTexture) < 0)
            logText(L"Failed to load black texture");
        else
            blackTexture->SetOpaque(true);
        // Within this block the name pool means the texture pool and hides the parameter, the
        // source pool, which is used again below for the source data.
        VivAvev::TexturePool& pool = *initParams.miniRenderer->texturePool;
        guiTexture = loadOrPaint(pool, QStringLiteral(":/data/guibuttons1.png"), paintGuiPicture,
                                 L"Failed to load gui texture");
        cropModeTexture = loadOrPaint(pool, QStringLiteral(":/data/cropmodenothing.png"),
                                      paintCropModePicture, L"Failed to load crop mode texture");
    }
    TQ::GPU::ZEL_GPU_DESC_SAMPLER sampler;
    sampler.Filter = 0x55;
    sampler.AddressU = sampler.AddressV = sampler.AddressW = 2;
    if (initParams.renderer->CreateSamplerState(sampler, &samplerState) < 0)
        samplerState = nullptr;
    // The pointer owns the reference that comes with new. If Init fails below, the object stays in
    // sourceData_ and Destroy releases it.
    sourceData_ = new GraphSourceData(*this, initParams);
    if (sourceData_->Init(pool) < 0)
    {
        logText(L"Error: Failed to init source graph data.");
        return -10;
    }
    SyncDataGraph();
    // Set by hand because SyncDataGraph clears the flag and raises it again only when a group or
    // output was added or removed; with an empty document it would be false here.
    graphDirty = true;
    return 0;
}

// Brings options, groups, outputs and editors in line with the model. Groups come before outputs,
// because each output is attached to its group's mirror object. All groups take their dimensions
// before the editors are synchronised and the rest of their content after. It can be run
// repeatedly: objects that still match the model are kept.
void GraphData::SyncDataGraph()
{
    // Cleared first, so that after this call the flag tells whether this synchronisation changed
    // the set of groups or outputs.
    graphDirty = false;
    TQOutputManager& m = *manager_;
    SetFullScreenForceToBlack(m.IsForceToBlack());
    // Same formula as in SetCheckerOverlay, and the two have to stay equal. The setting is squared
    // for finer steps at the low end, and the constant keeps the result above zero: 0 gives
    // 0.0005, 0.5 gives 0.00675 and 1 gives 0.0255.
    checkerValue = m.GetCheckerOverlayValue() * m.GetCheckerOverlayValue() * 0.025f + 0.0005f;
    showNames = m.AreVirtualScreenNamesShown();
    fullScreenMouse = m.IsFullScreenMouse();
    cropMode = m.IsSamplingEditingCropModeEnabled();
    if (samplingEditor_)
        samplingEditor_->SamplingEditorModeChange();
    resyncOutputGroups(m);
    resyncOutputs(m);
    for (auto& [id, g] : groups_)
        g->SyncGroupDimensionsWithModel();
    syncEditors();
    for (auto& [id, g] : groups_)
        g->SyncWithModel();
    // A request only; ProcessFrame updates the outputs once, however many synchronisations ran
    // since the last frame.
    outputsNeedUpdate = true;
    // Has to follow the groups' SyncWithModel, because it looks up the sampling screens in the
    // group objects.
    SyncVirtualScreenSamplingZOrder();
    if (samplingEditor_)
        samplingEditor_->SyncSelectionWithModel();
}

// Finds the display settings output that belongs to an editor's view by converting the model's
// view and comparing unique ids. Null when there is no editor, the editor has no view or there are
// no display settings; the editor data is then constructed with a null view.
boost::intrusive_ptr<TQ::GPU::DisplaySettingsOutput> GraphData::engineView(const TQEditor* editor) const
{
    if (!editor || !editor->GetView() || !settings_)
        return nullptr;
    return settings_->GetDisplaySettingsOutputWithSameUniqueId(
        EngineAdapterMessageGlue::ToEngineOutput(*editor->GetView()));
}

// Makes each editor's data the first time the model has that editor and keeps it until Destroy. An
// editor the model does not have yet is tried again at the next synchronisation.
void GraphData::syncEditors()
{
    TQOutputManager& m = *manager_;
    if (!samplingEditor_ && m.GetSamplingEditor())
        samplingEditor_ = new GraphSamplingEditorData(initParams, *this, *m.GetSamplingEditor(),
                                                      engineView(m.GetSamplingEditor()));
    if (!outputEditor_ && m.GetOutputEditor())
        outputEditor_ = new GraphOutputEditorData(initParams, *this, *m.GetOutputEditor(),
                                                  engineView(m.GetOutputEditor()));
    if (!geomCorrectionEditor_ && m.GetGeometricCorrectionEditor())
        geomCorrectionEditor_ =
            new GraphGeomCorrectionEditorData(initParams, *this, *m.GetGeometricCorrectionEditor(),
                                              engineView(m.GetGeometricCorrectionEditor()));
    if (outputEditor_)
        outputEditor_->SyncWithModel();
    if (samplingEditor_)
        samplingEditor_->SyncWithModel();
    if (geomCorrectionEditor_)
        geomCorrectionEditor_->SyncWithModel();
}

void GraphData::SetSamplingEditorCropMode(bool on)
{
    // Stored before the editor is told, so the new value is already in place when it reacts.
    cropMode = on;
    if (samplingEditor_)
        samplingEditor_->SamplingEditorModeChange();
}

void GraphData::dispatchEditorMessage(ThreadMessage* message)
{
    // Which editor a message names: the view's editor id for view updates, the editor field
    // (1 output editor, 0 sampling editor) for rubber bands, selection boxes and editor spaces.
    GraphEditorData* editor = nullptr;
    bool output = false;
    if (message->type == ETHM_GENERAL_OUTPUTUPDATE)
    {
        const uint32_t id = static_cast<ThreadMessage_General_OutputUpdate*>(message)->editorId;
        if (samplingEditor_ && samplingEditor_->GetEditorId() == id)
            editor = samplingEditor_;
        else if (outputEditor_ && outputEditor_->GetEditorId() == id)
        {
            editor = outputEditor_;
            output = true;
        }
    }
    else
    {
        const int32_t which = message->type == ETHM_GENERAL_EDITORSPACE
                                  ? static_cast<ThreadMessage_General_EditorSpace*>(message)->editor
                                  : static_cast<ThreadMessage_General_RubberBand*>(message)->editor;
        // Any value other than 1 goes to the sampling editor.
        output = which == 1;
        editor = output ? static_cast<GraphEditorData*>(outputEditor_) : samplingEditor_;
    }
    if (!editor)
        return;
    editor->DispatchMessage(message);
    // Asked after the dispatch, because handling the message is what may resize the editor's
    // space. A view update counts as a resize in any case; for an editor space the editor itself
    // reports it, and TakeResized is called for that type alone.
    const bool resize = message->type == ETHM_GENERAL_OUTPUTUPDATE ||
                        (message->type == ETHM_GENERAL_EDITORSPACE && editor->TakeResized());
    if (!resize)
        return;
    for (auto& [id, g] : groups_)
        if (output)
            g->OutputEditorResize();
        else
            g->SamplingEditorResize();
}

// Mark and sweep: all marks are cleared, groups still in the model are marked or created, and
// those left unmarked are removed. Objects are matched by id, so a surviving group keeps its
// engine object and its GPU state.
void GraphData::resyncOutputGroups(TQOutputManager& manager)
{
    for (auto& [id, g] : groups_)
        g->present = 0;
    for (const auto& [id, group] : manager.GetOutputGroups())
    {
        if (!group)
            continue;
        auto it = groups_.find(id);
        if (it != groups_.end())
        {
            it->second->present = 1;
            continue;
        }
        groups_[id] = new GraphOutputGroupData(initParams, *this, *group, selection_);
        graphDirty = true;
    }
    for (auto it = groups_.begin(); it != groups_.end();)
    {
        if (it->second->present)
        {
            ++it;
            continue;
        }
        GraphOutputGroupData* g = it->second;
        // The entry leaves the map before the group is destroyed, so a lookup made during Destroy
        // no longer finds it; erase also returns the iterator to continue from.
        it = groups_.erase(it);
        // The mouse holds a reference of its own, which would otherwise keep the removed group
        // alive.
        if (mouseGroup_ == g)
            TQ::GPU::ReleaseReference(mouseGroup_);
        g->Destroy();
        g->Release();
        graphDirty = true;
    }
}

// The same mark and sweep as for the groups, run over the outputs of every group. It relies on
// resyncOutputGroups having run just before.
void GraphData::resyncOutputs(TQOutputManager& manager)
{
    for (auto& [id, o] : outputs_)
        o->present = 0;
    for (const auto& [gid, group] : manager.GetOutputGroups())
    {
        auto g = groups_.find(gid);
        if (!group || g == groups_.end())
        {
            logText(
                L"GraphData: Error, big problem: Syncing of Output Groups, certain output group not found!");
            continue;
        }
        for (const auto& [oid, output] : group->GetOutputs())
        {
            if (!output)
                continue;
            auto o = outputs_.find(oid);
            // The parent is compared too, since an output's mirror object is tied to the group
            // object it was made for.
            if (o != outputs_.end() && o->second->GetParent() == g->second)
            {
                o->second->present = 1;
                o->second->ConstructIdentifierTexture();
            }
            else if (o == outputs_.end())
                addGraphOutputData(*output, *g->second);
        }
    }
    for (auto it = outputs_.begin(); it != outputs_.end();)
    {
        if (it->second->present && it->second->GetParent())
        {
            ++it;
            continue;
        }
        GraphOutputData* o = it->second;
        it = outputs_.erase(it);
        o->Destroy();
        o->Release();
        graphDirty = true;
    }
}

// Adds the mirror object of one output, provided its display is known to the settings, enabled, of
// an accepted type and found among the adapters. Otherwise nothing is added, and the next
// synchronisation tries again because the id is still absent from the map.
void GraphData::addGraphOutputData(TQOutput& output, GraphOutputGroupData& group)
{
    boost::intrusive_ptr<TQ::GPU::DisplaySettingsOutput> settingsOutput;
    const std::string wanted = output.GetUniqueIdentifier();
    if (settings_)
        for (const auto& s : settings_->outputs)
            if (s && s->uniqueIdentifier && s->uniqueIdentifier->SaveToString() == wanted && !wanted.empty())
            {
                settingsOutput = s;
                break;
            }
    if (!settingsOutput)
    {
        logText(L"GraphData: Did not found a corresponding DisplaySettings Output!");
        return;
    }
    // A disabled output is an ordinary state, so it is skipped without a log entry.
    if (!settingsOutput->enabled)
        return;
    const int usage = settingsOutput->outputType;
    if (usage != 1 && usage != 2 && usage != 4)
    {
        logText(L"GraphData: Invalid DisplaySettingsOutput usage type!");
        return;
    }
    unsigned int adapterIndex = 0, outputIndex = 0;
    TQ::GPU::GPUAdapterOutput* adapterOutput = TQ::GPU::DisplaySettings::GetCorrespondingGPUAdapterOutput(
        layout_, settingsOutput, &adapterIndex, &outputIndex);
    if (!adapterOutput)
    {
        if (usage == 4)
            logText(L"GraphData: Could not find according GPUAdapterOutput!");
        return;
    }
    auto* data = new GraphOutputData(initParams, output, group, settingsOutput, adapterOutput, adapterIndex,
                                     outputIndex);
    // Takes over the reference from new. The caller has checked that the id is not in the map, so
    // no earlier pointer is overwritten here.
    outputs_[output.GetId()] = data;
    graphDirty = true;
    data->ConstructIdentifierTexture();
}

void GraphData::SetFullScreenForceToBlack(const bool& on)
{
    // An unchanged value must not restart the fade, because each SyncDataGraph passes the current
    // option through here.
    if (on == forceToBlack_)
        return;
    forceToBlack_ = on;
    // The fade starts at 1 for switching on as well as off; the direction follows from
    // forceToBlack_. A change in the middle of a fade begins again at 1.
    fadeValue_ = 1.0f;
    fadeRunning_ = true;
}

void GraphData::SetCheckerOverlay(const bool& on, float value)
{
    checkerOverlay = on;
    checkerValue = value * value * 0.025f + 0.0005f;
}

void GraphData::SetMultiSampled(const bool& on)
{
    // Rebuilding the editors' multisampled data is skipped when nothing changes.
    if (on == multiSampled)
        return;
    multiSampled = on;
    if (samplingEditor_)
        samplingEditor_->RegenMultiSampledData();
    if (outputEditor_)
        outputEditor_->RegenMultiSampledData();
    if (geomCorrectionEditor_)
        geomCorrectionEditor_->RegenMultiSampledData();
}

void GraphData::SetFullScreenEditing(const bool& on, bool allowResync)
{
    if (on == fullScreenEditing)
        return;
    fullScreenEditing = on;
    // Only switching on synchronises, and only if the caller allows it; switching off just changes
    // the flag.
    if (on && allowResync)
        SyncDataGraph();
}

// Options with consequences go through their setter, the others are plain assignments. The second
// value is used by the checker overlay alone, and unknown options are ignored.
void GraphData::dispatchOption(int32_t option, bool value, float value2)
{
    using O = ThreadMessage_General_Options;
    switch (option)
    {
    case O::Option_ForceToBlack:
        SetFullScreenForceToBlack(value);
        break;
    case O::Option_ScreenIdentifiers:
        screenIdentifiers = value;
        break;
    case O::Option_CheckerOverlay:
        SetCheckerOverlay(value, value2);
        break;
    case O::Option_WireFrame:
        wireFrame = value;
        break;
    case O::Option_MultiSampling:
        SetMultiSampled(value);
        break;
    case O::Option_ShowNames:
        showNames = value;
        break;
    case O::Option_FullScreenEditing:
        SetFullScreenEditing(value, true);
        break;
    case O::Option_FullScreenSelection:
        fullScreenSelection = value;
        break;
    case O::Option_FullScreenMouse:
        fullScreenMouse = value;
        break;
    case O::Option_CropMode:
        SetSamplingEditorCropMode(value);
        break;
    case O::Option_Animations:
        SetAnimationsEnabled(value);
        break;
    case O::Option_Resync:
        SyncDataGraph();
        break;
    default:
        break;
    }
}

// Follows the mouse over the outputs: remembers the group it is in and redraws the two lines of
// the cross for that group's size. An id of kNoId means it is over no group.
void GraphData::dispatchOutputMouseMessage(ThreadMessage* message)
{
    auto* m = static_cast<ThreadMessage_General_OutputMouse*>(message);
    mouseGroupId_ = m->groupId;
    // The old group is let go before the lookup, so an unknown id leaves no group rather than the
    // previous one.
    if (mouseGroup_ && (m->groupId == kNoId || mouseGroup_->GetId() != m->groupId))
        TQ::GPU::ReleaseReference(mouseGroup_);
    if (m->groupId == kNoId)
        return;
    auto it = groups_.find(m->groupId);
    if (it == groups_.end())
        return;
    if (!mouseGroup_)
    {
        mouseGroup_ = it->second;
        mouseGroup_->AddRef();
    }
    // The cross is made with the first position that needs it, with room for the two lines drawn
    // below. If that fails the pointer is reset, and the next mouse message tries again.
    if (!mouseCross_ && initParams.renderer)
    {
        mouseCross_ = std::make_unique<VivAvev::MeshLineSimple>();
        if (mouseCross_->Create(initParams.renderer, 2) < 0)
        {
            mouseCross_.reset();
            return;
        }
        mouseCross_->colour = ::GPU::Vector4DF(80.0f / 255.0f, 168.0f / 255.0f, 235.0f / 255.0f, 0.5f);
    }
    if (!mouseCross_)
        return;
    // One pixel of the group in clip units is 2/W; the cross runs across the whole canvas through
    // the centre of the pixel the position falls in.
    const ::GPU::Vector2DF size = mouseGroup_->GetSize();
    // A size of 0 is taken as 1 to keep the divisions below finite.
    const float w = size.x > 0 ? size.x : 1.0f, h = size.y > 0 ? size.y : 1.0f;
    const float px = 2.0f / w, py = 2.0f / h;
    mouseCross_->halfWidth = ::GPU::Vector3DF(px * 1.5f * 0.5f, py * 1.5f * 0.5f, 0.0f);
    // Clip range -1 to 1 becomes a pixel number. With a width of 1920, x = 0.25 gives 0.625 * 1920
    // = column 1200, and back again 1200 * 2 / 1920 - 1 + 1 / 1920, about 0.2505, the centre of
    // that pixel.
    const float column = std::floor((m->position.x * 0.5f + 0.5f) * w),
                row = std::floor((m->position.y * 0.5f + 0.5f) * h);
    const float x = column * px - 1.0f + px * 0.5f, y = row * py - 1.0f + py * 0.5f;
    mouseCross_->BeginLineDrawing();
    mouseCross_->AddLine(::GPU::Vector3DF(-1.0f, y, 0.0f), ::GPU::Vector3DF(1.0f, y, 0.0f));
    mouseCross_->AddLine(::GPU::Vector3DF(x, -1.0f, 0.0f), ::GPU::Vector3DF(x, 1.0f, 0.0f));
    mouseCross_->EndLineDrawing();
}

// Sorts by category first and then by type, because type numbers have a meaning only within their
// category. A null message and unknown kinds are ignored, as are messages for a group that has no
// mirror object.
void GraphData::DispatchMessage(ThreadMessage* message)
{
    if (!message)
        return;
    switch (message->category)
    {
    case ETHM_CATEGORY_CANVAS:
    {
        if (samplingEditor_)
            samplingEditor_->DispatchMessage(message);
        auto* m = static_cast<ThreadMessage_Canvas_General*>(message);
        for (auto& [id, g] : groups_)
            if (m->kind == 1)
                g->RenderZoneRegenerated();
            else if (m->kind == 0)
                g->SamplingEditorResize();
        break;
    }
    case ETHM_CATEGORY_VIRTUALSCREEN:
        if (message->type == 0)
        {
            auto* m = static_cast<ThreadMessage_VirtualScreen_General*>(message);
            if (m->groupId == kNoId)
            {
                // The loop runs over a copy of the map, so its iterators stay valid even if
                // handling the message changes groups_.
                const auto groups = groups_;
                for (auto& [id, g] : groups)
                    g->DispatchMessage(message);
            }
            else if (auto it = groups_.find(m->groupId); it != groups_.end())
                it->second->DispatchMessage(message);
        }
        else if (message->type == 1)
        {
            auto* m = static_cast<ThreadMessage_VirtualScreen_Grid*>(message);
            // A grid message names two screens; the first one with a group id decides which group
            // receives it.
            const uint32_t gid = m->first.groupId != kNoId ? m->first.groupId : m->second.groupId;
            if (auto it = groups_.find(gid); it != groups_.end())
                it->second->DispatchMessage(message);
        }
        break;
    case ETHM_CATEGORY_GENERAL:
        switch (message->type)
        {
        case ETHM_GENERAL_OUTPUTGROUPDISPLAYSETTINGSUPDATE:
            SyncDataGraph();
            break;
        case ETHM_GENERAL_GROUPPROPERTY:
        {
            auto* m = static_cast<ThreadMessage_General_Group_Property*>(message);
            if (auto it = groups_.find(m->groupId); it != groups_.end())
                it->second->DispatchMessage(message);
            break;
        }
        case ETHM_GENERAL_OUTPUTMOUSE:
            dispatchOutputMouseMessage(message);
            break;
        case ETHM_GENERAL_OUTPUTUPDATE:
        case ETHM_GENERAL_RUBBERBAND:
        case ETHM_GENERAL_SELECTIONBOX:
        case ETHM_GENERAL_EDITORSPACE:
            dispatchEditorMessage(message);
            break;
        case ETHM_GENERAL_OPTIONS:
        {
            auto* m = static_cast<ThreadMessage_General_Options*>(message);
            dispatchOption(m->option, m->value, m->value2);
            break;
        }
        case ETHM_GENERAL_OUTPUTGROUPUPDATE:
            // Only the value 0 calls for a synchronisation; other values are ignored here.
            if (static_cast<ThreadMessage_General_OutputGroupUpdate*>(message)->value == 0)
                SyncDataGraph();
            break;
        default:
            break;
        }
        break;
    default:
        break;
    }
}

// Called once per frame with the running time. The source advances first, then the groups and the
// editors, all with the same step.
void GraphData::ProcessFrame(const double& time)
{
    // The first frame has nothing before it: fades and transitions start from where they are.
    const double dt = lastFrameTime_ < 0.0 ? 0.0 : time - lastFrameTime_;
    if (sourceData_)
        sourceData_->ProcessFrame(time, dt);
    for (auto& [id, g] : groups_)
        g->ProcessFrame(time, dt);
    if (samplingEditor_)
        samplingEditor_->ProcessFrame(time, dt);
    if (outputEditor_)
        outputEditor_->ProcessFrame(time, dt);
    if (geomCorrectionEditor_)
        geomCorrectionEditor_->ProcessFrame(time, dt);
    if (fadeRunning_)
    {
        // With time in seconds the fade takes one second: a step of 0.25 brings it from 1 to 0.75.
        // It is clamped to 0 when it passes the end, so readers do not see a negative value.
        fadeValue_ -= static_cast<float>(dt);
        if (fadeValue_ < 0.0f)
        {
            fadeValue_ = 0.0f;
            fadeRunning_ = false;
        }
    }
    lastFrameTime_ = time;
    if (outputsNeedUpdate)
    {
        // Cleared before the loop, so a request raised during an update is kept for the next
        // frame.
        outputsNeedUpdate = false;
        for (auto& [id, o] : outputs_)
            o->Update();
    }
}

// Registers the editors and the source that exist at this moment, so it belongs after Init, whose
// synchronisation makes them.
void GraphData::RegisterToMessageQueue(ThreadMessageQueue& queue)
{
    queue.AddMessageDispatcher(ETHM_CATEGORY_GENERAL, *this);
    queue.AddMessageDispatcher(ETHM_CATEGORY_VIRTUALSCREEN, *this);
    queue.AddMessageDispatcher(ETHM_CATEGORY_CANVAS, *this);
    if (samplingEditor_)
        samplingEditor_->RegisterToMessageQueue(queue);
    if (outputEditor_)
        outputEditor_->RegisterToMessageQueue(queue);
    if (geomCorrectionEditor_)
        geomCorrectionEditor_->RegisterToMessageQueue(queue);
    if (sourceData_)
        sourceData_->RegisterToMessageQueue(queue);
}

void GraphData::UnregisterToMessageQueue(ThreadMessageQueue& queue)
{
    queue.RemoveMessageDispatcher(*this);
    for (GraphEditorData* e :
         {static_cast<GraphEditorData*>(samplingEditor_), static_cast<GraphEditorData*>(outputEditor_),
          static_cast<GraphEditorData*>(geomCorrectionEditor_)})
        if (e)
            queue.RemoveMessageDispatcher(*e);
    if (sourceData_)
        sourceData_->UnregisterToMessageQueue(queue);
}

// Rebuilds two views of the sampling screens: the stacking order of the model, and a map by id
// over all groups. Both hold references of their own, so the old ones are released before the
// lists are filled again.
void GraphData::SyncVirtualScreenSamplingZOrder()
{
    for (GraphVirtualScreenData* d : samplingZOrder_)
        if (d)
            d->Release();
    const std::vector<TQVirtualScreenSampling*>& model = manager_->GetSamplingZOrder();
    // The list has the length of the model's, and a screen that cannot be found leaves a null in
    // its place, so index i means the same screen in both. Readers have to expect nulls.
    samplingZOrder_.assign(model.size(), nullptr);
    GraphOutputGroupData* last = nullptr;
    for (size_t i = 0; i < model.size(); ++i)
    {
        TQVirtualScreenSampling* s = model[i];
        if (!s)
            continue;
        // Neighbours in the list often share a group, so the last group found is kept and the map
        // is searched only when the group id changes.
        if (!last || last->GetId() != s->GetGroupId())
        {
            auto it = groups_.find(s->GetGroupId());
            last = it == groups_.end() ? nullptr : it->second;
        }
        if (!last)
            continue;
        if (GraphVirtualScreenData* d = last->getVirtualScreenSampling(s->GetId()))
        {
            d->AddRef();
            samplingZOrder_[i] = d;
        }
    }
    for (auto& [id, d] : samplingById_)
        d->Release();
    samplingById_.clear();
    // Every sampling screen of every group, also those not in the manager's list, gets its picture.
    for (auto& [gid, g] : groups_)
        for (auto& [id, d] : g->GetSamplings())
            if (samplingById_.emplace(id, d).second)
                d->AddRef();
}

// Drops the references to one group's screens from both collections. The null places are dropped
// from the order as well, so its indices match the model's again only after the next
// SyncVirtualScreenSamplingZOrder.
void GraphData::RemoveVirtualScreenSamplingZOrderOfGroup(const unsigned int& groupId)
{
    std::vector<GraphVirtualScreenData*> kept;
    for (GraphVirtualScreenData* d : samplingZOrder_)
    {
        if (d && d->GetGroupId() != groupId)
            kept.push_back(d);
        else if (d)
            d->Release();
    }
    samplingZOrder_.swap(kept);
    for (auto it = samplingById_.begin(); it != samplingById_.end();)
        if (it->second->GetGroupId() == groupId)
        {
            it->second->Release();
            it = samplingById_.erase(it);
        }
        else
            ++it;
}

// Releases everything this object holds and leaves the pointers null and the containers empty.
// That matters because the destructor calls it again after an explicit call.
void GraphData::Destroy()
{
    TQ::GPU::ReleaseReference(mouseGroup_);
    auto drop = [](auto*& editor)
    {
        if (auto* e = editor)
        {
            // The member is cleared before the editor is destroyed, so the getters already return
            // null while it shuts down.
            editor = nullptr;
            e->Destroy();
            e->Release();
        }
    };
    drop(outputEditor_);
    drop(samplingEditor_);
    drop(geomCorrectionEditor_);
    for (GraphVirtualScreenData* d : samplingZOrder_)
        if (d)
            d->Release();
    samplingZOrder_.clear();
    for (auto& [id, d] : samplingById_)
        d->Release();
    samplingById_.clear();
    // The map is emptied before its objects are destroyed, for the same reason as with the
    // editors. Outputs go before groups because they refer to their parent group.
    auto outputs = std::move(outputs_);
    outputs_.clear();
    for (auto& [id, o] : outputs)
    {
        o->Destroy();
        o->Release();
    }
    auto groups = std::move(groups_);
    groups_.clear();
    for (auto& [id, g] : groups)
    {
        g->Destroy();
        g->Release();
    }
    TQ::GPU::ReleaseReference(sourceData_);
    if (mouseCross_)
        mouseCross_->Destroy();
    mouseCross_.reset();
    if (identityQuad)
        identityQuad->Destroy();
    identityQuad.reset();
    for (TQ::GPU::Texture2D** t : {&blackTexture, &guiTexture, &cropModeTexture})
        TQ::GPU::ReleaseReference(*t);
    TQ::GPU::ReleaseReference(samplerState);
    settings_.reset();
    layout_.reset();
}

} // namespace TQ
