/*
 * Turns DMX addresses into slot channels and incoming frame bytes into channel values. GetChannel
 * creates a universe's table and its channels on first request; updateFrame writes a frame into
 * the channels that exist by then, and Trigger later passes the values on to observers. The
 * channel and flag maps share one recursive mutex, which each method that touches them holds
 * throughout. Nothing here removes a channel, so a returned pointer stays good across frames and
 * resets.
 */
#include "Services/DMX/DMXDevice.h"

#include <cmath>
#include <cwchar>

namespace
{
// A decimal number with an optional fraction, truncated; at most 31 characters. False for text
// that is not such a number as a whole.
bool parseNumber(const std::wstring& text, long long& value)
{
    if (text.empty() || text.size() > 31)
        return false;
    wchar_t* end = nullptr;
    const double number = std::wcstod(text.c_str(), &end);
    // The end check refuses trailing text such as "12a", where wcstod stops at the a. The 1e9
    // bound keeps the cast below in range.
    if (end != text.c_str() + text.size() || !std::isfinite(number) || std::fabs(number) > 1e9)
        return false;
    // Only plain decimals: wcstod also reads hexadecimal, exponents, "inf" and leading blanks.
    for (wchar_t c : text)
        if (!(std::iswdigit(c) || c == L'.' || c == L'-' || c == L'+'))
            return false;
    value = static_cast<long long>(std::trunc(number));
    return true;
}
} // namespace

DMXDevice::DMXDevice(const std::wstring& name, DMXDeviceType type)
    : ControllerSource(L"dmx", name), type_(type)
{
}

DMXDevice::~DMXDevice() = default;

bool DMXDevice::ParseAddress(const std::wstring& address, int& universe, int& channel)
{
    const std::size_t colon = address.find(L':');
    long long u = 0, c = 0;
    // Without a colon the universe stays 0. ":5" fails because its universe part is empty, and
    // "1:2:3" fails because the channel part becomes "2:3".
    if (colon != std::wstring::npos && !parseNumber(address.substr(0, colon), u))
        return false;
    if (!parseNumber(colon == std::wstring::npos ? address : address.substr(colon + 1), c))
        return false;
    if (c < 1 || c > kSlotCount || u < INT32_MIN || u > INT32_MAX)
        return false;
    // The outputs are written after every check has passed, so a refused address leaves the
    // caller's variables as they were.
    universe = static_cast<int>(u);
    channel = static_cast<int>(c);
    return true;
}

Channel* DMXDevice::GetChannel(const std::wstring& address)
{
    int universe = 0, channel = 0;
    if (!ParseAddress(address, universe, channel))
        return nullptr;
    std::lock_guard<std::recursive_mutex> hold(lock_);
    std::unique_ptr<Table>& table = tables_[universe];
    if (!table)
        table = std::make_unique<Table>();
    std::unique_ptr<DMXChannel>& slot = (*table)[channel - 1];
    // The key is the parsed slot, not the text: "5" and "0:5" share one channel, which keeps the
    // name it was first asked for by.
    if (!slot)
        slot = std::make_unique<DMXChannel>(address);
    return slot.get();
}

void DMXDevice::updateFrame(int universe, const unsigned char* slots, int count)
{
    std::lock_guard<std::recursive_mutex> hold(lock_);
    // Cleared before the lookup, so a universe without channels reports no update.
    frameFlags_[universe] = false;
    auto found = tables_.find(universe);
    if (found == tables_.end())
        return;
    Table& table = *found->second;
    bool changed = false;
    for (int i = 0; i < count && i < kSlotCount; ++i)
    {
        DMXChannel* channel = table[i].get();
        if (!channel)
            continue;
        // Maps 0 to 255 onto 0 to 1; 128 gives about 0.502. Slots beyond `count` keep their last
        // value.
        channel->SetValue(slots[i] / 255.0f, true);
        changed = changed || channel->HasChanged();
    }
    frameFlags_[universe] = changed;
}

void DMXDevice::Trigger(double)
{
    std::lock_guard<std::recursive_mutex> hold(lock_);
    for (auto& [universe, table] : tables_)
        for (auto& channel : *table)
            if (channel)
                channel->Trigger();
}

void DMXDevice::reset()
{
    std::lock_guard<std::recursive_mutex> hold(lock_);
    for (auto& [universe, table] : tables_)
        for (auto& channel : *table)
            if (channel)
                channel->SetValue(0.0f, true);
    for (auto& [universe, flag] : frameFlags_)
        flag = false;
}

void DMXDevice::ForceUpdate()
{
    std::lock_guard<std::recursive_mutex> hold(lock_);
    for (auto& [universe, table] : tables_)
        for (auto& channel : *table)
            if (channel)
                channel->SetChanged();
}

bool DMXDevice::IsFrameUpdated()
{
    std::lock_guard<std::recursive_mutex> hold(lock_);
    // With universes 0 and 2 flagged, the first call reports 0, the second 2, and the third
    // returns false.
    for (auto& [universe, flag] : frameFlags_)
        if (flag)
        {
            flag = false;
            return true;
        }
    return false;
}
