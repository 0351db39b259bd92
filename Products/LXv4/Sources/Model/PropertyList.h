#pragma once

#include <atomic>
#include <cstdint>

#include <deque>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Framework/ObservableBase.h"
#include "Framework/Observer.h"
#include "Model/ControlVariable.h"
#include "Model/LX4WatchedVariable.h"

class Effect;
class PropertyList;
namespace LXv4
{
class Cell;
}

// Sent by a property list when one of its variables changed.
class PropertyChangedEvent : public ObservableData
{
public:
    PropertyChangedEvent(PropertyList& list, WatchedVariable& variable) : list_(list), variable_(variable) {}
    PropertyList& GetPropertyList() const { return list_; }
    WatchedVariable& GetVariable() const { return variable_; }

private:
    PropertyList& list_;
    WatchedVariable& variable_;
};

// The blend, masking, playback and shape enumerations, stored in float variables.
enum LayerCopyMode
{
    BlenderCopyMode_Copy = 0,
    BlenderCopyMode_Minimum = 13,
    BlenderCopyMode_Screen = 14,
    BlenderCopyMode_Count = 23
};
enum LayerMaskingMode
{
    LayerMaskingMode_None = 0,
    LayerMaskingMode_Count = 5
};
enum LayerPlaybackMode
{
    LayerPlaybackMode_LoopForward = 0,
    LayerPlaybackMode_OnceForward = 1,
    LayerPlaybackMode_LoopBackward = 2,
    LayerPlaybackMode_OnceBackward = 3,
    LayerPlaybackMode_PingPong = 4,
    LayerPlaybackMode_ShowInFrame = 5,
    LayerPlaybackMode_ShowLastFrame = 6,
    LayerPlaybackMode_OnceForwardFreeze = 7,
    LayerPlaybackMode_OnceBackwardFreeze = 8,
    LayerPlaybackMode_TimeCode = 9,
    LayerPlaybackMode_RandomPosition = 10
};
enum LayerShape
{
    LayerShape_Plane = 0,
    LayerShape_Cube = 1,
    LayerShape_Sphere = 2,
    LayerShape_Count = 6
};

// The fixed set of named, typed variables of a cell, a layer or a mixer output. Variables live
// inside the list and never move; the list observes each of them and re-notifies every change to
// its own observers with a PropertyChangedEvent. A cell's list holds no variables until one is
// asked for: most cells of a project are never touched, and their defaults need no storage. Used
// on the UI thread (the engine reads its own copies of the layers, refreshed under the model
// lock); takes no lock.
class PropertyList : public Observer, public ObservableBase<ObserverSmallVector>
{
public:
    static constexpr int kMaxControlVariables = 48;
    static constexpr int kMaxWatchedVariables = 16;
    // Appending never moves the variables already there; only the added ones take storage.
    using ControlArray = std::deque<ControlVariable>;
    using WatchedArray = std::deque<LX4WatchedVariable>;

    explicit PropertyList(LXv4::Cell* owner = nullptr);
    ~PropertyList() override;
    PropertyList(const PropertyList&) = delete;
    PropertyList& operator=(const PropertyList&) = delete;

    // Adding past the capacity throws std::bad_alloc; the arrays never grow.
    ControlVariable& AddControlVariable(const wchar_t* name, int id, PropertyGroup group, float defaultValue,
                                        const wchar_t* displayName = nullptr);
    ControlVariable& AddControlVariable(const wchar_t* name, int id, PropertyGroup group, int minimum,
                                        int maximum, int defaultValue, const wchar_t* displayName = nullptr);
    ControlVariable& AddFloatControlVariable(const wchar_t* name, int id, PropertyGroup group,
                                             float defaultValue);
    ControlVariable& AddIntControlVariable(const wchar_t* name, int id, PropertyGroup group, int minimum,
                                           int maximum, int defaultValue);
    LX4WatchedVariable& AddLX4WatchedVariable(const wchar_t* name, int id, PropertyGroup group, int value);
    LX4WatchedVariable& AddLX4WatchedVariable(const wchar_t* name, int id, PropertyGroup group, float value);
    LX4WatchedVariable& AddLX4WatchedVariable(const wchar_t* name, int id, PropertyGroup group,
                                              const wchar_t* value);
    LX4WatchedVariable& AddLX4WatchedVariable(const wchar_t* name, int id, PropertyGroup group, void* value);
    LX4WatchedVariable& AddLX4WatchedVariable(const wchar_t* name, int id, PropertyGroup group,
                                              wchar_t** choices, int count, int selection);
    // The cell vocabulary: 6 watched and 44 control variables at their defaults. A cell's list
    // makes them on its first use of a variable (see HasVariables).
    void AddDefaultVariables();
    // False while a cell's list still holds only its untouched defaults, made on first use.
    bool HasVariables() const { return !defaultsPending_; }

    // Control variables first, then watched ones; null when absent.
    WatchedVariable* FindVariable(int id);
    ControlVariable* FindControlVariable(int id, int hint = 0);
    LX4WatchedVariable* FindWatchedVariable(int id, int hint = 0);
    ControlVariable* FindControlVariable(const std::wstring& name);

    // Copies the values of the other list's variables of the same identifiers; without force only
    // the property groups the application reports active. With `changesOnly` a variable that
    // already holds the other's value is left alone (no change is told): the engine's private
    // copies of the layers, refreshed every frame: forced and with `changesOnly`, a copy from the
    // list copied last time returns at once while neither list has changed since. The variable
    // of identifier `keep` (0: none) keeps its own value.
    void CopyFrom(PropertyList& other, bool force, bool changesOnly = false, int keep = 0);
    // Sets EFFECT; an effect also resets up to four effect parameters to its defaults.
    void SetEffect(Effect* effect);

    // Binds each control variable to the assignable control-tree node of its name under path.
    void Attach(const std::wstring& path);
    void Detach();
    bool IsAttached() const { return attached_; }
    // Moves with every change of a value and every variable added or removed.
    uint64_t GetRevision() const { return revision_.load(std::memory_order_acquire); }
    void Empty();

    // A reference (effect, transition, visual) read from a file that nothing here could resolve:
    // kept as text until the variable is set again, so that saving writes it back unchanged.
    void KeepUnresolved(int id, const std::wstring& text);
    const std::wstring* GetUnresolved(int id) const;

    int GetControlVariableCount() const { return static_cast<int>(variables().controls.size()); }
    int GetWatchedVariableCount() const { return static_cast<int>(variables().watched.size()); }
    ControlVariable& GetControlVariable(int index) { return variables().controls[index]; }
    LX4WatchedVariable& GetWatchedVariable(int index) { return variables().watched[index]; }
    LXv4::Cell* GetOwner() const { return owner_; }

    void ObserverUpdate(Observable& observable, ObservableData* data) override;

    static float CopyModeToFloat(int mode);
    static int FloatToCopyMode(float value);
    static int OldFloatToCopyMode(float value);
    static float MaskingModeToFloat(int mode);
    static int FloatToMaskingMode(float value);
    static float PlaybackModeToFloat(int mode);
    static int FloatToPlaybackMode(float value);
    static float ShapeToFloat(int shape);
    static int FloatToShape(float value);
    static const wchar_t* GetBlendingModeString(int mode);
    static const wchar_t* GetMaskingModeString(int mode);
    static const wchar_t* GetPlaybackModeString(int mode);
    static const wchar_t* GetShapeString(int shape);
    static int GetBlendingModeFromString(const std::wstring& name);

private:
    struct Variables
    {
        ControlArray controls;
        WatchedArray watched;
    };
    // The variables, made on first use (a cell's defaults with them). The list is logically
    // unchanged by making them, so const readers may.
    Variables& variables() const;
    void addDefaultVariables();
    // Every change of a variable's value and every variable added or removed moves the revision.
    void changed() { revision_.fetch_add(1, std::memory_order_acq_rel); }

    mutable std::unique_ptr<Variables> variables_;
    mutable bool defaultsPending_ = false;
    // Set while a cell's defaults are being made: their first values notify nobody.
    bool makingDefaults_ = false;
    LXv4::Cell* owner_;
    bool attached_ = false;
    // Told apart from any list made before at the same address.
    const uint64_t serial_;
    std::atomic<uint64_t> revision_{0};
    // What the last forced copy of changes read: the other list, its revision, and this list's
    // revision right after.
    uint64_t copiedSerial_ = 0, copiedRevision_ = 0, revisionAfterCopy_ = 0;
    int copiedKeep_ = 0;
    std::vector<std::pair<int, std::wstring>> unresolved_;
};
