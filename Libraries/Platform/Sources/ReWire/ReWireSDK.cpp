/*
 * Fills in pipe descriptions, sets and tests bits in arrays of 32-bit words, and reads or rewrites
 * host event records by their type field. Nothing is kept between calls: the functions work on the
 * caller's memory, and the bit helpers rely on it being long enough for the highest bit used.
 */
#include "ReWire/ReWireSDK.h"

#include <cstring>

void ReWirePreparePipeInfo(ReWirePipeInfo* info, std::uint32_t deviceToPanelBytes,
                           std::uint32_t panelToDeviceBytes)
{
    if (!info)
        return;
    info->structSize = sizeof(ReWirePipeInfo);
    info->channelCount = 1;
    info->deviceToPanelBytes = deviceToPanelBytes;
    info->panelToDeviceBytes = panelToDeviceBytes;
}

void ReWireSetBitInBitField(std::uint32_t* field, unsigned bit)
{
    // Bit 37, for example, becomes 1u << 5 in word 1.
    field[bit / 32] |= 1u << (bit % 32);
}

void ReWireSetBitRangeInBitField(std::uint32_t* field, unsigned first, unsigned last)
{
    // The range includes both ends; nothing is set when first is above last.
    for (unsigned bit = first; bit <= last; ++bit)
        ReWireSetBitInBitField(field, bit);
}

bool ReWireIsBitInBitFieldSet(const std::uint32_t* field, unsigned bit)
{
    return (field[bit / 32] >> (bit % 32)) & 1u;
}

ReWireMIDIEvent* ReWireCastToMIDIEvent(ReWireEvent* event)
{
    return event && event->type == kReWireMIDIEvent ? &event->midi : nullptr;
}

const ReWireMIDIEvent* ReWireCastToMIDIEvent(const ReWireEvent* event)
{
    return event && event->type == kReWireMIDIEvent ? &event->midi : nullptr;
}

namespace
{
void convert(ReWireEvent* event, std::uint16_t type)
{
    if (!event)
        return;
    // Clearing the whole record first leaves nothing of its earlier kind behind the new type.
    std::memset(event, 0, sizeof(*event));
    event->type = type;
}
} // namespace

void ReWireConvertToRequestPlayEvent(ReWireEvent* event)
{
    convert(event, kReWireRequestPlayEvent);
}

void ReWireConvertToRequestStopEvent(ReWireEvent* event)
{
    convert(event, kReWireRequestStopEvent);
}

void ReWireConvertToEventTargetChangedEvent(ReWireEvent* event)
{
    convert(event, kReWireEventTargetChangedEvent);
}
