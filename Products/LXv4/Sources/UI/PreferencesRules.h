#pragma once

#include <functional>
#include <string>
#include <vector>

#include "GPU/Common/Vector2DF.h"
#include "Model/Preferences.h"

// The rules of the preferences dialog that need no window: what a change asks of the program, how
// the controls' values become preferences and back. GUI thread (pure functions).
namespace PreferencesRules
{
inline constexpr const wchar_t* kNoAudio = L"No Audio";
inline constexpr const wchar_t* kNoConnection = L"<No Connection>";
inline constexpr const wchar_t* kCouldNotBeOpened = L" (Could not be opened)";
inline constexpr const wchar_t* kNone = L"None";

struct RestartFlags
{
    bool engine = false;      // stop the engine, apply the preferences, start it again
    bool application = false; // close and start the program again on the same project
};
// What storing `edited` over `stored` asks for. The program restarts for the theme, the output
// mode, the interface drawn by the GPU, the AV Foundation choice, the time reference, the address
// the sockets listen on, and an audio
// output that goes to or from "No Audio" (from one device to another the engine restart does; a
// device never chosen is "No Audio").
RestartFlags ComputeRestartFlags(const PreferenceParams& edited, const PreferenceParams& stored);

// A custom output size typed by the user: not a number gives 64, above the largest texture the
// largest texture, 7 or less 8. False when the text had to be corrected.
bool CorrectCustomSize(const std::wstring& text, int maxTexture, int& value);

// The plug-in stream's connection types and its buffer-size factors, one to one (20, 11, 8, 5);
// an unknown factor is type 0, an unknown type factor 8.
int ConnectionTypeFromFactor(int factor);
int FactorFromConnectionType(int type);

// The keystone editor's corners (top left, top right, bottom left, bottom right, in the editor's
// unit square) and the eight master variables (inward offsets X1, Y1 .. X4, Y4; 1 is half-way).
void CornersFromKeystone(const float keystone[8], GPU::Vector2DF corners[4]);
void KeystoneFromCorners(const GPU::Vector2DF corners[4], float keystone[8]);

// An automatic purge preference (minutes or megabytes, -1 or 0 for off) as its check box and spin
// value, and back.
struct PurgeControls
{
    bool enabled;
    int value;
};
PurgeControls PurgeControlsFromPreference(int preference, int fallback);
int PurgePreferenceFromControls(bool enabled, int value);

// The hidden preview-quality slider: 0 to 3 from 0 to 1, and back.
int PreviewQualitySliderValue(float quality);
float PreviewQualityFromSlider(int slider);

// The statistics text: "[Layer n]" for each layer, numbered from the count down to 1, each followed
// by what `statistics(layer index, buffer, size)` wrote when it returns true (ISO 8859-1 bytes).
std::wstring StatisticsText(int layerCount, const std::function<bool(int, char*, int)>& statistics);

// One row of the feedback table as the dialog shows it: the selected index and text of its kind
// and of its device (index 0 is "None").
struct FeedbackRow
{
    int kindIndex = 0;
    std::wstring kind;
    int deviceIndex = 0;
    std::wstring device;
};
// The rows stored: only those with both a kind and a device chosen.
std::vector<FeedbackMapping> FeedbackMappingsFromRows(const std::vector<FeedbackRow>& rows);

// The MIDI input list: an input that is enabled but did not open says so and stays enabled.
struct MidiInputEntry
{
    std::wstring label;
    bool checked = false;
};
MidiInputEntry MidiInputEntryFor(const std::wstring& name, bool running, bool enabled);
bool CanBeChecked(const std::wstring& label);
// The names stored as inactive: the unchecked entries, except those that could not be opened.
std::vector<std::wstring> InactiveMidiDevices(const std::vector<MidiInputEntry>& entries);

// The audio API to fall back to when `failed` cannot be selected: the last one that worked, unless
// that is the one that failed too; -1 when none is left, and the audio goes to "No Audio".
int FallbackAudioAPI(int failed, int lastWorking);
} // namespace PreferencesRules
