/*
 * Keeps a group of displays that act as one surface: its outputs, their arrangement in columns and
 * rows, their common resolution, and the virtual screens shown on them. A change of resolution,
 * screen mode or enabled state goes into displayInfo_, then to each output, then to the group's
 * observers where asked; a new resolution also regenerates the canvas zones. The group owns its
 * outputs and holds references on its virtual screens and test image, which Destroy gives up.
 * Loading runs in a fixed order, because later steps look up what earlier ones restored.
 */
#include "Model/TQOutputGroup.h"

#include "LibBase/System/Debug/TQLog.h"
#include "Model/IDService.h"
#include "Model/TQCanvas.h"
#include "Model/TQOutput.h"
#include "Model/TQOutputManager.h"
#include "Model/TQText.h"
#include "Model/VirtualScreen/TQVirtualScreenOutput.h"
#include "Model/VirtualScreen/TQVirtualScreenSampling.h"
#include "Model/VisualSources/TQSource.h"
#include "Persistency/TQFiles.h"
#include "Model/VisualSources/TQImageSource.h"
#include "Model/VisualSources/TQSourcePool.h"

#include <tinyxml2.h>

#include <algorithm>
#include <cstring>

namespace TQ
{

namespace
{

void Log(const wchar_t* text)
{
    TQLog::UserLog(__FILE__, __LINE__, L"%ls", text);
}

} // namespace

// The refresh rate takes no part, so modes of equal size compare as equivalent and a stable sort
// leaves them in their given order.
bool CompareTQResolution(const TQResolution& a, const TQResolution& b)
{
    if (a.width != b.width)
        return a.width < b.width;
    return a.height < b.height;
}

std::vector<Dimensions> ScreenArrangement::GetPossibleDimensions(unsigned int count)
{
    std::vector<Dimensions> out;
    // Each divisor of the count gives one full grid: 6 yields 1x6, 2x3, 3x2 and 6x1, while 0
    // yields nothing.
    for (unsigned int columns = 1; columns <= count; ++columns)
        if (count % columns == 0)
            out.push_back(Dimensions{static_cast<int>(columns), static_cast<int>(count / columns)});
    return out;
}

void ScreenArrangement::Init(int columns, int rows)
{
    Clear();
    size = GPU::Vector2DI(columns, rows);
    // Id 0 marks a place without an output. A size that is not positive in both directions leaves
    // the list of ids empty.
    if (columns > 0 && rows > 0)
        ids.assign(static_cast<size_t>(columns) * static_cast<size_t>(rows), 0u);
}

void ScreenArrangement::Clear()
{
    size = GPU::Vector2DI(0, 0);
    ids.clear();
}

bool ScreenArrangement::GetScreenPosition(unsigned int id, int& column, int& row) const
{
    auto it = std::find(ids.begin(), ids.end(), id);
    if (it == ids.end() || size.x <= 0)
        return false;
    // Places are numbered row by row: with 3 columns, index 4 is column 1, row 1.
    const int i = static_cast<int>(it - ids.begin());
    column = i % size.x;
    row = i / size.x;
    return true;
}

void OutputGroupDisplayInfo::Init()
{
    // A width and height of 0 mean that no resolution is chosen yet, which is what
    // UpdateDefaultResolution tests.
    customWidth = customHeight = customRefreshRate = 0;
    screenMode = enabled = usesCustomResolution = 0;
    currentResolutionIndex = 0;
    width = height = refreshRate = 0;
    aspect = GPU::Vector2DF(0.0f, 0.0f);
    displaySpan = GPU::Vector2DI(1, 1);
    // These common sizes at 60 Hz serve until MergeSupportedResolutionLists puts a display's own
    // modes in their place.
    static const int list[][2] = {{640, 480},   {800, 600},   {1024, 768},  {1280, 768},  {1280, 1024},
                                  {1366, 768},  {1440, 900},  {1600, 900},  {1600, 1200}, {1680, 1050},
                                  {1920, 1080}, {1920, 1200}, {2048, 1152}, {2560, 1440}, {2560, 1600}};
    supportedResolutions.clear();
    for (const auto& r : list)
        supportedResolutions.push_back(TQResolution{r[0], r[1], 60});
}

int OutputGroupDisplayInfo::RecalcCurrentResolutionIndex()
{
    // Size and rate must all match, and the first match wins. The result, -1 for none, is returned
    // in any case but stored only while no custom resolution is in use.
    int found = -1;
    for (size_t i = 0; i < supportedResolutions.size(); ++i)
    {
        const TQResolution& r = supportedResolutions[i];
        if (r.width == static_cast<int>(width) && r.height == static_cast<int>(height) &&
            r.refreshRate == static_cast<int>(refreshRate))
        {
            found = static_cast<int>(i);
            break;
        }
    }
    if (!usesCustomResolution)
        currentResolutionIndex = found;
    return found;
}

TQOutputGroup::TQOutputGroup(TQOutputManager& manager, unsigned int id, bool draft)
    : Persistent("OUTPUT_GROUP"), id_(id), draft_(draft), manager_(&manager), canvas_(manager.GetCanvas())
{
    displayInfo_.Init();
}

TQOutputGroup::~TQOutputGroup()
{
    Destroy();
}

int TQOutputGroup::Release()
{
    // The count is copied to a local because the member is gone after the delete. A caller that
    // gets 0 back must not touch the group again.
    const int count = --refCount_;
    if (count == 0)
        delete this;
    return count;
}

void TQOutputGroup::Destroy()
{
    // The order list holds references of its own, separate from those released for vsOutputs_
    // below.
    for (TQVirtualScreenOutput* o : zOrder_)
        o->Release();
    zOrder_.clear();
    if (manager_)
        manager_->RemoveVirtualScreenSamplingZOrderOfGroup(id_);
    // Sampling sides first: each lets go of its output side, which then goes last.
    for (auto& [id, s] : vsSamplings_)
    {
        s->Destroy();
        s->Release();
    }
    vsSamplings_.clear();
    for (auto& [id, o] : vsOutputs_)
    {
        o->Destroy();
        o->Release();
    }
    vsOutputs_.clear();
    // Outputs are not reference counted: the group deletes them, and each gives its id back as it
    // goes.
    for (auto& [id, o] : outputs_)
        delete o;
    outputs_.clear();
    arrangement_.Clear();
    if (testScreenSource_)
    {
        testScreenSource_->Release();
        testScreenSource_ = nullptr;
    }
    vsManagementNotifier.RemoveAllCallbacks();
    descriptionNotifier.RemoveAllCallbacks();
    propertyNotifier.RemoveAllCallbacks();
    gridNotifier.RemoveAllCallbacks();
    manager_ = nullptr;
    // The id is free again once the group is out of the document: a mapping read again names it.
    if (holdsId_)
        IDService::ReleaseID(id_);
    // The destructor runs Destroy again; without this the id would be released twice, perhaps
    // after another object had claimed it.
    holdsId_ = false;
}

void TQOutputGroup::SetName(const std::string& name, bool notify)
{
    name_ = name;
    if (notify)
    {
        TQOutputGroupDescriptionNotifier::Data d;
        d.kind = 1;
        d.name = name_;
        descriptionNotifier.NotifyObservers(&d);
    }
}

void TQOutputGroup::UpdateName(bool notify)
{
    // An empty arrangement makes updateDefaultSceenArrangement, which Update calls next, lay the
    // outputs out afresh in one row.
    arrangement_.Clear();
    if (outputs_.empty())
        return;
    std::string name;
    if (outputs_.size() == 1)
    {
        const TQOutput* o = outputs_.begin()->second;
        // A single output lends the group the name of its display, or its own name while it is
        // disconnected.
        name = o->GetGPUAdapterOutput() ? TQText::EncodeUtf8(o->GetGPUAdapterOutput()->name) : o->GetName();
    }
    else
    {
        std::vector<std::string> names;
        for (const auto& [id, o] : outputs_)
            names.push_back(o->GetGPUName());
        // Sorted so that the name does not depend on the order of the outputs: B1 and A2 give "A2
        // B1 Group".
        std::sort(names.begin(), names.end());
        for (size_t i = 0; i < names.size(); ++i)
            name += (i ? " " : "") + names[i];
        name += " Group";
    }
    SetName(name, notify);
}

void TQOutputGroup::Update(bool notify)
{
    // The order matters: naming clears the arrangement, the next call rebuilds it, and the
    // resolution step may regenerate the canvas zones, which should find the arrangement in place.
    UpdateName(notify);
    updateDefaultSceenArrangement();
    UpdateDefaultResolution(true);
}

void TQOutputGroup::sendOutputManagement(int32_t kind, unsigned int outputId, const std::string& name)
{
    OutputManagementNotifier::Data d;
    d.kind = kind;
    d.groupId = id_;
    d.outputId = outputId;
    // Observers get the arrangement as it stands at this moment, so callers update it before
    // sending.
    d.arrangementSize = arrangement_.size;
    d.arrangementIds = arrangement_.ids;
    d.name = name;
    outputManagementNotifier.NotifyObservers(&d);
}

unsigned int TQOutputGroup::CreateNewOutput(const std::string& name, const TQDisplaySettingsOutputRef& dso,
                                            const TQAdapterOutput* adapterOutput, int adapterIndex,
                                            int outputIndex, const std::vector<TQDisplayMode>* modes)
{
    // Read before AttachOutput, which clears the flag.
    const bool firstOutput = noOutputYet_;
    // Ids are unique among every live object of the document, so no output here can have it.
    const unsigned int id = IDService::ClaimNewID();
    auto* output = new TQOutput(id, id_, name);
    output->SetDisplaySettingsOutput(dso);
    // Attached silently and before its display is set: no modes are merged inside, and the Created
    // notification goes out below once the output is complete.
    AttachOutput(output, false);
    output->SetScreenMode(displayInfo_.screenMode);
    output->SetGPUAdapterOutput(adapterOutput, static_cast<unsigned>(adapterIndex),
                                static_cast<unsigned>(outputIndex));
    MergeSupportedResolutionLists(modes);
    sendOutputManagement(OutputManagementNotifier::Kind_Created, id, name);
    // For the first output the display's current mode may become the group's resolution. Later
    // ones leave a chosen resolution alone, and if there is still none it comes from the list.
    UpdateDefaultResolution(firstOutput);
    return id;
}

void TQOutputGroup::AttachOutput(TQOutput* output, bool notify)
{
    if (!output)
        return;
    // The same object may be attached again. A different object with a used id is refused and
    // stays with the caller, whereas an accepted output belongs to the group from here on.
    if (outputs_.count(output->GetId()) && outputs_[output->GetId()] != output)
    {
        Log(L"Error during output Output creation : ID already exists");
        return;
    }
    noOutputYet_ = false;
    outputs_[output->GetId()] = output;
    output->SetGroupId(id_);
    // The newcomer takes over the group's enabled state, whatever its own was.
    output->SetEnable(displayInfo_.enabled != 0);
    if (output->GetGPUAdapterOutput())
        MergeSupportedResolutionLists(&output->GetGPUAdapterOutput()->modes);
    updateDefaultSceenArrangement();
    if (notify)
        sendOutputManagement(OutputManagementNotifier::Kind_Attached, output->GetId(), output->GetName());
}

TQOutput* TQOutputGroup::DetachOutput(unsigned int id, bool notify)
{
    auto it = outputs_.find(id);
    if (it == outputs_.end())
        return nullptr;
    // Ownership passes to the caller, who must attach the output elsewhere or delete it. It keeps
    // this group's id until another group attaches it.
    TQOutput* output = it->second;
    outputs_.erase(it);
    // Attaching replaces the group's modes with the new display's, so a group that gives an output
    // back (an ungrouping, an output dragged away) takes its own displays' modes again: it would
    // otherwise list only the departed display's and choose none of them.
    for (const auto& [remainingId, remaining] : outputs_)
        if (remaining->GetGPUAdapterOutput())
            MergeSupportedResolutionLists(&remaining->GetGPUAdapterOutput()->modes);
    updateDefaultSceenArrangement();
    if (notify)
        sendOutputManagement(OutputManagementNotifier::Kind_Detached, id, output->GetName());
    return output;
}

TQOutput* TQOutputGroup::GetOutput(unsigned int id) const
{
    auto it = outputs_.find(id);
    return it == outputs_.end() ? nullptr : it->second;
}

bool TQOutputGroup::AreSomeOutputsConnectedToDisplays() const
{
    for (const auto& [id, o] : outputs_)
        if (o->GetGPUAdapterOutput())
            return true;
    return false;
}

bool TQOutputGroup::AreAllOutputsConnectedToDisplays() const
{
    // An empty group counts as not connected; the loop below would find no counterexample and
    // report true.
    if (outputs_.empty())
        return false;
    for (const auto& [id, o] : outputs_)
        if (!o->GetGPUAdapterOutput())
            return false;
    return true;
}

void TQOutputGroup::recalcAspect()
{
    // A side of 0 counts as 1, which avoids a division by zero. The aspect is that of one display,
    // not of the arrangement: 1920 by 1080 gives about 1.78 and 0.5625.
    const float w = displayInfo_.width ? static_cast<float>(displayInfo_.width) : 1.0f;
    const float h = displayInfo_.height ? static_cast<float>(displayInfo_.height) : 1.0f;
    displayInfo_.aspect = GPU::Vector2DF(w / h, h / w);
}

int TQOutputGroup::SetGroupResolution(int width, int height, bool custom, unsigned int index)
{
    if (custom)
    {
        displayInfo_.customWidth = static_cast<unsigned int>(width);
        displayInfo_.customHeight = static_cast<unsigned int>(height);
        // The rate comes from customRefreshRate, so a caller that wants a certain rate has to
        // store it there first. The index is ignored in this branch.
        displayInfo_.refreshRate = displayInfo_.customRefreshRate;
        displayInfo_.width = static_cast<unsigned int>(width);
        displayInfo_.height = static_cast<unsigned int>(height);
    }
    else
    {
        // An index outside the list changes nothing and sends nothing.
        if (index >= displayInfo_.supportedResolutions.size())
            return 0;
        displayInfo_.currentResolutionIndex = static_cast<int>(index);
        // The group takes its size from the list entry while the outputs below get the arguments,
        // so a caller has to pass the size of the entry it names.
        const TQResolution& r = displayInfo_.supportedResolutions[index];
        displayInfo_.width = static_cast<unsigned int>(r.width);
        displayInfo_.height = static_cast<unsigned int>(r.height);
        displayInfo_.refreshRate = static_cast<unsigned int>(r.refreshRate);
    }
    displayInfo_.usesCustomResolution = custom ? 1 : 0;
    // Limits are applied before the aspect is worked out, so the aspect belongs to the lowered
    // size.
    checkForValidCustomResolution(displayInfo_);
    recalcAspect();
    for (auto& [id, o] : outputs_)
        o->SetResolution(width, height, static_cast<int>(displayInfo_.refreshRate));
    sendGroupDisplaySettingsNotification({GroupDisplaySettingsNotifier::Kind_Resolution});
    AspectRatioGroupHasChanged();
    if (!canvas_)
        return 0;
    // Comes last, when the size, the aspect and the outputs all have their new values.
    return canvas_->RegenerateCanvasZones(this, true);
}

int TQOutputGroup::SetGroupResolution(const TQResolution& r)
{
    for (size_t i = 0; i < displayInfo_.supportedResolutions.size(); ++i)
    {
        const TQResolution& s = displayInfo_.supportedResolutions[i];
        // A mode in the list is chosen by its index, and the rate must match too. Anything else
        // becomes a custom resolution.
        if (s.width == r.width && s.height == r.height && s.refreshRate == r.refreshRate)
            return SetGroupResolution(r.width, r.height, false, static_cast<unsigned int>(i));
    }
    return SetGroupResolution(r.width, r.height, true, 0xFFFFFFFFu);
}

GPU::Vector2DI TQOutputGroup::GetGroupResolution() const
{
    // Covers the whole arrangement: two columns of 1920 by 1080 give 3840 by 1080. A cleared
    // arrangement has size 0 by 0 and counts as one display.
    return GPU::Vector2DI(static_cast<int>(displayInfo_.width) * std::max(1, arrangement_.size.x),
                          static_cast<int>(displayInfo_.height) * std::max(1, arrangement_.size.y));
}

GPU::Vector2DF TQOutputGroup::GetGroupAspectRatio() const
{
    const GPU::Vector2DI r = GetGroupResolution();
    const float w = r.x > 0 ? static_cast<float>(r.x) : 1.0f, h = r.y > 0 ? static_cast<float>(r.y) : 1.0f;
    return GPU::Vector2DF(w / h, h / w);
}

bool TQOutputGroup::checkForValidCustomResolution(OutputGroupDisplayInfo& info)
{
    bool lowered = false;
    for (const auto& [id, o] : outputs_)
    {
        // Every connected display lowers the sizes to its own limit, so the smallest limit wins: a
        // width of 20000 with limits of 16384 and 8192 ends as 8192. The sides are lowered
        // separately, which can change the aspect. Disconnected outputs set no limit.
        const TQAdapterOutput* a = o->GetGPUAdapterOutput();
        if (!a)
            continue;
        // At least 1, so that a limit of 0 cannot reduce a size to nothing.
        const unsigned int m = static_cast<unsigned int>(std::max(1, a->maxTextureSize));
        auto lower = [&](unsigned int& v, bool onlyNonZero)
        {
            if ((!onlyNonZero || v != 0) && v > m)
            {
                v = m;
                lowered = true;
            }
        };
        lower(info.customWidth, true);
        lower(info.customHeight, true);
        lower(info.width, false);
        lower(info.height, false);
    }
    return lowered;
}

void TQOutputGroup::sendGroupDisplaySettingsNotification(const GroupDisplaySettingsUpdate& update)
{
    GroupDisplaySettingsNotifier::Data d;
    d.kind = update.kind;
    d.groupId = id_;
    // Points at the group's live data, so observers must not keep it beyond the notification. The
    // list below shares the outputs' settings entries and has a null for an output without one.
    d.info = &displayInfo_;
    for (const auto& [id, o] : outputs_)
        d.outputs.push_back(o->GetDisplaySettingsOutput());
    groupDisplaySettingsNotifier.NotifyObservers(&d);
}

void TQOutputGroup::SetGroupScreenMode(int mode)
{
    // Kept in the group as well, because CreateNewOutput hands it to outputs made later.
    displayInfo_.screenMode = mode;
    for (auto& [id, o] : outputs_)
        o->SetScreenMode(mode);
    sendGroupDisplaySettingsNotification({GroupDisplaySettingsNotifier::Kind_ScreenMode});
}

int TQOutputGroup::SetEnable(bool enable, bool notify)
{
    displayInfo_.enabled = enable ? 1 : 0;
    for (auto& [id, o] : outputs_)
        o->SetEnable(enable);
    // The flag silences just the group's own notification; each output with a settings entry has
    // already sent its own.
    if (notify)
        sendGroupDisplaySettingsNotification({GroupDisplaySettingsNotifier::Kind_Enabled});
    return 0;
}

void TQOutputGroup::SetDisplaySpan(const GPU::Vector2DI& span)
{
    displayInfo_.displaySpan = span;
    sendGroupDisplaySettingsNotification({GroupDisplaySettingsNotifier::Kind_DisplaySpan});
}

void TQOutputGroup::SetClose(bool closed)
{
    closed_ = closed;
    if (closed)
    {
        SetEnable(false, true);
        // The ids are collected first, so that removing screens cannot disturb the loop over
        // vsOutputs_. Opening the group again brings back neither the screens nor the enabled
        // state.
        std::vector<unsigned int> ids;
        for (const auto& [id, o] : vsOutputs_)
            if (!o->IsRemoved())
                ids.push_back(id);
        for (unsigned int id : ids)
            RemoveVirtualScreen(true, id);
    }
    TQOutputGroupDescriptionNotifier::Data d;
    d.kind = 2;
    d.closed = closed;
    descriptionNotifier.NotifyObservers(&d);
}

void TQOutputGroup::SetScreenArrangement(const ScreenArrangement& a)
{
    if (a == arrangement_)
        return;
    arrangement_ = a;
    // The extent stays at least 1 by 1, because OutputTransformation uses it as its scale.
    extent_ = a.size.x > 0 && a.size.y > 0 ? a.size : GPU::Vector2DI(1, 1);
    sendOutputManagement(OutputManagementNotifier::Kind_Arrangement, 0, name_);
}

GPU::Matrix4x4 TQOutputGroup::OutputTransformation(unsigned int outputId) const
{
    GPU::Matrix4x4 m;
    int i = 0, j = 0;
    // An output without a place gets the matrix as constructed, with neither scale nor shift.
    if (!arrangement_.GetScreenPosition(outputId, i, j))
        return m;
    const int n = extent_.x, rows = extent_.y;
    // Enlarges the output's own part of the group to the full -1..1 range. With two columns the
    // scale is 2 and the shift is 1 for column 0 and -1 for column 1, so the left half, -1..0,
    // becomes -1..1. Rows shift the other way, since row 0 is at the top and y points up.
    m.Scale(GPU::Vector3DF(static_cast<float>(n), static_cast<float>(rows), 1.0f));
    m.Translate(
        GPU::Vector3DF(static_cast<float>(-(2 * i - n + 1)), static_cast<float>(2 * j - rows + 1), 0.0f));
    return m;
}

void TQOutputGroup::updateDefaultSceenArrangement()
{
    if (!arrangement_.ids.empty())
    {
        // An arrangement that has a place for every output is kept as it is. One missing output
        // replaces it with a single row of all outputs.
        bool all = true;
        for (const auto& [id, o] : outputs_)
            all &= std::find(arrangement_.ids.begin(), arrangement_.ids.end(), id) != arrangement_.ids.end();
        if (all)
            return;
    }
    arrangement_.Init(static_cast<int>(outputs_.size()), 1);
    size_t k = 0;
    for (const auto& [id, o] : outputs_)
        arrangement_.ids[k++] = id;
    // The extent must be at least 1 even when the group has no outputs.
    extent_ = GPU::Vector2DI(std::max(1, static_cast<int>(outputs_.size())), 1);
}

void TQOutputGroup::UpdateDefaultResolution(bool useDisplayModes)
{
    // A resolution already chosen is left alone, so repeated calls do no harm.
    if (displayInfo_.width != 0 && displayInfo_.height != 0)
        return;
    if (useDisplayModes && !outputs_.empty())
    {
        for (const auto& [id, o] : outputs_)
        {
            const TQAdapterOutput* a = o->GetGPUAdapterOutput();
            if (!a)
                continue;
            // The display's current mode is written first because the index search below reads
            // these members. If the list lacks that mode, the next connected output is tried, and
            // after the last one the list decides.
            displayInfo_.width = static_cast<unsigned int>(a->currentMode.width);
            displayInfo_.height = static_cast<unsigned int>(a->currentMode.height);
            displayInfo_.refreshRate = static_cast<unsigned int>(a->currentMode.refreshRate);
            const int index = displayInfo_.RecalcCurrentResolutionIndex();
            if (index >= 0)
            {
                SetGroupResolution(static_cast<int>(displayInfo_.width),
                                   static_cast<int>(displayInfo_.height),
                                   displayInfo_.usesCustomResolution != 0, static_cast<unsigned int>(index));
                return;
            }
        }
    }
    const auto& list = displayInfo_.supportedResolutions;
    if (list.empty())
        return;
    // The default mode is preferred when the list has it; otherwise the first entry is taken,
    // which in a sorted list is the smallest size.
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i].width == DEFAULT_HRESOLUTION && list[i].height == DEFAULT_VRESOLUTION &&
            list[i].refreshRate == DEFAULT_REFRESHRATE)
        {
            SetGroupResolution(DEFAULT_HRESOLUTION, DEFAULT_VRESOLUTION, false, static_cast<unsigned int>(i));
            return;
        }
    SetGroupResolution(list[0].width, list[0].height, false, 0);
}

void TQOutputGroup::MergeSupportedResolutionLists(const std::vector<TQDisplayMode>* modes)
{
    // Null keeps the present list, whereas an empty vector replaces it with an empty one.
    if (!modes)
    {
        Log(L"Error : no supported resolution to display");
        return;
    }
    std::vector<TQResolution> list;
    for (const TQDisplayMode& m : *modes)
        list.push_back(TQResolution{m.width, m.height, m.refreshRate});
    // Stable, so modes of the same size keep the order of rates the display gave.
    std::stable_sort(list.begin(), list.end(), CompareTQResolution);
    displayInfo_.supportedResolutions = list;
    // The index of the mode in force names an entry of the new list (-1 when it lists no such mode),
    // never the entry that had that place in the old one.
    displayInfo_.RecalcCurrentResolutionIndex();
}

void TQOutputGroup::restoreGroupDisplayInfo(OutputGroupDisplayInfo& info)
{
    // Just the resolution and span are taken over here. The screen mode and the enabled state are
    // applied by restoreContent at the end, once the outputs are in place.
    displayInfo_.refreshRate = info.refreshRate;
    displayInfo_.width = info.width;
    displayInfo_.height = info.height;
    displayInfo_.customWidth = info.customWidth;
    displayInfo_.customHeight = info.customHeight;
    displayInfo_.customRefreshRate = info.customRefreshRate;
    displayInfo_.usesCustomResolution = info.usesCustomResolution;
    displayInfo_.displaySpan = info.displaySpan;
    displayInfo_.RecalcCurrentResolutionIndex();
    if (displayInfo_.usesCustomResolution)
    {
        int w = static_cast<int>(displayInfo_.customWidth), h = static_cast<int>(displayInfo_.customHeight);
        // A custom resolution with a missing side falls back to the default size but remains
        // custom.
        if (w == 0 || h == 0)
            w = DEFAULT_HRESOLUTION, h = DEFAULT_VRESOLUTION;
        SetGroupResolution(w, h, true, 0xFFFFFFFFu);
        return;
    }
    if (displayInfo_.width == 0 || displayInfo_.height == 0)
    {
        displayInfo_.width = DEFAULT_HRESOLUTION;
        displayInfo_.height = DEFAULT_VRESOLUTION;
        displayInfo_.refreshRate = DEFAULT_REFRESHRATE;
    }
    // Searched again because the default mode may have just replaced the size.
    int index = displayInfo_.RecalcCurrentResolutionIndex();
    bool custom = false;
    if (index < 0)
    {
        // Connected displays have a list of real modes, so an unlisted mode becomes a custom
        // resolution. Without displays the mode is added to the list and chosen there, so the
        // saved choice survives on a machine that lacks them.
        if (AreSomeOutputsConnectedToDisplays())
            custom = true;
        else
        {
            displayInfo_.supportedResolutions.push_back(
                TQResolution{static_cast<int>(displayInfo_.width), static_cast<int>(displayInfo_.height),
                             static_cast<int>(displayInfo_.refreshRate)});
            index = static_cast<int>(displayInfo_.supportedResolutions.size()) - 1;
        }
    }
    if (custom)
    {
        // Stored first, because the custom branch of SetGroupResolution takes its rate from here.
        displayInfo_.customRefreshRate = displayInfo_.refreshRate;
        SetGroupResolution(static_cast<int>(displayInfo_.width), static_cast<int>(displayInfo_.height), true,
                           0xFFFFFFFFu);
    }
    else
        SetGroupResolution(static_cast<int>(displayInfo_.width), static_cast<int>(displayInfo_.height), false,
                           static_cast<unsigned int>(index));
}

void TQOutputGroup::SetGroupOutputTestScreenMode(EGROUPTESTPATTERNMODE mode)
{
    if (mode == testPatternMode_)
        return;
    testPatternMode_ = mode;
    // The image setter raises the same counter, so a changed value stands for a new mode or a new
    // image.
    ++testPatternCounter_;
    TQOutputGroupPropertyNotifier::Data d;
    d.groupId = id_;
    propertyNotifier.NotifyObservers(&d);
}

void TQOutputGroup::SetGroupOutputTestScreenSource(TQSource* source)
{
    if (source == testScreenSource_)
        return;
    // The test above for the same source matters here: releasing first could otherwise destroy the
    // very image that is to be kept.
    if (testScreenSource_)
        testScreenSource_->Release();
    testScreenSource_ = source;
    if (source)
        source->AddRef();
    ++testPatternCounter_;
    TQOutputGroupPropertyNotifier::Data d;
    d.groupId = id_;
    propertyNotifier.NotifyObservers(&d);
}

Path TQOutputGroup::GetGroupOutputTestScreenSourcePath() const
{
    return testScreenSource_ ? testScreenSource_->GetPath() : Path();
}

void TQOutputGroup::regenerateZones(bool notify)
{
    if (canvas_)
        canvas_->RegenerateCanvasZones(this, notify);
}

// ---- persistence ----

void TQOutputGroup::saveContent(tinyxml2::XMLElement* e) const
{
    tinyxml2::XMLDocument* doc = e->GetDocument();
    e->SetAttribute("ID", id_);
    e->SetAttribute("NAME", name_.c_str());
    for (const auto& [id, o] : outputs_)
        o->Save(e);

    tinyxml2::XMLElement* r = doc->NewElement("GROUP_RESOLUTION");
    r->SetAttribute("custres_h", displayInfo_.customWidth);
    r->SetAttribute("custres_v", displayInfo_.customHeight);
    r->SetAttribute("custres_hz", displayInfo_.customRefreshRate);
    r->SetAttribute("scmode", displayInfo_.screenMode);
    r->SetAttribute("active", displayInfo_.enabled ? 1 : 0);
    r->SetAttribute("draft", draft_);
    r->SetAttribute("usecustres", displayInfo_.usesCustomResolution ? 1 : 0);
    r->SetAttribute("res_h", displayInfo_.width);
    r->SetAttribute("res_v", displayInfo_.height);
    r->SetAttribute("res_hz", displayInfo_.refreshRate);
    r->SetAttribute("span_x", displayInfo_.displaySpan.x);
    r->SetAttribute("span_y", displayInfo_.displaySpan.y);
    e->InsertEndChild(r);

    tinyxml2::XMLElement* a = doc->NewElement("SCREEN_ARRANGEMENT");
    a->SetAttribute("size_x", arrangement_.size.x);
    a->SetAttribute("size_y", arrangement_.size.y);
    for (unsigned int id : arrangement_.ids)
    {
        // Empty places and ids without an output are left out. The others are saved by display
        // identifier, since the output found for a display on loading may have a different id.
        const TQOutput* o = GetOutput(id);
        if (!o)
            continue;
        tinyxml2::XMLElement* c = doc->NewElement("ARRANGEMENT");
        c->SetAttribute("uid", o->GetUniqueIdentifier().c_str());
        a->InsertEndChild(c);
    }
    e->InsertEndChild(a);

    tinyxml2::XMLElement* b = doc->NewElement("GROUP_BACKGROUND");
    b->SetAttribute("mode", static_cast<int>(testPatternMode_));
    b->SetAttribute(
        "path", testScreenSource_ ? TQText::EncodeUtf8(testScreenSource_->GetPath().GetPath()).c_str() : "");
    e->InsertEndChild(b);

    tinyxml2::XMLElement* z = doc->NewElement("VIRTUAL_SCREEN_OUTPUT_ZORDER");
    for (const TQVirtualScreenOutput* o : zOrder_)
    {
        // Removed surfaces are not saved, so their places in the order are not either.
        if (!o || o->IsRemoved())
            continue;
        tinyxml2::XMLElement* c = doc->NewElement("VIRTUAL_SCREEN_OUTPUT");
        c->SetAttribute("ID", o->GetId());
        z->InsertEndChild(c);
    }
    e->InsertEndChild(z);

    for (const auto& [id, o] : vsOutputs_)
    {
        if (o->IsRemoved())
            continue;
        // One set holds both sides of a virtual screen as sibling elements, and
        // restoreVirtualScreenSet tells them apart by their type.
        tinyxml2::XMLElement* set = doc->NewElement("VIRTUAL_SCREEN_SET");
        set->SetAttribute("MAXIMUM_QUALITY_RENDERING",
                          const_cast<TQVirtualScreenOutput*>(o)->GetUseHighQualityRendering());
        o->Save(set);
        if (o->GetSamplingVirtualScreen())
            o->GetSamplingVirtualScreen()->Save(set);
        e->InsertEndChild(set);
    }
}

bool TQOutputGroup::restoreOutputs(const tinyxml2::XMLElement* e)
{
    for (const auto* c = e->FirstChildElement("OUTPUT"); c; c = c->NextSiblingElement("OUTPUT"))
    {
        const char* uid = c->Attribute("ADAPTER_OUTPUT_ID");
        const std::string uidText = uid ? uid : "";
        TQOutputGroup* owner = nullptr;
        TQOutput* found = nullptr;
        // A display that already has an output in the document keeps that object: it moves here
        // from another group, or stays if it is here already. A new output is made only for an
        // identifier that no group owns, or for an empty one.
        if (!uidText.empty() && manager_->GetGroupOwnerOutput(uidText.c_str(), &owner, &found))
        {
            if (owner != this)
                manager_->OutputChangeGroup(owner->GetId(), found->GetId(), id_);
            continue;
        }
        const char* outputName = c->Attribute("Name");
        // An output without a name takes the group's, which restoreContent has set by now.
        const std::string name = outputName && *outputName ? outputName : name_;
        unsigned int savedId = 0;
        c->QueryUnsignedAttribute("ID", &savedId);
        // The saved id is passed along, or 0 when the file has none. An output that cannot be made
        // is left out without failing the load.
        if (TQOutput* o = manager_->CreateNewDisconnectedOutput(name, uidText.c_str(), savedId))
        {
            AttachOutput(o, false);
            sendOutputManagement(OutputManagementNotifier::Kind_Created, o->GetId(), o->GetName());
        }
    }
    return true;
}

bool TQOutputGroup::restoreVirtualScreenSet(const tinyxml2::XMLElement* set)
{
    Log(L"Load virtual-screen set");
    bool quality = false;
    // The quality attribute is required: a set without it, or without children, fails the whole
    // group.
    if (!set->FirstChildElement() || !restoreAttribute(set, "MAXIMUM_QUALITY_RENDERING", quality, false))
    {
        if (!set->FirstChildElement())
            Log(L"empty node");
        return false;
    }
    const tinyxml2::XMLElement *outputElement = nullptr, *samplingElement = nullptr;
    for (const auto* c = set->FirstChildElement("VIRTUAL_SCREEN"); c;
         c = c->NextSiblingElement("VIRTUAL_SCREEN"))
    {
        const char* type = c->Attribute("TYPE");
        // The first element of each type counts and further ones are ignored.
        if (type && !std::strcmp(type, "Output") && !outputElement)
            outputElement = c;
        else if (type && !std::strcmp(type, "Sampling") && !samplingElement)
            samplingElement = c;
    }
    // A set with just one of its two sides is skipped, and the load goes on.
    if (!outputElement || !samplingElement)
        return true;
    // Older writers saved a plain rectangle with an empty kind; its geometry holds no grid.
    auto kindOf = [](const tinyxml2::XMLElement* vs)
    {
        const char* t = vs->Attribute("GEOM_TYPE");
        const std::string text = t ? t : "";
        if (text == "Triangle")
            return EVIRTSCREENTGEOMTYPE_TRIANGLE;
        if (text == "Rectangle")
            return EVIRTSCREENTGEOMTYPE_RECTANGLE;
        if (text == "RotRectangle")
            return EVIRTSCREENTGEOMTYPE_ROTRECTANGLE;
        if (text == "Grid")
            return EVIRTSCREENTGEOMTYPE_GRID;
        // Reached when the kind is empty or unknown. A geometry with none of the three elements is
        // taken as a rectangle; anything else, a missing geometry included, becomes a grid.
        const tinyxml2::XMLElement* g = vs->FirstChildElement("GEOMETRY");
        if (g && !g->FirstChildElement("OBB") && !g->FirstChildElement("GEOMGRID") &&
            !g->FirstChildElement("SIZE"))
            return EVIRTSCREENTGEOMTYPE_RECTANGLE;
        return EVIRTSCREENTGEOMTYPE_GRID;
    };
    int outputId = 0;
    // The output side may lack an id and then passes 0, whereas the sampling side must have one.
    outputElement->QueryIntAttribute("ID", &outputId);
    unsigned int samplingId = 0;
    if (!restoreAttribute(samplingElement, "ID", samplingId, false))
        return false;
    // Both sides are renamed from the file right after; a name only either side has is not enough.
    const char* name = outputElement->Attribute("NAME") ? samplingElement->Attribute("NAME") : nullptr;
    const unsigned int oid =
        CreateAndInitVirtualScreen(kindOf(outputElement), kindOf(samplingElement), true,
                                   static_cast<unsigned int>(outputId), samplingId, name);
    // Looked up by the returned id, not by the one saved in the file.
    TQVirtualScreenOutput* output = GetVirtualScreenOutput(oid);
    if (!output || !output->GetSamplingVirtualScreen())
        return false;
    if (!output->GetSamplingVirtualScreen()->Restore(samplingElement) || !output->Restore(outputElement))
        return false;
    output->SetUseHighQualityRendering(quality);
    return true;
}

bool TQOutputGroup::restoreResolution(const tinyxml2::XMLElement* e, OutputGroupDisplayInfo& info,
                                      bool& active, bool& draft)
{
    Log(L"Load group resolution");
    const tinyxml2::XMLElement* r = e->FirstChildElement("GROUP_RESOLUTION");
    if (!r)
    {
        Log(L"ERROR: Could not find resolution element!");
        return false;
    }
    // Pairs an attribute with the member it fills and the largest value accepted, so one reader
    // serves both groups of three values.
    struct Size
    {
        const char* name;
        unsigned int OutputGroupDisplayInfo::*member;
        unsigned int limit;
    };
    using namespace TQFiles;
    static constexpr Size kCustom[] = {
        {"custres_h", &OutputGroupDisplayInfo::customWidth, kMaxStoredResolutionSide},
        {"custres_v", &OutputGroupDisplayInfo::customHeight, kMaxStoredResolutionSide},
        {"custres_hz", &OutputGroupDisplayInfo::customRefreshRate, kMaxStoredRefreshRate}};
    static constexpr Size kChosen[] = {
        {"res_h", &OutputGroupDisplayInfo::width, kMaxStoredResolutionSide},
        {"res_v", &OutputGroupDisplayInfo::height, kMaxStoredResolutionSide},
        {"res_hz", &OutputGroupDisplayInfo::refreshRate, kMaxStoredRefreshRate}};
    // A size beyond any display would overflow the pixel sizes derived from it.
    auto read = [&](const Size& size)
    {
        return restoreAttribute(r, size.name, info.*size.member, false) &&
               AcceptsStoredSize(L"GROUP_RESOLUTION", size.name, info.*size.member, size.limit);
    };
    // Everything is read into the caller's structure first. A failure before
    // restoreGroupDisplayInfo therefore leaves the group's own resolution untouched.
    info.Init();
    for (const Size& size : kCustom)
        if (!read(size))
            return false;
    int useCustom = 0;
    if (!restoreAttribute(r, "scmode", info.screenMode, false) ||
        !restoreAttribute(r, "active", active, false) || !restoreAttribute(r, "draft", draft, false) ||
        !restoreAttribute(r, "usecustres", useCustom, false))
        return false;
    for (const Size& size : kChosen)
        if (!read(size))
            return false;
    if (!restoreAttribute(r, "span_x", info.displaySpan.x, true) ||
        !restoreAttribute(r, "span_y", info.displaySpan.y, true))
        return false;
    info.usesCustomResolution = useCustom ? 1 : 0;
    restoreGroupDisplayInfo(info);
    return true;
}

bool TQOutputGroup::restoreScreenArrangement(const tinyxml2::XMLElement* e)
{
    Log(L"Load screen arrangement");
    // The element is optional: without it the outputs get the default single row.
    if (const tinyxml2::XMLElement* a = e->FirstChildElement("SCREEN_ARRANGEMENT"))
    {
        int sx = 0, sy = 0;
        if (!restoreAttribute(a, "size_x", sx, false) || !restoreAttribute(a, "size_y", sy, false))
            return false;
        // A size beyond what a group of displays can have is not an arrangement.
        if (sx > 0 && sy > 0 && sx <= 64 && sy <= 64)
        {
            arrangement_.Init(sx, sy);
            int placed = 0, maxColumn = 0, maxRow = 0;
            // Places fill up in file order, and a display not found in this group uses none. With
            // three columns saved and the second display missing, the first and third take places
            // 0 and 1 and place 2 stays empty.
            for (const auto* c = a->FirstChildElement("ARRANGEMENT"); c && placed < sx * sy;
                 c = c->NextSiblingElement("ARRANGEMENT"))
            {
                const char* uid = c->Attribute("uid");
                TQOutput* found = nullptr;
                for (const auto& [id, o] : outputs_)
                    if (uid && o->GetUniqueIdentifier() == uid)
                        found = o;
                if (!found)
                    continue;
                arrangement_.ids[static_cast<size_t>(placed)] = found->GetId();
                maxColumn = std::max(maxColumn, placed % sx);
                maxRow = std::max(maxRow, placed / sx);
                ++placed;
            }
            // Counts the columns and rows really filled, not those saved: in a row of three with
            // two displays found, the extent is 2 by 1 while the size stays 3 by 1.
            extent_ = GPU::Vector2DI(maxColumn + 1, maxRow + 1);
        }
    }
    // If the file left some output without a place, this discards what was read and builds the
    // default row.
    updateDefaultSceenArrangement();
    return true;
}

bool TQOutputGroup::restoreBackground(const tinyxml2::XMLElement* e)
{
    Log(L"Load group source image...");
    const tinyxml2::XMLElement* b = e->FirstChildElement("GROUP_BACKGROUND");
    if (!b)
    {
        Log(L"ERROR: Could not find group background element!");
        return false;
    }
    int mode = 0;
    if (!restoreAttribute(b, "mode", mode, false))
        return false;
    // Set directly, so no notification is sent for the mode itself. An image that gets loaded
    // below sends one.
    testPatternMode_ = static_cast<EGROUPTESTPATTERNMODE>(mode);
    const char* path = b->Attribute("path");
    if (mode == EGROUPTESTPATTERNMODE_IMAGE && path && *path && manager_->GetMaskSourcePool())
        SetGroupOutputTestScreenSource(
            manager_->GetMaskSourcePool()->LoadSourceImage(TQText::DecodeUtf8(path)));
    UpdateDefaultResolution(true);
    return true;
}

bool TQOutputGroup::restoreVirtualScreens(const tinyxml2::XMLElement* e)
{
    Log(L"Load virtual screen output Z-Order");
    const tinyxml2::XMLElement* z = e->FirstChildElement("VIRTUAL_SCREEN_OUTPUT_ZORDER");
    if (!z)
        return false;
    // The order is read now but applied after the sets below, because the screens it names do not
    // exist yet.
    std::vector<unsigned int> order;
    for (const auto* c = z->FirstChildElement(); c; c = c->NextSiblingElement())
    {
        unsigned int id = 0;
        if (!restoreAttribute(c, "ID", id, false))
            return false;
        order.push_back(id);
    }
    for (const auto* set = e->FirstChildElement("VIRTUAL_SCREEN_SET"); set;
         set = set->NextSiblingElement("VIRTUAL_SCREEN_SET"))
        if (!restoreVirtualScreenSet(set))
            return false;

    // The saved order, leaving out ids that name no output virtual screen here; the screens the
    // order does not name follow in the order they were made.
    std::vector<TQVirtualScreenOutput*> rebuilt;
    for (unsigned int id : order)
    {
        TQVirtualScreenOutput* o = GetVirtualScreenOutput(id);
        // A repeated id counts once. With screens 5 and 7 present, a saved order of 5, 9, 5 gives
        // 5, 7.
        if (o && std::find(rebuilt.begin(), rebuilt.end(), o) == rebuilt.end())
            rebuilt.push_back(o);
    }
    for (TQVirtualScreenOutput* o : zOrder_)
        if (std::find(rebuilt.begin(), rebuilt.end(), o) == rebuilt.end())
            rebuilt.push_back(o);
    // No reference is taken or released, as the pointers are merely reordered. This relies on each
    // restored screen having entered zOrder_, with its reference, when it was made.
    zOrder_ = rebuilt;
    ForceResyncGraphZOrderList();
    return true;
}

bool TQOutputGroup::restoreContent(const tinyxml2::XMLElement* e)
{
    const char* name = e->Attribute("NAME");
    if (!name || !*name)
    {
        Log(L"empty name");
        return false;
    }
    // Comes before the outputs, which borrow this name when they have none.
    SetName(name, true);
    initialised_ = true;
    // Clears the former resolution and mode list, so that nothing chosen earlier shows through in
    // the loaded group.
    displayInfo_.Init();
    if (!e->FirstChildElement())
    {
        Log(L"empty node");
        return false;
    }
    // The arrangement looks up the outputs restored first.
    OutputGroupDisplayInfo info;
    bool active = false, draft = false;
    // The first step that fails ends the load, and what the earlier steps restored stays in the
    // group.
    if (!restoreOutputs(e) || !restoreResolution(e, info, active, draft) || !restoreScreenArrangement(e) ||
        !restoreBackground(e) || !restoreVirtualScreens(e))
        return false;
    // A custom resolution need not be a mode of the display, so it forces screen mode 1, which
    // keeps the desktop's current mode. The saved screen mode applies otherwise.
    SetGroupScreenMode(displayInfo_.usesCustomResolution ? 1 : info.screenMode);
    // Set after the outputs exist so that each receives the state. The group itself sends no
    // notification here.
    SetEnable(active, false);
    draft_ = draft;
    return true;
}

} // namespace TQ
