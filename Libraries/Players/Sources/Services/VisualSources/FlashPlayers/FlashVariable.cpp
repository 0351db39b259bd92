/*
 * Feeds a movie's named variables with play position, speed, tempo, beats, audio levels, cell
 * parameters and spectrum bands, sending a value only when it differs from the one last sent.
 * ZentilFlashVariableParamList holds one object per variable and updates them together; the
 * channel, parameter and band kinds work out their value, scale it by 100 and pass it to the base
 * class. The base asks the player once whether the movie has the name, then compares, remembers
 * and writes. FillFlashVars shares the remembered values with Update, so what one has sent counts
 * as sent for the other.
 */
#include "Services/VisualSources/FlashPlayers/FlashVariable.h"

#include <cwchar>
#include <vector>

#include "Services/ControllerService.h"
#include "Services/TempoService.h"
#include "Services/VisualSources/FlashPlayers/FlashMoviePlayer.h"
#include "Services/VisualSources/QuartzComposer/CompositionInputs.h"

namespace
{
// Three decimals: 12.34567 goes out as 12.346. Change detection compares the floats and not this
// text, so two values that round alike are both sent.
std::wstring formatFloat(float value)
{
    wchar_t text[64];
    std::swprintf(text, 64, L"%.3f", static_cast<double>(value));
    return text;
}

std::wstring formatInt(int value)
{
    wchar_t text[64];
    std::swprintf(text, 64, L"%d", value);
    return text;
}

const wchar_t* formatBool(bool value)
{
    return value ? L"1" : L"0";
}

template <class T, class F> void forEach(T_SimpleList<T>& list, F f)
{
    T_SimpleListIterator<T> it(list);
    for (it.Begin(); !it.IsDone(); it.Next())
        f(*it.CurrentItem());
}
} // namespace

FlashVariable::FlashVariable(const wchar_t* variableName, FlashMoviePlayer* owner)
    : name(variableName ? variableName : L""), player(owner)
{
}

bool FlashVariable::Init()
{
    // A null player counts as a movie without the variable, and mustPush then refuses before the
    // player pointer is used.
    present = player && player->HasVariable(name.c_str());
    // Set even when the movie lacks the name, so that it is not asked again at each update until
    // Reset.
    initialized = true;
    return present;
}

// Answers whether this was the first update since a reset (the push is then unconditional), after
// asking the movie when needed.
bool FlashVariable::begin()
{
    // Taken before Init sets the flag, because a false from here is what forces the first push.
    const bool wasInitialized = initialized;
    if (!initialized)
        Init();
    return wasInitialized;
}

// A value goes out when the variable is present and it is new or nothing was sent since the reset.
// A first false is therefore sent although lastBool already starts as false.
bool FlashVariable::mustPush(bool same, bool wasInitialized)
{
    if (!present)
        return false;
    return !(wasInitialized && same);
}

void FlashVariable::Update(float value)
{
    const bool wasInitialized = begin();
    if (!mustPush(value == lastFloat, wasInitialized))
        return;
    // Stored whatever the movie answers: an unchanged value is not sent again before a Reset.
    lastFloat = value;
    player->SetVariableValue(name.c_str(), formatFloat(value).c_str());
}

void FlashVariable::Update(int value)
{
    const bool wasInitialized = begin();
    if (!mustPush(value == lastInt, wasInitialized))
        return;
    lastInt = value;
    player->SetVariableValue(name.c_str(), formatInt(value).c_str());
}

void FlashVariable::Update(const wchar_t* value)
{
    // Null and empty text are the same value, so going from one to the other sends nothing.
    const wchar_t* text = value ? value : L"";
    const bool wasInitialized = begin();
    if (!mustPush(lastText == text, wasInitialized))
        return;
    lastText = text;
    player->SetVariableValue(name.c_str(), text);
}

void FlashVariable::Update(bool value)
{
    const bool wasInitialized = begin();
    if (!mustPush(value == lastBool, wasInitialized))
        return;
    lastBool = value;
    player->SetVariableValue(name.c_str(), formatBool(value));
}

void FlashVariable::FillFlashVars(float value, std::wstring& vars)
{
    const bool wasInitialized = begin();
    if (!mustPush(value == lastFloat, wasInitialized))
        return;
    lastFloat = value;
    // The closing ampersand lets several variables append to one string:
    // position=12.500&tempo=120.000&.
    vars += name + L"=" + formatFloat(value) + L"&";
}

void FlashVariable::FillFlashVars(int value, std::wstring& vars)
{
    const bool wasInitialized = begin();
    if (!mustPush(value == lastInt, wasInitialized))
        return;
    lastInt = value;
    vars += name + L"=" + formatInt(value) + L"&";
}

void FlashVariable::FillFlashVars(const wchar_t* value, std::wstring& vars)
{
    const wchar_t* text = value ? value : L"";
    const bool wasInitialized = begin();
    if (!mustPush(lastText == text, wasInitialized))
        return;
    lastText = text;
    vars += name + L"=" + text + L"&";
}

void FlashVariable::FillFlashVars(bool value, std::wstring& vars)
{
    const bool wasInitialized = begin();
    if (!mustPush(value == lastBool, wasInitialized))
        return;
    lastBool = value;
    vars += name + L"=" + formatBool(value) + L"&";
}

ChannelFlashVariable::ChannelFlashVariable(const wchar_t* variableName, const wchar_t* channelAddress,
                                           FlashMoviePlayer* owner)
    : FlashVariable(variableName, owner), address(channelAddress ? channelAddress : L"")
{
    // Asked for once now, so that off the GUI thread the value is there by the first push.
    float value = 0.0f;
    read(value);
}

// Read by address at each push, as the other readers of the audio channels do: the analyser that
// owns them may start after the movie was made, or be replaced when the audio input changes, and
// the movie runs off the GUI thread.
bool ChannelFlashVariable::read(float& value) const
{
    // False when there is no service or no value; both callers then send nothing, and the movie
    // keeps the value it had instead of dropping to 0.
    ControllerService* service = ControllerService::Instance();
    return service && service->ReadChannelValue(address, value);
}

void ChannelFlashVariable::Update()
{
    float value = 0.0f;
    if (read(value))
        FlashVariable::Update(static_cast<float>(value * 100.0));
}

void ChannelFlashVariable::FillFlashVars(std::wstring& vars)
{
    float value = 0.0f;
    if (read(value))
        FlashVariable::FillFlashVars(static_cast<float>(value * 100.0), vars);
}

ParameterFlashVariable::ParameterFlashVariable(int parameterIndex, const wchar_t* variableName,
                                               FlashMoviePlayer* owner, float initialValue)
    : FlashVariable(variableName, owner), index(parameterIndex), value(initialValue)
{
}

void ParameterFlashVariable::Update()
{
    FlashVariable::Update(value * 100.0f);
}

void ParameterFlashVariable::FillFlashVars(std::wstring& vars)
{
    FlashVariable::FillFlashVars(value * 100.0f, vars);
}

FFTFlashVariable::FFTFlashVariable(const wchar_t* variableName, FlashMoviePlayer* owner, unsigned band,
                                   unsigned count)
    : FlashVariable(variableName, owner), bandIndex(band), bandCount(count)
{
}

float FFTFlashVariable::getValue() const
{
    std::vector<unsigned char> spectrum;
    if (bandCount == 0 || !CompositionInputs::GetInputSpectrum(spectrum) || spectrum.empty())
        return 0.0f;
    // Whole bytes per band: 1024 bytes over 9 bands give 113 each, and the last 7 bytes belong to
    // no band.
    const size_t width = spectrum.size() / bandCount;
    // A spectrum of fewer bytes than bands has empty bands.
    if (width == 0)
        return 0.0f;
    const size_t first = width * bandIndex;
    // Catches a band index past the end: with 1024 bytes and 9 bands, index 9 would start at 1017
    // and end at 1130.
    if (first + width > spectrum.size())
        return 0.0f;
    double sum = 0.0;
    for (size_t i = first; i < first + width; ++i)
        sum += spectrum[i] / 255.0;
    const double mean = sum / static_cast<double>(width);
    return static_cast<float>(mean > 1.0 ? 1.0 : mean);
}

void FFTFlashVariable::Update()
{
    FlashVariable::Update(getValue() * 100.0f);
}

void FFTFlashVariable::FillFlashVars(std::wstring& vars)
{
    FlashVariable::FillFlashVars(getValue() * 100.0f, vars);
}

ZentilFlashVariableParamList::ZentilFlashVariableParamList(FlashMoviePlayer* owner)
    : position(L"position", owner), movieSpeed(L"moviespeed", owner), tempo(L"tempo", owner),
      beatTime(L"beattime", owner), beatCountVariable(L"beatcount", owner), player(owner)
{
    channels.Insert(new ChannelFlashVariable(L"audiolow", L"audio:0:bass", owner));
    channels.Insert(new ChannelFlashVariable(L"audiomid", L"audio:0:mid", owner));
    channels.Insert(new ChannelFlashVariable(L"audiohigh", L"audio:0:high", owner));
    channels.Insert(new ChannelFlashVariable(L"audiolowpulse", L"audio:0:basspulse", owner));
    wchar_t variableName[64];
    for (int i = 1; i <= kParameterCount; ++i)
    {
        std::swprintf(variableName, 64, L"parameter%d", i);
        // Order matters: SetParameterValue and GetParameterCount go by position in the list, so
        // parameter1 has to be its first item.
        parameters.Insert(new ParameterFlashVariable(i, variableName, owner, 0.0f));
    }
    for (int i = 1; i <= kBandCount; ++i)
    {
        std::swprintf(variableName, 64, L"audiofft%d", i);
        // Names count from 1, bands from 0: audiofft1 reads band 0 and audiofft9 band 8.
        bands.Insert(new FFTFlashVariable(variableName, owner, static_cast<unsigned>(i - 1), kBandCount));
    }
}

// Forgets only that values were sent. The beat count and the parameter values stay, and the next
// Update asks the movie again and sends whatever it has a variable for.
void ZentilFlashVariableParamList::Reset()
{
    position.Reset();
    movieSpeed.Reset();
    tempo.Reset();
    beatTime.Reset();
    beatCountVariable.Reset();
    forEach(channels, [](ChannelFlashVariable& v) { v.Reset(); });
    forEach(parameters, [](ParameterFlashVariable& v) { v.Reset(); });
    forEach(bands, [](FFTFlashVariable& v) { v.Reset(); });
}

void ZentilFlashVariableParamList::Update(double framePosition)
{
    TempoService* tempoService = TempoService::Instance();
    // At most one beat is counted per call, and before the pushes, so that the movie gets the new
    // count in the same update.
    if (tempoService && tempoService->IsBeatTime())
        ++beatCount;
    position.Update(static_cast<float>(framePosition));
    movieSpeed.Update(player ? player->GetSpeedHint() * 100.0f : 100.0f);
    tempo.Update(tempoService ? tempoService->GetTempo() : 0.0f);
    beatTime.Update(tempoService ? tempoService->IsBeatTime() : false);
    beatCountVariable.Update(beatCount);
    forEach(channels, [](ChannelFlashVariable& v) { v.Update(); });
    forEach(parameters, [](ParameterFlashVariable& v) { v.Update(); });
    forEach(bands, [](FFTFlashVariable& v) { v.Update(); });
}

int ZentilFlashVariableParamList::GetParameterCount()
{
    int count = 0;
    T_SimpleListIterator<ParameterFlashVariable> it(parameters);
    for (it.Begin(); !it.IsDone(); it.Next())
    {
        // Reads the answer kept by the last Init and does not ask the movie, so the count is 0
        // before the first Update. A movie with parameters 1, 2 and 4 gives 2.
        if (!it.CurrentItem()->HasVariable())
            break;
        ++count;
    }
    return count;
}

void ZentilFlashVariableParamList::SetParameterValue(unsigned index, float value)
{
    if (index >= static_cast<unsigned>(kParameterCount))
        return;
    unsigned i = 0;
    // Index 0 reaches parameter1. The value is only stored here; the next Update sends it.
    forEach(parameters,
            [&](ParameterFlashVariable& v)
            {
                if (i++ == index)
                    v.SetValue(value);
            });
}
