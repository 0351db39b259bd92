/*
 * Turns the dialog's control values into preferences and back, and works out what a change asks of
 * the program. The functions keep no state: each result depends on the arguments alone, apart from
 * the statistics text, which also calls the function it is given. Most come in pairs, one filling
 * a control from a stored value and one reading it back. The MIDI functions are tied together by
 * the suffix kCouldNotBeOpened, which is written into a label and later searched for in it.
 */
#include "UI/PreferencesRules.h"

#include <cwchar>

namespace PreferencesRules
{
RestartFlags ComputeRestartFlags(const PreferenceParams& edited, const PreferenceParams& stored)
{
    // The two flags are worked out independently, so both can be set by one change. The output
    // mode is compared by itself as well, so a change of it sets the engine flag whatever the
    // equality operator covers.
    RestartFlags flags;
    flags.engine = !(edited == stored) || edited.displayOutputMode != stored.displayOutputMode;
    // A device never chosen (empty) opens nothing, as "No Audio" does.
    const auto off = [](const std::wstring& device) { return device.empty() || device == kNoAudio; };
    // Only a change between silent and playing counts: "" to "No Audio" gives false, "No Audio" to
    // a device gives true, one device to another gives false.
    const bool audioOnOrOff = off(edited.audioOutputDevice) != off(stored.audioOutputDevice);
    flags.application = edited.theme != stored.theme || audioOnOrOff ||
                        edited.displayOutputMode != stored.displayOutputMode ||
                        edited.enableOpenGLUI != stored.enableOpenGLUI ||
                        edited.avFoundation != stored.avFoundation ||
                        edited.timingSource != stored.timingSource ||
                        // The OSC input and the stream's discovery bind their sockets at start-up.
                        edited.bindAddress != stored.bindAddress;
    return flags;
}

bool CorrectCustomSize(const std::wstring& text, int maxTexture, int& value)
{
    // The order of the checks matters: the upper limit comes first and the lower one last, so the
    // result is at least 8 even when maxTexture is smaller. For example "abc" gives 64, which a
    // maxTexture of 32 then lowers to 32; "9000" with 8192 gives 8192; "5" gives 8. Each
    // correction returns false, but value is usable in either case.
    bool accepted = true;
    if (std::swscanf(text.c_str(), L"%d", &value) != 1)
    {
        value = 64;
        accepted = false;
    }
    if (value > maxTexture)
    {
        value = maxTexture;
        accepted = false;
    }
    if (value <= 7)
    {
        value = 8;
        accepted = false;
    }
    return accepted;
}

namespace
{
// Indexed by connection type; the switch in ConnectionTypeFromFactor must be kept in step with it.
const int kFactors[] = {20, 11, 8, 5};
}

int ConnectionTypeFromFactor(int factor)
{
    switch (factor)
    {
    case 5:
        return 3;
    case 8:
        return 2;
    case 11:
        return 1;
    default:
        return 0;
    }
}

int FactorFromConnectionType(int type)
{
    // Type 2 is left to the return below, which gives the same 8 as its table entry. Testing for
    // the exact types also keeps a negative index, such as that of a choice with nothing selected,
    // out of the table.
    if (type == 0 || type == 1 || type == 3)
        return kFactors[type];
    return 8;
}

void CornersFromKeystone(const float k[8], GPU::Vector2DF corners[4])
{
    // An offset of 1 moves a corner half the square inwards, hence the factor 0.5. Right and
    // bottom edges are measured back from 1: k[2] = 0.5 puts the top right corner at x = 0.75, and
    // KeystoneFromCorners turns that into 2 * (1 - 0.75) = 0.5 again.
    corners[0] = GPU::Vector2DF(k[0] * 0.5f, k[1] * 0.5f);
    corners[1] = GPU::Vector2DF(1.0f - k[2] * 0.5f, k[3] * 0.5f);
    corners[2] = GPU::Vector2DF(k[4] * 0.5f, 1.0f - k[5] * 0.5f);
    corners[3] = GPU::Vector2DF(1.0f - k[6] * 0.5f, 1.0f - k[7] * 0.5f);
}

void KeystoneFromCorners(const GPU::Vector2DF c[4], float k[8])
{
    k[0] = 2.0f * c[0].x;
    k[1] = 2.0f * c[0].y;
    k[2] = 2.0f * (1.0f - c[1].x);
    k[3] = 2.0f * c[1].y;
    k[4] = 2.0f * c[2].x;
    k[5] = 2.0f * (1.0f - c[2].y);
    k[6] = 2.0f * (1.0f - c[3].x);
    k[7] = 2.0f * (1.0f - c[3].y);
}

PurgeControls PurgeControlsFromPreference(int preference, int fallback)
{
    // When the purge is off, the fallback only gives the spin control a number to show.
    // PurgePreferenceFromControls ignores it while the box is unchecked and returns -1, so a
    // stored 0 comes back as -1.
    return preference > 0 ? PurgeControls{true, preference} : PurgeControls{false, fallback};
}

int PurgePreferenceFromControls(bool enabled, int value)
{
    return enabled ? value : -1;
}

int PreviewQualitySliderValue(float quality)
{
    // The cast truncates, so the factor lies slightly above 3 to keep a rounding error from losing
    // a step. Slider 2 is stored as about 0.667, and 0.667 * 3.1 = 2.07 gives 2 again; 1.0 gives
    // 3.1 and so 3.
    return static_cast<int>(quality * 3.1f);
}

float PreviewQualityFromSlider(int slider)
{
    return static_cast<float>(slider) / 3.0f;
}

std::wstring StatisticsText(int layerCount, const std::function<bool(int, char*, int)>& statistics)
{
    std::wstring text;
    char buffer[1024];
    for (int i = 0; i < layerCount; ++i)
    {
        // Index 0 carries the highest number: with three layers, indices 0, 1, 2 are headed 3, 2,
        // 1.
        text += L"[Layer " + std::to_wstring(layerCount - i) + L"]\n";
        // Emptied for each layer, so that a call which returns true without writing doesn't repeat
        // the text of the layer before.
        buffer[0] = 0;
        if (statistics && statistics(i, buffer, static_cast<int>(sizeof buffer)))
        {
            // Ends the text inside the buffer even if the callback filled it to the last byte.
            buffer[sizeof buffer - 1] = 0;
            // The step through unsigned char keeps bytes above 127 from being sign-extended: 0xE9
            // becomes U+00E9.
            for (const char* c = buffer; *c; ++c)
                text += static_cast<wchar_t>(static_cast<unsigned char>(*c));
        }
    }
    return text;
}

std::vector<FeedbackMapping> FeedbackMappingsFromRows(const std::vector<FeedbackRow>& rows)
{
    std::vector<FeedbackMapping> mappings;
    // Index 0 is "None" and a negative index is no selection, so a row with only one half chosen
    // is dropped.
    for (const FeedbackRow& row : rows)
        if (row.kindIndex > 0 && row.deviceIndex > 0)
            mappings.push_back({row.kind, row.device});
    return mappings;
}

MidiInputEntry MidiInputEntryFor(const std::wstring& name, bool running, bool enabled)
{
    // The entry is shown unchecked although the input is enabled. The suffix is what tells
    // InactiveMidiDevices that the user didn't switch it off; without it, storing the list would
    // disable a device that merely failed to open this time. An input that is neither running nor
    // enabled keeps its plain name.
    if (!running && enabled)
        return {name + kCouldNotBeOpened, false};
    return {name, enabled};
}

bool CanBeChecked(const std::wstring& label)
{
    return label.find(kCouldNotBeOpened) == std::wstring::npos;
}

std::vector<std::wstring> InactiveMidiDevices(const std::vector<MidiInputEntry>& entries)
{
    std::vector<std::wstring> names;
    // A label that passes CanBeChecked has no suffix, so it can be stored as the device's name
    // unchanged.
    for (const MidiInputEntry& e : entries)
        if (!e.checked && CanBeChecked(e.label))
            names.push_back(e.label);
    return names;
}

int FallbackAudioAPI(int failed, int lastWorking)
{
    // A negative lastWorking means that none has worked yet. With failed 2, a lastWorking of 0
    // gives 0, while 2 or -1 gives -1, so the caller isn't sent back to the API that has just
    // failed.
    return lastWorking >= 0 && lastWorking != failed ? lastWorking : -1;
}
} // namespace PreferencesRules
