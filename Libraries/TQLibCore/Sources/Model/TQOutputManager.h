/*
 * Keeps the live state of a mapping in one object and hands out its groups, canvas and editors as
 * plain pointers. Groups and the samplings in the z-order are counted references, while the canvas
 * and the editors belong to the manager through unique_ptr. News goes out through three public
 * notifiers, for groups, general options and the GPU layout. Editors call back into the manager:
 * the sampling editor looks up groups here, reaches the canvas and reports its crop mode through
 * sendGeneralOption. Saving and restoring go through the protected overrides of Persistent, where
 * ids in a file may meet ids already in use.
 */
#pragma once

#include "LibBase/Framework/Notifications/Observable.h"
#include "Model/TQDisplays.h"
#include "Model/VirtualScreen/Geometry/TQGeometry.h"
#include "Persistency/Persistent.h"

#include <cstdint>
#include <list>
#include <map>
#include <set>
#include <memory>
#include <string>
#include <vector>

namespace TQ
{

class TQCanvas;
class TQGeometricCorrectionEditor;
class TQMaskSourcePool;
class TQOutput;
class TQOutputEditor;
class TQOutputGroup;
class TQSamplingEditor;
class TQVirtualScreenSampling;
struct ScreenArrangement;

// The root of the mapping document: the output groups, the displays they are bound to, the canvas
// with its render zones, the editors' state and the general display options; saved as
// "OUTPUTMANAGER".
class TQOutputManager : public Persistent
{
public:
    static constexpr int kFileVersion = 2;
    // The most virtual-screen sets (output and sampling pairs) a mapping may hold; a file with more is
    // refused before anything is made.
    static constexpr size_t kMaxVirtualScreenSets = 16384;

    class GroupManagementNotifier : public Observable
    {
    public:
        enum Kind : int32_t
        {
            Kind_Created = 0,
            Kind_Removed = 1,
            Kind_OutputMoved = 2,
            Kind_Modified = 3,
        };
        class Data : public ObservableData
        {
        public:
            // Holds a Kind value. The default 0 equals Kind_Created, so a sender that leaves it
            // alone announces a creation.
            int32_t kind = 0;
            uint32_t targetGroup = 0;
            uint32_t sourceGroup = 0;
            uint32_t outputId = 0;
        };
    };
    class GeneralOptionsNotifier : public Observable
    {
    public:
        class Data : public ObservableData
        {
        public:
            // Tells observers which option changed, by the code the setters below use. Turning
            // crop mode on, for example, arrives as option 9 with flag true and value 0.
            int32_t option = 0;
            bool flag = false;
            float value = 0.0f;
        };
    };
    class GPULayoutNotifier : public Observable
    {
    public:
        class Data : public ObservableData
        {
        public:
            int32_t phase = 0; // 0 a regeneration begins, 1 it has finished
        };
    };

    TQOutputManager();
    // Must be defined where the canvas and editor classes are complete, because the unique_ptr
    // members delete them and this header only forward-declares those types.
    ~TQOutputManager() override;

    // Whether an "OUTPUTMANAGER" element restores as a load reads it, checked on a scratch document
    // of a machine without displays: its ids are kept apart from the live document's and its log
    // lines held back. On failure `reason` holds the restore's last log line.
    static bool Restores(const tinyxml2::XMLElement* element, std::string& reason);

    void Init(I_TQDisplayService* service);
    void Trigger();
    void DisplayHasReconfigured();
    void RegenerateGPULayout(bool force);
    void NewOutputDetected(const TQDisplaySettingsOutputRef& displaySettingsOutput);

    // The caller gets no reference of its own. The sampling editor tests the result for null and
    // calls AddRef before it keeps the pointer, and other holders need to do the same if the group
    // may be removed meanwhile.
    TQOutputGroup* GetOutputGroup(unsigned int id) const;
    // This is the live map, not a copy. A loop that removes groups as it goes would invalidate its
    // own iterator, so gather the ids first.
    const std::map<unsigned int, TQOutputGroup*>& GetOutputGroups() const { return groups_; }
    // Returns a shared owner, so whoever holds the result keeps these settings alive even after
    // the manager has moved on to another object.
    std::shared_ptr<TQDisplaySettings> GetDisplaySettings() const { return displaySettings_; }
    std::shared_ptr<TQDisplayLayout> GetGPULayout() const { return layout_; }

    unsigned int CreateNewOutputGroup(bool defaultName, bool draft);
    void GenerateEmptyGroupName(std::string& name) const;
    void RemoveGroup(bool removed, unsigned int id);
    void DestroyGroup(unsigned int id);
    void DestroyAllGroups();
    unsigned int CreateDraftOutput();
    // A display-settings output is made for the identifier; preferredId (from a file) is kept when free.
    TQOutput* CreateNewDisconnectedOutput(const std::string& name, const char* uniqueIdentifierText,
                                          unsigned int preferredId = 0);
    bool GetGroupOwnerOutput(const char* uniqueIdentifierText, TQOutputGroup** group,
                             TQOutput** output) const;
    void SetOutputGroupName(unsigned int id, const std::string& name);
    int SetOutputGroupResolution(unsigned int id, int width, int height, bool custom, unsigned int index);
    void SetOutputGroupScreenMode(unsigned int id, int mode);
    int SetOutputGroupEnable(unsigned int id, bool enable);
    void SetScreenArrangement(unsigned int id, const ScreenArrangement& arrangement);
    void AspectRatioCanvasHasChanged();

    void OutputChangeGroup(unsigned int sourceGroup, unsigned int outputId, unsigned int targetGroup);
    // Both lists are non-const references, so a caller has to pass named lists and must not count
    // on their contents staying as they were.
    void MergeGroups(unsigned int a, unsigned int b, std::list<unsigned int>& virtualScreens,
                     std::list<unsigned int>& outputs);
    void UnMergeGroups(unsigned int a, unsigned int b, std::list<unsigned int>& virtualScreens,
                       std::list<unsigned int>& outputs);
    void VirtualScreenChangeGroup(unsigned int sourceGroup, std::list<unsigned int>& ids,
                                  unsigned int targetGroup, unsigned int firstPosition);
    void SendGroupModificationNotification(unsigned int a, unsigned int b);

    int CreateNewVirtualScreen(unsigned int groupId, EVIRTSCREENTGEOMTYPE kind);
    void DestroyVirtualScreen(unsigned int groupId, unsigned int id);
    void RemoveVirtualScreen(bool removed, unsigned int groupId, unsigned int id);
    void RemoveVirtualScreens(bool removed, const std::map<unsigned int, std::vector<unsigned int>>& ids);
    void RemoveAndDestroyAllVirtualScreens();
    void AddVirtualScreenSamplingZOrder(TQVirtualScreenSampling* sampling);
    void RemoveVirtualScreenSamplingZOrder(TQVirtualScreenSampling* sampling);
    void RemoveVirtualScreenSamplingZOrderOfGroup(const unsigned int& groupId);
    // Refers to the live vector. Adding or removing a sampling can invalidate iterators into it,
    // so don't hold them across such a call.
    const std::vector<TQVirtualScreenSampling*>& GetSamplingZOrder() const { return samplingZOrder_; }
    void GenerateVirtualScreenName(std::string& name) const;
    void GenerateVirtualScreenNameWithID(const std::string& base, std::string& name) const;
    void GenerateVirtualScreenCopyName(const std::string& source, std::string& name) const;

    // The last argument of setOption is the option's code and has to stay distinct across all
    // options. The inline setters use 0 to 7 and 10, and TQSamplingEditor::SetCropMode sends 9, so
    // a new option must avoid these.
    void SetForceToBlack(const bool& on) { setOption(forceToBlack_, on, 0); }
    void SetScreenIdentifiers(const bool& on) { setOption(screenIdentifiers_, on, 1); }
    void SetCheckerOverlay(const bool& on) { setOption(checkerOverlay_, on, 2); }
    void SetCheckerOverlayValue(const float& value);
    void SetWireFrame(const bool& on) { setOption(wireFrame_, on, 3); }
    void SetMultiSampled(const bool& on) { setOption(multiSampled_, on, 4); }
    void ShowVirtualScreenNames(const bool& on) { setOption(showNames_, on, 5); }
    void SetFullScreenEditing(const bool& on) { setOption(fullScreenEditing_, on, 6); }
    void SetFullScreenSelection(const bool& on) { setOption(fullScreenSelection_, on, 7); }
    void SetFullScreenMouse(const bool& on);
    void SetAnimationsEnabled(const bool& on) { setOption(animations_, on, 10); }
    // Crop mode has no field in this class. The flag lives in the sampling editor, which ignores
    // an unchanged value and otherwise announces the change with code 9.
    bool IsSamplingEditingCropModeEnabled() const;
    void SetSamplingEditingCropMode(const bool& on);
    bool IsForceToBlack() const { return forceToBlack_; }
    bool IsMultiSampled() const { return multiSampled_; }
    bool AreAnimationsEnabled() const { return animations_; }
    bool IsFullScreenMouse() const { return fullScreenMouse_; }
    bool IsFullScreenEditing() const { return fullScreenEditing_; }
    bool IsFullScreenSelection() const { return fullScreenSelection_; }
    bool IsCheckerOverlay() const { return checkerOverlay_; }
    bool AreVirtualScreenNamesShown() const { return showNames_; }
    float GetCheckerOverlayValue() const { return checkerValue_; }
    // Option notifications, also sent by the sampling editor for its crop mode.
    void sendGeneralOption(int32_t option, bool flag, float value);

    // Null as long as no canvas has been made, which is why the sampling editor tests the result
    // before it asks for the resolution or a regeneration.
    TQCanvas* GetCanvas() const { return canvas_.get(); }
    TQSamplingEditor* GetSamplingEditor() const { return samplingEditor_.get(); }
    TQOutputEditor* GetOutputEditor() const { return outputEditor_.get(); }
    TQGeometricCorrectionEditor* GetGeometricCorrectionEditor() const
    {
        return geometricCorrectionEditor_.get();
    }
    // Only stores the pointer: no reference is taken on the new pool and none is given up on the
    // old one. The pool must therefore outlive its use here, or be replaced with null first.
    void SetMaskSourcePool(TQMaskSourcePool* pool) { maskSourcePool_ = pool; }
    TQMaskSourcePool* GetMaskSourcePool() const { return maskSourcePool_; }
    // Stays 0 until a restore sets it, so 0 can be told apart from the current version, 2.
    int GetRestoredVersion() const { return restoredVersion_; }

    GroupManagementNotifier groupManagementNotifier;
    GeneralOptionsNotifier generalOptionsNotifier;
    GPULayoutNotifier gpuLayoutNotifier;

protected:
    void saveContent(tinyxml2::XMLElement* element) const override;
    bool restoreContent(const tinyxml2::XMLElement* element) override;
    bool restoreGroups(const tinyxml2::XMLElement* element);
    // Gives a group's id up for a file that names it (see restoreGroups).
    void moveGroupAside(unsigned int id);
    // Every "ID" below the element.
    static void collectIds(const tinyxml2::XMLElement* e, std::set<unsigned int>& ids);

private:
    // Takes the field by reference so that one helper serves every plain on/off option:
    // SetWireFrame(true) passes wireFrame_, true and 3.
    void setOption(bool& field, bool value, int32_t code);
    void sendGroupManagement(int32_t kind, uint32_t target, uint32_t source, uint32_t output);
    void sendGPULayout(int32_t phase);
    bool groupIdTaken(unsigned int id) const;

    // The map holds raw pointers, so erasing an entry or clearing the map does not give back its
    // reference; Release has to be called as well.
    std::map<unsigned int, TQOutputGroup*> groups_; // one reference each
    I_TQDisplayService* service_ = nullptr;
    std::shared_ptr<TQDisplaySettings> displaySettings_;
    std::shared_ptr<TQDisplayLayout> layout_;
    // The order of the elements is itself the data, so an insertion or removal must keep the rest
    // in sequence.
    std::vector<TQVirtualScreenSampling*> samplingZOrder_; // one reference each
    // Members are destroyed in reverse order of declaration, so the editors declared below go
    // before the canvas. Keep that order, since the sampling editor reaches the canvas through the
    // manager.
    std::unique_ptr<TQCanvas> canvas_;
    std::unique_ptr<TQSamplingEditor> samplingEditor_;
    std::unique_ptr<TQOutputEditor> outputEditor_;
    std::unique_ptr<TQGeometricCorrectionEditor> geometricCorrectionEditor_;
    bool forceToBlack_ = false;
    bool screenIdentifiers_ = false;
    bool checkerOverlay_ = false;
    float checkerValue_ = 0.5f;
    bool wireFrame_ = false;
    bool multiSampled_ = false;
    bool showNames_ = true;
    bool fullScreenEditing_ = true;
    bool fullScreenSelection_ = true;
    bool fullScreenMouse_ = true;
    bool animations_ = false;
    TQMaskSourcePool* maskSourcePool_ = nullptr;
    int restoredVersion_ = 0;
    // The id a group restore asks for (the group's saved id), 0 for a fresh one.
    unsigned int wantedGroupId_ = 0;
};

} // namespace TQ
