/*
 * Compares display layouts, ties program outputs to displays and completes the data a layout
 * carries. GPULayout::HasTheSameNumberOfAdaptersAndOutputs checks which displays exist and in
 * which order, and GPULayout::IsExactlyTheSame builds on it to check geometry, mode and names as
 * well. A display is recognised by its displayID, which an identifier copies, compares and turns
 * into text and back. The two free functions at the end serve the code that fills a layout: one
 * filters modes while a list grows, the other needs the outputs to be in place already.
 */
#include "GPU/Service/GPULayout.h"

#include "GPU/Service/DisplaySettings.h"
#include "LibBase/System/Debug/TQLog.h"

#include <algorithm>
#include <cstdio>
#include <limits>

namespace TQ::GPU
{

bool DispSet_UniqueIdentifier_AdapterOutput::IsTheSame(const DispSet_UniqueIdentifier& other) const
{
    // The cast gives null for a view's identifier, so the two sorts never match. isSet takes no
    // part: two identifiers that were never set both hold displayID 0 and count as the same.
    auto* o = dynamic_cast<const DispSet_UniqueIdentifier_AdapterOutput*>(&other);
    return o && o->kind == kind && o->api == api && o->displayID == displayID;
}

std::unique_ptr<DispSet_UniqueIdentifier> DispSet_UniqueIdentifier_AdapterOutput::clone() const
{
    auto copy = std::make_unique<DispSet_UniqueIdentifier_AdapterOutput>();
    copy->isSet = isSet;
    copy->displayID = displayID;
    return copy;
}

std::string DispSet_UniqueIdentifier_AdapterOutput::SaveToString() const
{
    // Written as a signed number because LoadFromString reads with %d: an id of 4294967295 is
    // saved as -1 and cast back to 4294967295.
    return std::to_string(static_cast<int32_t>(displayID));
}

bool DispSet_UniqueIdentifier_AdapterOutput::LoadFromString(const std::string& text)
{
    int value = 0;
    // sscanf returns 0 or EOF when no number is found, so anything but 1 is a failure. isSet stays
    // as it was in either case.
    if (std::sscanf(text.c_str(), "%d", &value) != 1)
        return false;
    displayID = static_cast<uint32_t>(value);
    return true;
}

void DispSet_UniqueIdentifier_AdapterOutput::SetUniqueIdentifier(const GPUAdapterOutput* output)
{
    displayID = output ? output->displayID : 0;
    isSet = output != nullptr;
}

boost::intrusive_ptr<DisplaySettingsOutput> GPUAdapterOutput::GenerateAdapterOutputDisplaySettings() const
{
    boost::intrusive_ptr<DisplaySettingsOutput> out(new DisplaySettingsOutput);
    out->enabled = 0;
    out->width = width;
    out->height = height;
    out->refreshRate = refreshRate;
    // Cloned because both sides own their identifier through a unique_ptr; the settings output
    // stays bound to the display after this layout is gone.
    out->uniqueIdentifier = uniqueIdentifier->clone();
    return out;
}

bool GPUAdapterOutput::IsExactlyTheSame(const GPUAdapterOutput& o) const
{
    // The mode list, CRTC, mode id, screen and desktop extent are left out, so a layout whose
    // modes were filled in still equals a fresh one without them.
    return IsTheSameAdapterOutput(o) && left == o.left && right == o.right && top == o.top &&
           bottom == o.bottom && width == o.width && height == o.height && refreshRate == o.refreshRate &&
           bitsPerSample == o.bitsPerSample && isActive == o.isActive && isMain == o.isMain &&
           attribute == o.attribute && displayName == o.displayName && deviceName == o.deviceName;
}

// Treats other as the newer layout when it words the log: two displays here and one there is
// "Removed". Displays are compared by position, so the same ones in another order count as a
// change.
bool GPULayout::HasTheSameNumberOfAdaptersAndOutputs(const boost::intrusive_ptr<GPULayout>& other) const
{
    if (!other)
        return false;
    if (adapters.size() != other->adapters.size())
    {
        TQLog::UserLog(__FILE__, __LINE__,
                       other->adapters.size() < adapters.size() ? L"GPULayout::GPU Adapter Removed!"
                                                                : L"GPULayout::GPU Adapter Added!");
        return false;
    }
    for (size_t a = 0; a < adapters.size(); ++a)
    {
        const GPUAdapter& mine = *adapters[a];
        const GPUAdapter& theirs = *other->adapters[a];
        if (!mine.IsTheSameAdapter(theirs))
        {
            TQLog::UserLog(__FILE__, __LINE__, L"GPULayout::GPU Adapter Change Detected!");
            return false;
        }
        if (mine.outputs.size() != theirs.outputs.size())
        {
            TQLog::UserLog(__FILE__, __LINE__,
                           theirs.outputs.size() < mine.outputs.size() ? L"GPULayout::Display Device Removed!"
                                                                       : L"GPULayout::Display Device Added!");
            return false;
        }
        for (size_t o = 0; o < mine.outputs.size(); ++o)
            if (!mine.outputs[o]->IsTheSameAdapterOutput(*theirs.outputs[o]))
            {
                TQLog::UserLog(__FILE__, __LINE__, L"GPULayout::Display Device Change Detected!");
                return false;
            }
    }
    return true;
}

bool GPULayout::IsExactlyTheSame(const boost::intrusive_ptr<GPULayout>& other) const
{
    // Has to come first: it rejects null and proves the counts equal, which the indexing into
    // other below relies on.
    if (!HasTheSameNumberOfAdaptersAndOutputs(other))
        return false;
    for (size_t a = 0; a < adapters.size(); ++a)
    {
        if (!adapters[a]->IsExactlyTheSame(*other->adapters[a]))
            return false;
        for (size_t o = 0; o < adapters[a]->outputs.size(); ++o)
            if (!adapters[a]->outputs[o]->IsExactlyTheSame(*other->adapters[a]->outputs[o]))
                return false;
    }
    return true;
}

std::unique_ptr<DispSet_UniqueIdentifier_AdapterOutput> GPULayout::GenerateEmptyGPUAdapterUniqueIdentifier()
{
    return std::make_unique<DispSet_UniqueIdentifier_AdapterOutput>();
}

void AppendDisplayMode(std::vector<GPUAdapterOutput_DisplayMode>& modes,
                       const GPUAdapterOutput_DisplayMode& mode)
{
    if (mode.refreshRate == 0)
        for (const auto& m : modes)
            if (m.width == mode.width && m.height == mode.height)
                return;
    modes.push_back(mode);
}

void ComputeDesktopExtent(GPULayout& layout)
{
    // Displays spanning 0 to 1080 and -200 to 880 give -200 and 1080. With no outputs these start
    // values are never stored, as the second pass has nothing to visit.
    int top = std::numeric_limits<int>::max();
    int bottom = std::numeric_limits<int>::min();
    for (const auto& a : layout.adapters)
        for (const auto& o : a->outputs)
        {
            top = std::min(top, o->top);
            bottom = std::max(bottom, o->bottom);
        }
    for (const auto& a : layout.adapters)
        for (const auto& o : a->outputs)
        {
            o->desktopTop = top;
            o->desktopBottom = bottom;
        }
}

} // namespace TQ::GPU
