#pragma once

#include <string>

#include "Framework/T_SimpleList.h"

class FlashMoviePlayer;

// One named variable of a Flash movie, pushed only when its value changed. Presence is asked of the
// movie once (at the first update after a reset); a variable the movie lacks is never pushed. The
// first push after a reset is unconditional. Each value type keeps its own last value.
//
// Threads: updated on the thread that pushes the player's variables (the player's drawing thread).
class FlashVariable
{
public:
    FlashVariable(const wchar_t* name, FlashMoviePlayer* player);
    // The list deletes its items through the concrete type; no virtual destructor.
    ~FlashVariable() = default;
    FlashVariable(const FlashVariable&) = delete;
    FlashVariable& operator=(const FlashVariable&) = delete;

    virtual bool Init();
    virtual void Reset() { initialized = false; }
    virtual bool IsInitialized() { return initialized; }
    virtual bool HasVariable() { return present; }
    virtual void Update(float value);
    virtual void Update(int value);
    virtual void Update(const wchar_t* value);
    virtual void Update(bool value);
    // The same change detection, appending "name=value&" to a URL-style variable string instead of
    // pushing.
    virtual void FillFlashVars(float value, std::wstring& vars);
    virtual void FillFlashVars(int value, std::wstring& vars);
    virtual void FillFlashVars(const wchar_t* value, std::wstring& vars);
    virtual void FillFlashVars(bool value, std::wstring& vars);

    const std::wstring& GetName() const { return name; }

protected:
    // True when the value must go out (the variable is present and the value is new, or this is
    // the first update since a reset).
    bool mustPush(bool same, bool wasInitialized);
    bool begin();

    bool initialized = false;
    bool present = false;
    std::wstring name;
    float lastFloat = -1.0f;
    int lastInt = -1;
    std::wstring lastText = L"not initialized";
    bool lastBool = false;
    FlashMoviePlayer* player; // not owned
};

// The value of a control channel ("audio:0:bass" ...) × 100; nothing while the channel is not found.
class ChannelFlashVariable final : public FlashVariable
{
public:
    using FlashVariable::FillFlashVars;
    using FlashVariable::Update;
    ChannelFlashVariable(const wchar_t* name, const wchar_t* address, FlashMoviePlayer* player);
    void Update();
    void FillFlashVars(std::wstring& vars);

private:
    bool read(float& value) const;

    std::wstring address;
};

// A cell parameter (0..1) × 100.
class ParameterFlashVariable final : public FlashVariable
{
public:
    using FlashVariable::FillFlashVars;
    using FlashVariable::Update;
    ParameterFlashVariable(int index, const wchar_t* name, FlashMoviePlayer* player, float value);
    void Update();
    void FillFlashVars(std::wstring& vars);
    // Written by the caller's thread, read at the next update: a single float.
    void SetValue(float newValue) { value = newValue; }
    float GetValue() const { return value; }
    int GetIndex() const { return index; }

private:
    int index;
    float value;
};

// One band of the input audio spectrum × 100: the mean of byte / 255 over the band's share of the
// spectrum bytes, at most 1.
class FFTFlashVariable final : public FlashVariable
{
public:
    using FlashVariable::FillFlashVars;
    using FlashVariable::Update;
    FFTFlashVariable(const wchar_t* name, FlashMoviePlayer* player, unsigned bandIndex, unsigned bandCount);
    void Update();
    void FillFlashVars(std::wstring& vars);
    float getValue() const;

private:
    unsigned bandIndex;
    unsigned bandCount;
};

// The variables every movie may have: play position, speed, tempo and beats, four audio channels,
// eight cell parameters and nine spectrum bands.
class ZentilFlashVariableParamList
{
public:
    static constexpr int kParameterCount = 8;
    static constexpr int kBandCount = 9;

    explicit ZentilFlashVariableParamList(FlashMoviePlayer* player);
    ZentilFlashVariableParamList(const ZentilFlashVariableParamList&) = delete;
    ZentilFlashVariableParamList& operator=(const ZentilFlashVariableParamList&) = delete;

    void Reset();
    void Update(double position);
    // The parameters the movie has, counted from the first up to the first it lacks.
    int GetParameterCount();
    // index counts from 0; 8 and above are ignored.
    void SetParameterValue(unsigned index, float value);
    int GetBeatCount() const { return beatCount; }

private:
    FlashVariable position;
    FlashVariable movieSpeed;
    FlashVariable tempo;
    FlashVariable beatTime;
    FlashVariable beatCountVariable;
    int beatCount = 0;
    T_SimpleList<ChannelFlashVariable> channels{true, false};
    T_SimpleList<ParameterFlashVariable> parameters{true, false};
    T_SimpleList<FFTFlashVariable> bands{true, false};
    FlashMoviePlayer* player; // not owned
};
