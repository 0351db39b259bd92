#pragma once

#include "Model/TQOutputManager.h"

#include "GraphData/GraphDataObject.h"
#include "VivAvev/Meshes/Meshes.h"
#include "ThreadMessage/ThreadMessage.h"

#include <QColor>
#include <QFont>
#include <QString>

#include <map>
#include <memory>
#include <vector>

namespace TQ
{

class GraphGeomCorrectionEditorData;
class GraphOutputData;
class GraphOutputEditorData;
class GraphOutputGroupData;
class GraphSamplingEditorData;
class GraphSourceData;
class GraphVirtualScreenData;
class ThreadMessageQueue;
class TQEditor;
class TQOutput;
class TQSelectionController;
class TQSourcePool;

// The engine's mirror of the mapping document: one data object per output group, display output
// and the current source, the general display options and the shared render resources. Filled from
// the model by SyncDataGraph, afterwards changed only by the messages it receives (engine frame,
// main thread).
class GraphData : public GraphDataObject, public ThreadMessageDispatcher
{
public:
    GraphData(const GraphDataInitParams& params, TQOutputManager& manager, TQSelectionController* selection,
              const boost::intrusive_ptr<TQ::GPU::DisplaySettings>& settings,
              const boost::intrusive_ptr<TQ::GPU::GPULayout>& layout);
    ~GraphData() override { GraphData::Destroy(); }
    void Destroy() override;

    // 0, or -10 when the identity quad or the source data cannot be made.
    int Init(TQSourcePool* pool);
    void SyncDataGraph();
    void DispatchMessage(ThreadMessage* message) override;
    void ProcessFrame(const double& time);
    void RegisterToMessageQueue(ThreadMessageQueue& queue);
    void UnregisterToMessageQueue(ThreadMessageQueue& queue);
    void SyncVirtualScreenSamplingZOrder();
    void RemoveVirtualScreenSamplingZOrderOfGroup(const unsigned int& groupId);

    void SetFullScreenForceToBlack(const bool& on);
    void SetScreenIdentifiers(const bool& on) { screenIdentifiers = on; }
    void SetCheckerOverlay(const bool& on, float value);
    void SetWireFrame(const bool& on) { wireFrame = on; }
    // The editors' views follow it. The groups draw straight into their targets: the GPU layer's
    // render targets hold no samples, so a "multisampled" group target was a copy of the picture.
    void SetMultiSampled(const bool& on);
    void SetShowVirtualScreenNames(const bool& on) { showNames = on; }
    void SetFullScreenEditing(const bool& on, bool allowResync);
    void SetFullScreenSelection(const bool& on) { fullScreenSelection = on; }
    void SetFullScreenMouseEnabled(bool on) { fullScreenMouse = on; }
    void SetSamplingEditorCropMode(bool on);
    void SetAnimationsEnabled(const bool& on) { animations = on; }

    // The editors' engine data; null until the first synchronisation made them.
    GraphSamplingEditorData* GetSamplingEditorData() const { return samplingEditor_; }
    GraphOutputEditorData* GetOutputEditorData() const { return outputEditor_; }
    GraphGeomCorrectionEditorData* GetGeomCorrectionEditorData() const { return geomCorrectionEditor_; }
    // Whether texts can be painted: fonts need Qt's GUI application, which a host that loads the
    // engine may not have (Morvane, through the integration library).
    static bool CanPaintText();
    // A text label: `text` in `font`, outlined with `pen` and filled with `brush` on a transparent
    // picture as wide as the text and as high as the font (at least 1 x 1). Null when the texture
    // cannot be made (logged with `failure`) and, without a word, when texts cannot be painted.
    TQ::GPU::Texture2D* MakeLabelTexture(const QString& text, const QFont& font, const QColor& pen,
                                         const QColor& brush, const wchar_t* failure) const;

    const std::map<uint32_t, GraphOutputGroupData*>& GetGroups() const { return groups_; }
    const std::map<uint32_t, GraphOutputData*>& GetOutputs() const { return outputs_; }
    const std::map<uint32_t, GraphVirtualScreenData*>& GetSamplingsById() const { return samplingById_; }
    GraphSourceData* GetSourceData() const { return sourceData_; }
    TQOutputManager& GetOutputManager() const { return *manager_; }
    // The force-to-black fade: 1 when the option changed, down to 0 over one second.
    bool IsFadeRunning() const { return fadeRunning_; }
    float GetFadeValue() const { return fadeValue_; }
    bool IsForceToBlack() const { return forceToBlack_; }
    uint32_t GetMouseGroupId() const { return mouseGroupId_; }
    VivAvev::MeshLineSimple* GetMouseCross() const { return mouseCross_.get(); }

    bool graphDirty = false;
    bool outputsNeedUpdate = false;
    // Options copied from the output manager or set by messages.
    bool checkerOverlay = false;
    float checkerValue = 0.0005f;
    bool screenIdentifiers = false, wireFrame = false, multiSampled = false, showNames = false;
    bool fullScreenEditing = false, fullScreenSelection = false, fullScreenMouse = false;
    bool animations = true, cropMode = false;
    // The outputs draw warp grids thinned to their size there (see GetOutputDrawMesh); off, every
    // vertex of the grid is drawn (the benches and tests compare the two).
    bool thinOutputMeshes = true;
    // The outputs sample each surface's picture with the filter its size there needs (see
    // OutputSamplerEntry); off, every picture through the anisotropic sampler.
    bool chooseOutputSamplers = true;
    // The displays of a group draw its screens straight into their swap chains where each shows
    // its cell of the canvas at the canvas's size (see GraphOutputGroupElement); off, the group
    // draws its render target and the displays copy their cells from it (tqrender reads the
    // target; the benches compare the two).
    bool drawOutputsDirectly = true;

    std::unique_ptr<VivAvev::MeshQuad> identityQuad;
    TQ::GPU::Texture2D* blackTexture = nullptr;    // one reference held
    TQ::GPU::Texture2D* guiTexture = nullptr;      // one reference held; null without the picture
    TQ::GPU::Texture2D* cropModeTexture = nullptr; // one reference held; null without the picture
    TQ::GPU::SamplerState* samplerState = nullptr; // one reference held
    // Two texture-coordinate corners of each picture of the GUI texture (y down the picture): the
    // large box (0) and selected (1), the small box (2, 3), the rotation handle (4, 5), 6 and 7,
    // the ghost point (8).
    struct GuiIcon
    {
        ::GPU::Vector2DF first, second;
    };
    static const GuiIcon kGuiIcons[9];
    QFont labelFont{QStringLiteral("Verdana"), 10};
    QFont smallFont{QStringLiteral("Verdana"), 6};

protected:
    void resyncOutputGroups(TQOutputManager& manager);
    void resyncOutputs(TQOutputManager& manager);
    void addGraphOutputData(TQOutput& output, GraphOutputGroupData& group);
    void dispatchOutputMouseMessage(ThreadMessage* message);
    void dispatchOption(int32_t option, bool value, float value2);
    void syncEditors();
    void dispatchEditorMessage(ThreadMessage* message);
    boost::intrusive_ptr<TQ::GPU::DisplaySettingsOutput> engineView(const TQEditor* editor) const;

private:
    TQOutputManager* manager_;
    TQSelectionController* selection_;
    boost::intrusive_ptr<TQ::GPU::DisplaySettings> settings_;
    boost::intrusive_ptr<TQ::GPU::GPULayout> layout_;
    std::map<uint32_t, GraphOutputGroupData*> groups_;              // one reference each
    std::map<uint32_t, GraphOutputData*> outputs_;                  // one reference each
    GraphSourceData* sourceData_ = nullptr;                         // one reference held
    GraphSamplingEditorData* samplingEditor_ = nullptr;             // one reference held
    GraphOutputEditorData* outputEditor_ = nullptr;                 // one reference held
    GraphGeomCorrectionEditorData* geomCorrectionEditor_ = nullptr; // one reference held
    std::vector<GraphVirtualScreenData*> samplingZOrder_;           // one reference each, or null
    std::map<uint32_t, GraphVirtualScreenData*> samplingById_;      // one reference each
    double lastFrameTime_ = -1.0;                                   // none yet
    uint32_t mouseGroupId_ = 0xFFFFFFFFu;
    GraphOutputGroupData* mouseGroup_ = nullptr; // one reference held
    std::unique_ptr<VivAvev::MeshLineSimple> mouseCross_;
    bool forceToBlack_ = false;
    bool fadeRunning_ = false;
    float fadeValue_ = 0.0f;
};

} // namespace TQ
