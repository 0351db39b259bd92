/*
 * Compares two snapshots of the machine's adapters and displays, looks a display up by its
 * identifier, and extends a display-settings list with the displays it lacks. The comparisons go
 * position by position, so the same displays listed in another order count as a different layout.
 * The identifier text is what links a display of a layout to its settings entry.
 */
#include "Model/TQDisplays.h"

namespace TQ
{

bool TQDisplayLayout::HasTheSameNumberOfAdaptersAndOutputs(const TQDisplayLayout& other) const
{
    if (adapters.size() != other.adapters.size())
        return false;
    for (size_t i = 0; i < adapters.size(); ++i)
        if (adapters[i].outputs.size() != other.adapters[i].outputs.size())
            return false;
    return true;
}

bool TQDisplayLayout::IsExactlyTheSame(const TQDisplayLayout& other) const
{
    // The counts have to agree first, because the loops below use this layout's indices on the
    // other one.
    if (!HasTheSameNumberOfAdaptersAndOutputs(other))
        return false;
    for (size_t i = 0; i < adapters.size(); ++i)
        for (size_t j = 0; j < adapters[i].outputs.size(); ++j)
        {
            // The same display at the same place and mode: a display whose mode or place changed is
            // a new layout (its groups take the new bounds and modes).
            const TQAdapterOutput& a = adapters[i].outputs[j];
            const TQAdapterOutput& b = other.adapters[i].outputs[j];
            if (a.uniqueIdentifier != b.uniqueIdentifier || a.name != b.name ||
                a.currentMode.width != b.currentMode.width || a.currentMode.height != b.currentMode.height ||
                a.currentMode.refreshRate != b.currentMode.refreshRate || a.desktopLeft != b.desktopLeft ||
                a.desktopTop != b.desktopTop || a.desktopRight != b.desktopRight ||
                a.desktopBottom != b.desktopBottom || a.screen != b.screen)
                return false;
        }
    return true;
}

const TQAdapterOutput* TQDisplayLayout::Find(const std::string& uniqueIdentifier, unsigned int* adapterIndex,
                                             unsigned int* outputIndex) const
{
    if (uniqueIdentifier.empty())
        return nullptr;
    for (size_t i = 0; i < adapters.size(); ++i)
        for (size_t j = 0; j < adapters[i].outputs.size(); ++j)
            if (adapters[i].outputs[j].uniqueIdentifier == uniqueIdentifier)
            {
                // Either index pointer may be null. Both stay untouched when nothing matches, so a
                // caller must test the result before reading them.
                if (adapterIndex)
                    *adapterIndex = static_cast<unsigned int>(i);
                if (outputIndex)
                    *outputIndex = static_cast<unsigned int>(j);
                // Points into the layout's own vector, so it lasts until the layout is destroyed
                // or its vectors change.
                return &adapters[i].outputs[j];
            }
    return nullptr;
}

void TQDisplaySettings::ResyncWithGPULayout(const TQDisplayLayout& layout)
{
    for (const auto& adapter : layout.adapters)
        for (const auto& display : adapter.outputs)
        {
            bool found = false;
            // Entries are dereferenced without a test, so the list must hold no null pointers.
            for (const auto& entry : outputs)
                found |= entry->uniqueIdentifier == display.uniqueIdentifier;
            if (!found)
            {
                // The new entry keeps the defaults for the rest: disabled, full screen in its own
                // mode. Entries whose display has gone stay in the list, and a second run with the
                // same layout adds nothing.
                auto entry = std::make_shared<TQDisplaySettingsOutput>();
                entry->uniqueIdentifier = display.uniqueIdentifier;
                entry->identifierKind = TQDisplaySettingsOutput::IdentifierKind_Display;
                entry->width = display.currentMode.width;
                entry->height = display.currentMode.height;
                entry->refreshRate = display.currentMode.refreshRate;
                outputs.push_back(entry);
            }
        }
}

} // namespace TQ
