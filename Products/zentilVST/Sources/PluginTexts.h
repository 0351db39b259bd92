#pragma once

// Texts and answers shared by the streaming effect and its pass-through stand-in.
namespace PluginTexts
{
constexpr const char* kName = "Zentil Connect";
constexpr const char* kVendor = "Zentil";
constexpr const char* kParameterName = "volume";
constexpr const char* kParameterLabel = "dB";
constexpr const char* kDefaultProgram = "Default";
constexpr int kUniqueId = ('Z' << 24) | ('e' << 16) | ('l' << 8) | 'V';
// 1 for the MIDI the effect takes, -1 for everything else.
int CanDo(const char* text);
} // namespace PluginTexts
