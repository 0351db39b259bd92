/*
 * Keeps a variable and one control-tree channel in step in both directions. A channel change
 * arrives in ObserverUpdate and is written to the variable, while the variable's own change leaves
 * through onChange. The flag fromChannel_ marks the first direction, so a value that came from the
 * channel is not written back to it after integer truncation.
 */
#include "Model/ControlVariable.h"

#include "Services/Channel.h"

ControlVariable::ControlVariable(const wchar_t* name, int id, PropertyGroup group, float defaultValue,
                                 const wchar_t* displayName)
    : LX4WatchedVariable(name, id, group, defaultValue), displayName_(displayName ? displayName : name),
      defaultFloat_(defaultValue)
{
}

ControlVariable::ControlVariable(const wchar_t* name, int id, PropertyGroup group, int minimum, int maximum,
                                 int defaultValue, const wchar_t* displayName)
    : LX4WatchedVariable(name, id, group, defaultValue), displayName_(displayName ? displayName : name),
      defaultFloat_(static_cast<float>(defaultValue)), defaultInt_(defaultValue), minimum_(minimum),
      maximum_(maximum), isInt_(true)
{
}

ControlVariable::~ControlVariable()
{
    // The channel holds a reference to this observer, so it must be dropped before the object
    // goes.
    Detach();
}

void ControlVariable::ResetValue()
{
    if (isInt_)
        SetInt(defaultInt_);
    else
        SetFloat(defaultFloat_);
}

void ControlVariable::Attach(Channel& channel)
{
    // Leaving the old channel first keeps the variable registered with one channel at most.
    Detach();
    channel_ = &channel;
    channel.AddObserver(*this);
}

Channel* ControlVariable::Detach()
{
    Channel* channel = channel_;
    if (channel)
        channel->RemoveObserver(*this);
    channel_ = nullptr;
    return channel;
}

int ControlVariable::convertFromFloatToInt(float value) const
{
    // Computed wide so that a full-range int (0..2147483647) cannot overflow.
    double scaled = minimum_ + static_cast<double>(value) * (static_cast<double>(maximum_) - minimum_);
    // Casting a double outside the range of int is undefined, so an input beyond 0..1 on a wide
    // range is capped first.
    if (scaled > 2147483647.0)
        scaled = 2147483647.0;
    if (scaled < -2147483648.0)
        scaled = -2147483648.0;
    // With a range of 0..10, 0.57 scales to 5.7 and gives 5.
    return static_cast<int>(scaled);
}

float ControlVariable::convertFromIntToFloat(int value) const
{
    // Subtracted as double because maximum minus minimum may not fit an int.
    const double range = static_cast<double>(maximum_) - minimum_;
    return range != 0.0 ? static_cast<float>((static_cast<double>(value) - minimum_) / range) : 0.0f;
}

void ControlVariable::ObserverUpdate(Observable&, ObservableData*)
{
    if (!channel_)
        return;
    const float v = channel_->GetValue();
    fromChannel_ = true;
    if (isInt_)
        SetInt(convertFromFloatToInt(v));
    else if (GetType() == Variable::TYPE_FLOAT)
        SetFloat(v);
    fromChannel_ = false;
}

void ControlVariable::onChange()
{
    // The channel follows without a change mark: its observers are not told, so nothing echoes
    // back to this variable.
    if (channel_ && !fromChannel_)
        channel_->SetValue(isInt_ ? convertFromIntToFloat(GetInt()) : GetFloat(), false);
    LX4WatchedVariable::onChange();
}
