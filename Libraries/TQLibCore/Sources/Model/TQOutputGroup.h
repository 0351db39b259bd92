/*
 * Models a group of display outputs laid out in a grid, with the resolution settings they share
 * and the virtual screens shown across them. Outputs and virtual screens sit in maps keyed by id,
 * the grid refers to outputs by id, and the stacking order is a separate list of pointers. Changes
 * go out through public notifier members whose Data classes describe what happened, and several
 * mutators take a notify flag so that a caller can apply a change quietly. The same state goes to
 * and from XML through the Persistent overrides, with restoring split into steps that report
 * failure.
 */
#pragma once

#include "LibBase/Framework/Notifications/Observable.h"
#include "Model/TQDisplays.h"
#include "Model/VirtScreenGridNotifier.h"
#include "Model/VirtualScreen/Geometry/TQGeometry.h"
#include "Model/VirtualScreen/VSManagementNotifier.h"
#include "Persistency/Persistent.h"

#include "LibBase/System/FileSystem/Path.h"

#include "GPU/Common/Matrix4x4.h"
#include "GPU/Common/Vector2DF.h"
#include "GPU/Common/Vector2DI.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace TQ
{

class TQCanvas;
class TQOutput;
class TQOutputManager;
class TQSource;
class TQVirtualScreen;
class TQVirtualScreenOutput;
class TQVirtualScreenSampling;

struct TQResolution
{
    int width = 0;
    int height = 0;
    // CompareTQResolution ignores this field, so 1920x1080 at 50 and at 60 count as equivalent to
    // it: a plain std::sort may leave the two in either order, and a search by that comparison
    // cannot tell them apart.
    int refreshRate = 0;
};

// Orders by width, then height; the refresh rate takes no part.
bool CompareTQResolution(const TQResolution& a, const TQResolution& b);

// One possible shape of an arrangement.
struct Dimensions
{
    // For 6 cells the possible shapes are 1x6, 2x3, 3x2 and 6x1, columns first; 4 columns is left
    // out because 6 does not divide by it.
    int columns = 0;
    int rows = 0;
};

// The grid of columns and rows in which the outputs of a group stand (ids row by row, 0 = empty).
struct ScreenArrangement
{
    // Every (columns, rows) of count cells, columns from 1 to count ascending; none for 0.
    static std::vector<Dimensions> GetPossibleDimensions(unsigned int count);

    GPU::Vector2DI size{0, 0};
    // Row by row means that, counting from zero, index 4 in a grid of 3 columns is column 1 of row
    // 1. As 0 marks an empty cell, no output may have the id 0.
    std::vector<unsigned int> ids;

    void Init(int columns, int rows);
    void Clear();
    // The position comes back through column and row while the result tells whether there is one,
    // so test the result before using them.
    bool GetScreenPosition(unsigned int id, int& column, int& row) const;
    // The shape counts as well as the content: the same six ids in a 2x3 and in a 3x2 grid are
    // different arrangements.
    bool operator==(const ScreenArrangement& o) const { return size == o.size && ids == o.ids; }
};

// Copying this struct copies the resolution list too, so a copy can be edited or checked without
// touching the group's own settings.
struct OutputGroupDisplayInfo
{
    unsigned int customWidth = 0, customHeight = 0, customRefreshRate = 0;
    int screenMode = 0;
    int enabled = 0;
    int usesCustomResolution = 0;
    std::vector<TQResolution> supportedResolutions;
    // A position in supportedResolutions, not a resolution, so it goes stale when the list is
    // reordered or changed and has to be recalculated. It starts at 0 even though the list starts
    // empty, so check the size before indexing.
    int currentResolutionIndex = 0;
    unsigned int width = 0, height = 0, refreshRate = 0;
    // Stays 0 by 0 until it is worked out; do not divide by a component before then.
    GPU::Vector2DF aspect{0.0f, 0.0f};
    GPU::Vector2DI displaySpan{1, 1};

    void Init();
    int RecalcCurrentResolutionIndex();
};

enum EGROUPTESTPATTERNMODE : int
{
    EGROUPTESTPATTERNMODE_0 = 0,
    EGROUPTESTPATTERNMODE_1 = 1,
    EGROUPTESTPATTERNMODE_IMAGE = 2,
};

// A set of display outputs in columns and rows that together show one canvas, with the canvas's
// virtual screens. Reference counted (plain count starting at 1); created and destroyed only by the
// output manager.
class TQOutputGroup : public Observable, public Persistent
{
public:
    static constexpr int DEFAULT_HRESOLUTION = 800;
    static constexpr int DEFAULT_VRESOLUTION = 600;
    static constexpr int DEFAULT_REFRESHRATE = 60;

    // Each of the nested notifiers pairs its own Observable with its own Data class, so an
    // observer can follow one sort of change without receiving the others.
    class TQOutputGroupDescriptionNotifier : public Observable
    {
    public:
        class Data : public ObservableData
        {
        public:
            int32_t kind = 0; // 1 renamed, 2 closed state changed
            std::string name;
            bool closed = false;
        };
    };
    class TQOutputGroupPropertyNotifier : public Observable
    {
    public:
        class Data : public ObservableData
        {
        public:
            uint32_t groupId = 0;
            int32_t property = 0;
        };
    };
    class OutputManagementNotifier : public Observable
    {
    public:
        enum Kind : int32_t
        {
            Kind_Created = 1,
            Kind_Detached = 2,
            Kind_Arrangement = 3,
            Kind_Attached = 4,
        };
        // One layout serves all four kinds, and fields that a kind does not use can stay at 0 or
        // empty, so look at kind before reading the rest.
        class Data : public ObservableData
        {
        public:
            int32_t kind = 0;
            uint32_t groupId = 0;
            uint32_t outputId = 0;
            GPU::Vector2DI arrangementSize{0, 0};
            // Held by value together with the size, so an observer that keeps the Data still has
            // the arrangement as it was when the group changes later.
            std::vector<unsigned int> arrangementIds;
            std::string name;
        };
    };
    class GroupDisplaySettingsNotifier : public Observable
    {
    public:
        enum Kind : int32_t
        {
            Kind_Resolution = 1,
            Kind_ScreenMode = 2,
            Kind_Enabled = 3,
            Kind_DraftOutput = 4,
            Kind_DisplaySpan = 5,
        };
        class Data : public ObservableData
        {
        public:
            int32_t kind = 0;
            uint32_t groupId = 0;
            // A plain pointer that Data does not own. Copying Data copies only the address, so an
            // observer that needs the settings later must copy the struct it points to.
            const OutputGroupDisplayInfo* info = nullptr;
            std::vector<TQDisplaySettingsOutputRef> outputs;
        };
    };
    struct GroupDisplaySettingsUpdate
    {
        // Has no default value, so give it on creation, for example with Kind_Enabled from the
        // notifier above.
        int32_t kind;
    };

    TQOutputGroup(TQOutputManager& manager, unsigned int id, bool draft);
    ~TQOutputGroup() override;

    // Returns the new count, so the first call on a fresh group gives 2. The counter is not
    // atomic, so calls from several threads need a lock outside.
    int AddRef() { return ++refCount_; }
    int Release();
    // Separate from the end of the object's life: a destroyed group can live on while references
    // to it remain, as noted at holdsId_.
    virtual void Destroy();

    // Identity and names
    unsigned int GetId() const { return id_; }
    const std::string& GetName() const { return name_; }
    void SetName(const std::string& name, bool notify);
    void UpdateName(bool notify);
    void Update(bool notify);
    bool IsClosed() const { return closed_; }
    bool IsRemoved() const { return removed_; }
    // Writes the flag and nothing else, as do SetDraft and SetInitialised: no observer is told and
    // the contents of the group stay as they are.
    void SetRemoved(bool removed) { removed_ = removed; }
    bool IsDraft() const { return draft_; }
    void SetDraft(bool draft) { draft_ = draft; }
    bool IsInitialised() const { return initialised_; }
    void SetInitialised(bool on) { initialised_ = on; }

    // Outputs
    unsigned int CreateNewOutput(const std::string& name,
                                 const TQDisplaySettingsOutputRef& displaySettingsOutput,
                                 const TQAdapterOutput* adapterOutput, int adapterIndex, int outputIndex,
                                 const std::vector<TQDisplayMode>* modes);
    // The group owns what is in outputs_, so attaching hands the output over to it, and
    // DetachOutput gives it back through the returned pointer.
    void AttachOutput(TQOutput* output, bool notify);
    TQOutput* DetachOutput(unsigned int id, bool notify);
    // Refers to the live map. Detaching an output inside a loop over it invalidates the iterator
    // at that entry, so collect the ids first.
    const std::map<unsigned int, TQOutput*>& GetOutputs() const { return outputs_; }
    unsigned int GetOutputCount() const { return static_cast<unsigned int>(outputs_.size()); }
    TQOutput* GetOutput(unsigned int id) const;
    bool AreSomeOutputsConnectedToDisplays() const;
    bool AreAllOutputsConnectedToDisplays() const;

    // Display settings
    int SetGroupResolution(int width, int height, bool custom, unsigned int index);
    int SetGroupResolution(const TQResolution& resolution);
    GPU::Vector2DI GetGroupResolution() const;
    // Gives exactly the result of GetGroupResolution, with no overlap added or taken off; a change
    // there shows in both.
    GPU::Vector2DI GetGroupResolutionWithOverlap() const { return GetGroupResolution(); }
    GPU::Vector2DF GetGroupAspectRatio() const;
    GPU::Vector2DF GetGroupAspectRatioWithOverlap() const { return GetGroupAspectRatio(); }
    void SetGroupScreenMode(int mode);
    int SetEnable(bool enable, bool notify);
    void SetDisplaySpan(const GPU::Vector2DI& span);
    void SetClose(bool closed);
    void SetScreenArrangement(const ScreenArrangement& arrangement);
    const ScreenArrangement& GetScreenArrangement() const { return arrangement_; }
    const GPU::Vector2DI& GetArrangementExtent() const { return extent_; }
    GPU::Matrix4x4 OutputTransformation(unsigned int outputId) const;
    void UpdateDefaultResolution(bool useDisplayModes);
    void MergeSupportedResolutionLists(const std::vector<TQDisplayMode>* modes);
    bool checkForValidCustomResolution(OutputGroupDisplayInfo& info);
    void restoreGroupDisplayInfo(OutputGroupDisplayInfo& info);
    // The caller supplies only the kind, so the group itself has to fill in the other fields of
    // the notification.
    void sendGroupDisplaySettingsNotification(const GroupDisplaySettingsUpdate& update);
    const OutputGroupDisplayInfo& GetDisplayInfo() const { return displayInfo_; }
    void updateDefaultSceenArrangement();

    // Test pattern
    void SetGroupOutputTestScreenMode(EGROUPTESTPATTERNMODE mode);
    void SetGroupOutputTestScreenSource(TQSource* source);
    // Adds no reference, and is null until a source is set. A caller that keeps the pointer must
    // take a reference of its own.
    TQSource* GetGroupOutputTestScreenSource() const { return testScreenSource_; }
    Path GetGroupOutputTestScreenSourcePath() const;
    EGROUPTESTPATTERNMODE GetGroupOutputTestScreenMode() const { return testPatternMode_; }
    int GetTestPatternChangeCounter() const { return testPatternCounter_; }

    // Virtual screens
    void CreateVirtualScreen(EVIRTSCREENTGEOMTYPE outputKind, EVIRTSCREENTGEOMTYPE samplingKind,
                             TQVirtualScreenOutput** output, TQVirtualScreenSampling** sampling,
                             unsigned int outputId, unsigned int samplingId);
    // A name left out arrives as null, which must be tested for before a std::string is made from
    // it.
    unsigned int CreateAndInitVirtualScreen(EVIRTSCREENTGEOMTYPE outputKind,
                                            EVIRTSCREENTGEOMTYPE samplingKind, bool regenerateZones,
                                            unsigned int outputId, unsigned int samplingId,
                                            const char* name = nullptr);
    void AttachVirtualScreen(TQVirtualScreenOutput* output, bool notify);
    void DetachVirtualScreen(unsigned int id, TQVirtualScreenOutput** output,
                             TQVirtualScreenSampling** sampling, bool remove, bool notify);
    // The flag sets the state rather than toggling it, so the same call can mark a screen as
    // removed or bring it back; DestroyVirtualScreen has no such way back.
    void RemoveVirtualScreen(bool removed, unsigned int id);
    void RemoveVirtualScreens(bool removed, const std::vector<unsigned int>& ids);
    void RemoveAllVirtualScreens(bool removed);
    void DestroyVirtualScreen(unsigned int id);
    void RemoveAndDestroyAllVirtualScreens();
    void CloneVirtualScreenOutput(unsigned int id, TQVirtualScreenOutput** output,
                                  TQVirtualScreenSampling** sampling);
    unsigned int CloneAndInitVirtualScreenOutput(unsigned int id);
    TQVirtualScreenOutput* GetVirtualScreenOutput(const unsigned int& id) const;
    TQVirtualScreenSampling* GetVirtualScreenSampling(const unsigned int& samplingId) const;
    TQVirtualScreen* GetVirtualScreen(const unsigned int& id) const;
    // Can be lower than the size of vsOutputs_: with three screens there and one marked as
    // removed, the count is 2.
    unsigned int GetNonRemovedVirtualScreenOutputCount() const;
    void SetVirtualScreensUseHighQualityRendering(unsigned int id, bool on);
    void MoveVirtualScreenOutputZOrder(const unsigned int& id, int position, bool notify);
    int GetVirtualScreenOutputZOrderIdx(unsigned int id) const;
    void ForceResyncGraphZOrderList();
    void AspectRatioGroupHasChanged();
    void AspectRatioCanvasHasChanged();
    const std::map<unsigned int, TQVirtualScreenOutput*>& GetVirtualScreenOutputs() const
    {
        return vsOutputs_;
    }
    const std::map<unsigned int, TQVirtualScreenSampling*>& GetVirtualScreenSamplings() const
    {
        return vsSamplings_;
    }
    const std::vector<TQVirtualScreenOutput*>& GetZOrder() const { return zOrder_; }

    TQOutputManager* GetOutputManager() const { return manager_; }
    TQCanvas* GetCanvas() const { return canvas_; }

    // The notifiers are embedded by value and end with the group, so a pointer to one must not
    // outlive it.
    TQOutputGroupDescriptionNotifier descriptionNotifier;
    TQOutputGroupPropertyNotifier propertyNotifier;
    VSManagementNotifier vsManagementNotifier;
    OutputManagementNotifier outputManagementNotifier;
    GroupDisplaySettingsNotifier groupDisplaySettingsNotifier;
    VirtScreenGridNotifier gridNotifier;

protected:
    void saveContent(tinyxml2::XMLElement* element) const override;
    bool restoreContent(const tinyxml2::XMLElement* element) override;

private:
    void sendOutputManagement(int32_t kind, unsigned int outputId, const std::string& name);
    void sendVSManagement(int32_t kind, const std::vector<uint32_t>& outputs,
                          const std::vector<uint32_t>& samplings);
    void regenerateZones(bool notify);
    void recalcAspect();
    bool restoreOutputs(const tinyxml2::XMLElement* element);
    // The steps of restoreContent, each false when its part of the element is unusable.
    bool restoreResolution(const tinyxml2::XMLElement* element, OutputGroupDisplayInfo& info, bool& active,
                           bool& draft);
    bool restoreScreenArrangement(const tinyxml2::XMLElement* element);
    bool restoreBackground(const tinyxml2::XMLElement* element);
    bool restoreVirtualScreens(const tinyxml2::XMLElement* element);
    bool restoreVirtualScreenSet(const tinyxml2::XMLElement* set);
    void eraseFromZOrder(TQVirtualScreenOutput* output);

    std::string name_ = "Unknown";
    // This, draft_, manager_ and canvas_ are the members without a default value here, so a
    // constructor has to set all four.
    unsigned int id_;
    bool closed_ = false;
    bool removed_ = false;
    bool draft_;
    OutputGroupDisplayInfo displayInfo_;
    bool noOutputYet_ = true;
    // Raw pointers: erasing an entry or clearing the map frees no output, so deletion has to be
    // done explicitly.
    std::map<unsigned int, TQOutput*> outputs_; // owned
    ScreenArrangement arrangement_;
    // Starts at 1 by 1 while the size in arrangement_ starts at 0 by 0, so even a fresh group has
    // an extent that can be divided by.
    GPU::Vector2DI extent_{1, 1};
    std::map<unsigned int, TQVirtualScreenOutput*> vsOutputs_;     // creation references
    std::map<unsigned int, TQVirtualScreenSampling*> vsSamplings_; // creation references
    // The maps run in order of id, so stacking needs a list of its own. A screen both here and in
    // vsOutputs_ carries two references, and leaving one container must give up only the reference
    // that belongs to it.
    std::vector<TQVirtualScreenOutput*> zOrder_;                   // one reference each
    int testPatternCounter_ = 0;
    EGROUPTESTPATTERNMODE testPatternMode_ = EGROUPTESTPATTERNMODE_0;
    TQSource* testScreenSource_ = nullptr; // one reference held
    TQOutputManager* manager_;
    TQCanvas* canvas_;
    bool initialised_ = false;
    int refCount_ = 1;
    // Whether the group still holds its id in the id service: a destroyed group has left the
    // document, even while the engine or a command still holds a reference to it.
    bool holdsId_ = true;
};

} // namespace TQ
