/*
 * Holds the variables of a cell or layer, tells the list's observers when one changes, and copies
 * whole lists into each other. Variables are made through the Add methods, which also make the
 * list observe them, so every change they report arrives in ObserverUpdate and moves the list's
 * revision. CopyFrom compares such revisions to skip a copy that would change nothing. A cell's
 * default variables are made only when variables() is first called, which nearly every method
 * does. The rest converts modes and shapes between enumeration values, the floats that variables
 * store and display names.
 */
#include "Model/PropertyList.h"

#include "Model/Control/ControlNode.h"
#include "Model/Control/ControlRoom.h"
#include "Model/FourCC.h"
#include "Model/ModelHost.h"
#include "Model/Vocabulary.h"

namespace
{
// Gives each list a number of its own, so CopyFrom can tell a new list from an earlier one that
// lived at the same address. Only uniqueness matters, so relaxed ordering is enough.
std::atomic<uint64_t> gNextSerial{1};
} // namespace

PropertyList::PropertyList(LXv4::Cell* owner)
    : owner_(owner), serial_(gNextSerial.fetch_add(1, std::memory_order_relaxed))
{
}

// The one way to the arrays that also makes pending defaults; going to variables_ directly, as
// Empty does, avoids making them. Const callers can trigger it too, hence the const_cast.
PropertyList::Variables& PropertyList::variables() const
{
    if (!variables_)
        variables_ = std::make_unique<Variables>();
    if (defaultsPending_)
    {
        // Cleared before the defaults are made, because the Add methods call variables() again and
        // would otherwise recurse without end.
        defaultsPending_ = false;
        auto& self = const_cast<PropertyList&>(*this);
        // While this is set, ObserverUpdate does not pass changes on. It is reset on an exception
        // as well, or the list would stay silent for good.
        self.makingDefaults_ = true;
        try
        {
            self.addDefaultVariables();
        }
        catch (...)
        {
            self.makingDefaults_ = false;
            throw;
        }
        self.makingDefaults_ = false;
    }
    return *variables_;
}

PropertyList::~PropertyList()
{
    Empty();
}

ControlVariable& PropertyList::AddControlVariable(const wchar_t* name, int id, PropertyGroup group,
                                                  float defaultValue, const wchar_t* displayName)
{
    // The call to variables() makes pending defaults first, so a variable added by hand comes
    // after them and the default order is kept. A full list is refused by an exception before
    // anything is added.
    if (variables().controls.size() >= kMaxControlVariables)
        throw std::bad_alloc();
    ControlVariable& v = variables().controls.emplace_back(name, id, group, defaultValue, displayName);
    // From here on the variable refers back to this list; Empty removes the observer before the
    // variable is destroyed.
    v.AddObserver(*this);
    changed();
    return v;
}

ControlVariable& PropertyList::AddControlVariable(const wchar_t* name, int id, PropertyGroup group,
                                                  int minimum, int maximum, int defaultValue,
                                                  const wchar_t* displayName)
{
    if (variables().controls.size() >= kMaxControlVariables)
        throw std::bad_alloc();
    ControlVariable& v =
        variables().controls.emplace_back(name, id, group, minimum, maximum, defaultValue, displayName);
    v.AddObserver(*this);
    changed();
    return v;
}

ControlVariable& PropertyList::AddFloatControlVariable(const wchar_t* name, int id, PropertyGroup group,
                                                       float defaultValue)
{
    ControlVariable& v = AddControlVariable(name, id, group, defaultValue, nullptr);
    // The list already observes the variable at this point, so a notification sent by this call
    // reaches ObserverUpdate. During the making of defaults it ends there.
    v.SetFloat(defaultValue);
    return v;
}

ControlVariable& PropertyList::AddIntControlVariable(const wchar_t* name, int id, PropertyGroup group,
                                                     int minimum, int maximum, int defaultValue)
{
    ControlVariable& v = AddControlVariable(name, id, group, minimum, maximum, defaultValue, nullptr);
    v.SetInt(defaultValue);
    return v;
}

namespace
{
// The common part of the overloads below: the limit, the construction and the observing. Moving
// the revision is left to the caller, since changed() belongs to the list.
template <class Array, class... Args>
LX4WatchedVariable& AddWatched(Array& array, Observer& list, Args&&... args)
{
    if (array.size() >= PropertyList::kMaxWatchedVariables)
        throw std::bad_alloc();
    LX4WatchedVariable& v = array.emplace_back(std::forward<Args>(args)...);
    v.AddObserver(list);
    return v;
}
} // namespace

LX4WatchedVariable& PropertyList::AddLX4WatchedVariable(const wchar_t* name, int id, PropertyGroup group,
                                                        int value)
{
    LX4WatchedVariable& v = AddWatched(variables().watched, *this, name, id, group, value);
    changed();
    return v;
}

LX4WatchedVariable& PropertyList::AddLX4WatchedVariable(const wchar_t* name, int id, PropertyGroup group,
                                                        float value)
{
    LX4WatchedVariable& v = AddWatched(variables().watched, *this, name, id, group, value);
    changed();
    return v;
}

LX4WatchedVariable& PropertyList::AddLX4WatchedVariable(const wchar_t* name, int id, PropertyGroup group,
                                                        const wchar_t* value)
{
    LX4WatchedVariable& v = AddWatched(variables().watched, *this, name, id, group, value);
    changed();
    return v;
}

LX4WatchedVariable& PropertyList::AddLX4WatchedVariable(const wchar_t* name, int id, PropertyGroup group,
                                                        void* value)
{
    LX4WatchedVariable& v = AddWatched(variables().watched, *this, name, id, group, value);
    changed();
    return v;
}

LX4WatchedVariable& PropertyList::AddLX4WatchedVariable(const wchar_t* name, int id, PropertyGroup group,
                                                        wchar_t** choices, int count, int selection)
{
    LX4WatchedVariable& v =
        AddWatched(variables().watched, *this, name, id, group, choices, count, selection);
    changed();
    return v;
}

// Asked twice before the first use, a list with an owner still makes its defaults once. A list
// without an owner gets them immediately.
void PropertyList::AddDefaultVariables()
{
    // A cell's defaults wait for their first use, unless it already holds variables.
    if (owner_ && (!variables_ || (variables_->controls.empty() && variables_->watched.empty())))
    {
        defaultsPending_ = true;
        return;
    }
    addDefaultVariables();
}

void PropertyList::addDefaultVariables()
{
    // The cast picks the overload for pointers; a bare nullptr would fit the text overload equally
    // well and not compile. Keep the order of these calls the same for all lists, as CopyFrom is
    // fastest when both hold their variables in one order.
    AddLX4WatchedVariable(L"VISUAL", VarID::VISUAL, PropertyGroup_Visual, static_cast<void*>(nullptr));
    AddLX4WatchedVariable(L"EFFECT", VarID::EFFECT, PropertyGroup_Effect, static_cast<void*>(nullptr));
    AddLX4WatchedVariable(L"TRANSITION", VarID::TRANSITION, PropertyGroup_Transition,
                          static_cast<void*>(nullptr));
    AddLX4WatchedVariable(L"TEXT", VarID::TEXT, PropertyGroup_Visual, L"TEXT");
    AddLX4WatchedVariable(L"PRIORITY", VarID::PRIORITY, PropertyGroup_Visual, 0);
    AddLX4WatchedVariable(L"LAYERASSIGN", VarID::LAYERASSIGN, PropertyGroup_Visual, 0);
    const ControlVariableEntry* entries = Vocabulary::ControlVariables();
    for (int i = 0; i < Vocabulary::kControlCount; ++i)
    {
        const ControlVariableEntry& e = entries[i];
        if (e.isInt)
            AddIntControlVariable(e.name, e.id, e.group, e.minimum, e.maximum,
                                  static_cast<int>(e.defaultValue));
        else
            AddFloatControlVariable(e.name, e.id, e.group, e.defaultValue);
    }
}

// Control variables are searched first, so they win if both arrays hold the same identifier.
WatchedVariable* PropertyList::FindVariable(int id)
{
    if (ControlVariable* v = FindControlVariable(id))
        return v;
    return FindWatchedVariable(id);
}

// The hint is a guess at the position and is verified against the identifier, so a wrong one costs
// a linear search but never returns the wrong variable. A negative or too large hint is ignored.
ControlVariable* PropertyList::FindControlVariable(int id, int hint)
{
    ControlArray& controls = variables().controls;
    if (hint >= 0 && hint < static_cast<int>(controls.size()) && controls[hint].GetID() == id)
        return &controls[hint];
    for (ControlVariable& v : controls)
        if (v.GetID() == id)
            return &v;
    return nullptr;
}

LX4WatchedVariable* PropertyList::FindWatchedVariable(int id, int hint)
{
    WatchedArray& watched = variables().watched;
    if (hint >= 0 && hint < static_cast<int>(watched.size()) && watched[hint].GetID() == id)
        return &watched[hint];
    for (LX4WatchedVariable& v : watched)
        if (v.GetID() == id)
            return &v;
    return nullptr;
}

// An exact, case-sensitive comparison; variables without a name are passed over.
ControlVariable* PropertyList::FindControlVariable(const std::wstring& name)
{
    for (ControlVariable& v : variables().controls)
        if (v.GetName() && name == v.GetName())
            return &v;
    return nullptr;
}

namespace
{
// Copies `theirs` into `mine` variable by variable. Lists made alike hold their variables in the
// same order, so both are walked side by side and a variable is looked up by its identifier only
// where the orders differ; the engine copies every layer this way each frame.
template <class Array, class Find>
void CopyVariables(Array& mine, Array& theirs, bool force, bool changesOnly, int keep, Find find)
{
    // The host is needed only to ask for active groups. A forced copy ignores groups, and the test
    // below does not reach the null pointer then.
    ModelHost* host = force ? nullptr : &ModelHost::Get();
    // A copy's observers could add to the other list, which would move its end: the walk side by
    // side then stops and lookups go on by identifier.
    const size_t count = theirs.size();
    auto other = theirs.begin();
    bool walking = true;
    int index = 0;
    for (auto& v : mine)
    {
        const int here = index++;
        // Once false it stays false, and the iterator is not touched again. The position is still
        // passed on as the hint for the lookup.
        walking = walking && theirs.size() == count && static_cast<size_t>(here) < count;
        auto* source = walking && other->GetID() == v.GetID() ? &*other : nullptr;
        // Advanced before the test that may skip this variable; otherwise one skipped variable
        // would put the two lists out of step.
        if (walking)
            ++other;
        if (v.GetID() == keep || (!force && !host->IsPropertyGroupActive(v.GetPropertyGroup())))
            continue;
        if (!source)
            source = find(v.GetID(), here);
        // A variable the other list lacks keeps its value. With changesOnly an equal value is not
        // written, which spares the observers a notification.
        if (source && !(changesOnly && v.Holds(*source)))
            v.CopyFrom(*source);
    }
}
} // namespace

void PropertyList::CopyFrom(PropertyList& other, bool force, bool changesOnly, int keep)
{
    // Read before copying: a change made meanwhile moves it again and is copied next time.
    const uint64_t theirs = other.revision_.load(std::memory_order_acquire);
    // Only a forced copy of changes may be skipped next time. An unforced one also depends on
    // which property groups are active, and the revisions do not tell when that changes.
    const bool refresh = force && changesOnly && &other != this;
    // All four must match: the same source, the same kept variable, no change in the source and
    // none here. If the source stood at 7 and this list at 12 after the last copy, 7 and 12 mean
    // nothing to do, while 13 here means a value was changed since and must be copied over again.
    if (refresh && copiedSerial_ == other.serial_ && copiedKeep_ == keep && copiedRevision_ == theirs &&
        revision_.load(std::memory_order_acquire) == revisionAfterCopy_)
        return;
    CopyVariables(variables().controls, other.variables().controls, force, changesOnly, keep,
                  [&](int id, int hint) { return other.FindControlVariable(id, hint); });
    CopyVariables(variables().watched, other.variables().watched, force, changesOnly, keep,
                  [&](int id, int hint) { return other.FindWatchedVariable(id, hint); });
    if (!refresh)
        return;
    copiedSerial_ = other.serial_;
    copiedKeep_ = keep;
    copiedRevision_ = theirs;
    // Read after the copy, because the copied values move this list's own revision through
    // ObserverUpdate.
    revisionAfterCopy_ = revision_.load(std::memory_order_acquire);
}

// Choosing an effect also sets its parameters to that effect's defaults, so values meant to differ
// must be set afterwards. An effect with two parameters changes the first two and leaves the
// others alone. Null clears the pointer and keeps all parameters.
void PropertyList::SetEffect(Effect* effect)
{
    if (LX4WatchedVariable* v = FindWatchedVariable(VarID::EFFECT))
        v->SetPointer(effect);
    if (!effect)
        return;
    ModelHost& host = ModelHost::Get();
    int n = host.GetEffectParameterCount(effect);
    if (n > 4)
        n = 4;
    static const int params[4] = {VarID::FXPARAM1, VarID::FXPARAM2, VarID::FXPARAM3, VarID::FXPARAM4};
    for (int i = 0; i < n; ++i)
        if (ControlVariable* p = FindControlVariable(params[i], 0))
            p->SetFloat(host.GetEffectParameterDefault(effect, i));
}

void PropertyList::Attach(const std::wstring& path)
{
    if (attached_)
        return;
    // Set even when the path leads to no node, so another Attach has an effect only after Detach.
    attached_ = true;
    ControlNode* node = T_Singleton<ControlRoom>::Instance()->GetRoot().FindChild(path, false);
    if (!node)
        return;
    for (ControlVariable& v : variables().controls)
    {
        // Variables are matched to child nodes by name. One without a node or an assignable
        // channel simply stays unattached.
        ControlNode* child = node->FindChild(v.GetName(), false);
        if (Channel* channel = child ? child->GetAssignableChannel() : nullptr)
            v.Attach(*channel);
    }
}

void PropertyList::Detach()
{
    if (!attached_)
        return;
    attached_ = false;
    for (ControlVariable& v : variables().controls)
        v.Detach();
}

void PropertyList::Empty()
{
    changed();
    // Detach must run while the variables still exist. For a list that was never attached it
    // returns at once and so does not make pending defaults just to discard them.
    Detach();
    // Defaults never made are simply not made.
    defaultsPending_ = false;
    if (variables_)
    {
        // Observers are removed one by one before the arrays go, so no variable is destroyed while
        // it still refers to this list.
        for (ControlVariable& v : variables_->controls)
            v.RemoveObserver(*this);
        for (LX4WatchedVariable& v : variables_->watched)
            v.RemoveObserver(*this);
        variables_.reset();
    }
    unresolved_.clear();
}

// Holds one text for each identifier, the latest replacing the one before. Call it after the
// variable has been set, because a notification from that variable drops the text.
void PropertyList::KeepUnresolved(int id, const std::wstring& text)
{
    for (auto& entry : unresolved_)
        if (entry.first == id)
        {
            entry.second = text;
            return;
        }
    unresolved_.emplace_back(id, text);
}

const std::wstring* PropertyList::GetUnresolved(int id) const
{
    for (const auto& entry : unresolved_)
        if (entry.first == id)
            return &entry.second;
    return nullptr;
}

void PropertyList::ObserverUpdate(Observable& observable, ObservableData*)
{
    // Comes before every early return: the revision has to move even for defaults being made, or
    // CopyFrom could take a changed list for an unchanged one.
    changed();
    if (makingDefaults_)
        return;
    auto* variable = dynamic_cast<WatchedVariable*>(&observable);
    if (!variable)
        return;
    // Any new value replaces what a file named but nothing resolved.
    for (auto it = unresolved_.begin(); it != unresolved_.end(); ++it)
        if (it->first == variable->GetID())
        {
            // Removed before the observers are told, so they no longer find the old text when they
            // ask. The loop ends here because erasing invalidates the iterator and an identifier
            // occurs once.
            unresolved_.erase(it);
            break;
        }
    SetChanged();
    PropertyChangedEvent event(*this, *variable);
    NotifyObservers(&event);
}

// Blend modes are spread over 0..1 in steps of 4/127, each value 2/127 inside its step.
float PropertyList::CopyModeToFloat(int mode)
{
    if (mode < 0 || mode > 22)
        return 0.0f;
    return static_cast<float>(mode) * 4.0f / 127.0f + 0.015748031f;
}

int PropertyList::FloatToCopyMode(float value)
{
    // Written as a negation so that NaN also ends up as mode 0.
    if (!(value >= 0.0f))
        return 0;
    if (value > 1.0f)
        value = 1.0f;
    // Undoes CopyModeToFloat: mode 1 is stored as about 0.047, which gives 1.5 here and is cut to
    // 1. Modes 14 to 22 do not survive the round trip, since they are limited to 13.
    int mode = static_cast<int>(value * 127.0f * 0.25f);
    // The user interface offers modes up to Minimum only.
    return mode < 13 ? mode : 13;
}

// Cuts the range into sixths, whose results are the same mode numbers as in kBlendNames: 0.4 lies
// between a third and a half and gives 4, Substraction.
int PropertyList::OldFloatToCopyMode(float value)
{
    if (value < 1.0f / 6.0f)
        return 0;
    if (value < 1.0f / 3.0f)
        return 3;
    if (value < 0.5f)
        return 4;
    if (value < 2.0f / 3.0f)
        return 2;
    if (value < 5.0f / 6.0f)
        return 12;
    return 13;
}

float PropertyList::MaskingModeToFloat(int mode)
{
    // Each value lies 0.01 above the lower edge of its fifth in FloatToMaskingMode, so rounding
    // cannot move it into the next one: mode 2 is 0.41 and reads back as 2. An unknown mode
    // becomes 0.0, which reads as 0.
    static const float values[5] = {0.01f, 0.21f, 0.41f, 0.61f, 0.81f};
    return (mode >= 0 && mode < 5) ? values[mode] : 0.0f;
}

int PropertyList::FloatToMaskingMode(float value)
{
    if (value < 0.2f)
        return 0;
    if (value < 0.4f)
        return 1;
    if (value < 0.6f)
        return 2;
    if (value < 0.8f)
        return 3;
    return 4;
}

float PropertyList::PlaybackModeToFloat(int mode)
{
    // Each value lies 0.01 inside the interval that FloatToPlaybackMode assigns to the mode. Mode
    // 1 is 2/11 plus 0.01, the third interval, and mode 2 is in the second. Change both tables
    // together.
    static const float values[11] = {0.01f,       0.1918182f,  0.10090909f, 0.28272727f,
                                     0.37363636f, 0.46454546f, 0.55545455f, 0.6463636f,
                                     0.73727274f, 0.9190909f,  0.8281818f};
    return (mode >= 0 && mode <= 10) ? values[mode] : 0.0f;
}

int PropertyList::FloatToPlaybackMode(float value)
{
    // The axis is cut into eleven intervals whose order differs from the enumeration's.
    static const int modes[11] = {0, 2, 1, 3, 4, 5, 6, 7, 8, 10, 9};
    // Finds the first upper edge above the value: 0.15 is not below 1/11 but is below 2/11, so
    // entry 1 applies and the mode is 2. From 10/11 upwards the last entry, mode 9, is used.
    for (int k = 1; k <= 10; ++k)
        if (value < static_cast<float>(k) / 11.0f)
            return modes[k - 1];
    return modes[10];
}

// Only shapes 0 to 2 have a value of their own, just inside the thirds that FloatToShape cuts; any
// other number is stored like shape 0.
float PropertyList::ShapeToFloat(int shape)
{
    if (shape == 1)
        return 0.34333333f;
    if (shape == 2)
        return 0.6766667f;
    return 0.01f;
}

int PropertyList::FloatToShape(float value)
{
    if (value < 1.0f / 3.0f)
        return 0;
    if (value < 2.0f / 3.0f)
        return 1;
    return 2;
}

namespace
{
// The position in each table is the enumeration value, so entries must not be reordered.
// GetBlendingModeFromString compares with these exact spellings, and a name stored elsewhere stops
// matching once one is altered.
const wchar_t* const kBlendNames[23] = {
    L"Copy",        L"Invert",     L"Multiply",    L"Addition",        L"Substraction", L"Difference",
    L"Exclusion",   L"Darken",     L"Lighten",     L"Invert Multiply", L"Pin Light",    L"Hard mix",
    L"Maximum",     L"Minimum",    L"Screen",      L"Overlay",         L"Hard Light",   L"Soft Light",
    L"Color Dodge", L"Color Burn", L"Linear Burn", L"Vivid Light",     L"Linear Light"};
const wchar_t* const kMaskNames[5] = {L"None", L"Luminance Band-Reject", L"Luminance Band-Pass",
                                      L"Chrominance Band-Reject", L"Chrominance Band-Pass"};
const wchar_t* const kPlaybackNames[9] = {L"Loop forward",
                                          L"Once forward",
                                          L"Loop backward",
                                          L"Once backward",
                                          L"Ping-pong",
                                          L"Show in frame",
                                          L"Show last frame",
                                          L"Once forward and freeze",
                                          L"Once backward and freeze"};
const wchar_t* const kShapeNames[6] = {L"Plane", L"Cube", L"Sphere", L"Cylinder", L"Thorus", L"Disc"};
} // namespace

// Like the three functions after it, returns a static text that the caller must not free, and
// never null: a number outside the table gives the question marks.
const wchar_t* PropertyList::GetBlendingModeString(int mode)
{
    return (mode >= 0 && mode < 23) ? kBlendNames[mode] : L"???";
}

const wchar_t* PropertyList::GetMaskingModeString(int mode)
{
    return (mode >= 0 && mode < 5) ? kMaskNames[mode] : L"???";
}

const wchar_t* PropertyList::GetPlaybackModeString(int mode)
{
    return (mode >= 0 && mode < 9) ? kPlaybackNames[mode] : L"???";
}

const wchar_t* PropertyList::GetShapeString(int shape)
{
    return (shape >= 0 && shape < 6) ? kShapeNames[shape] : L"???";
}

int PropertyList::GetBlendingModeFromString(const std::wstring& name)
{
    for (int m = 0; m < 23; ++m)
        if (name == kBlendNames[m])
            return m;
    // One past the last mode means the name is unknown. CopyModeToFloat turns 23 into 0.0, so a
    // caller that does not check for it ends up with Copy.
    return 23;
}
