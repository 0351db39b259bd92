#pragma once

#include <cstdint>
#include <string>

class FeedbackDevice;

// The kind of controller a feedback device talks to, from the class part of a channel address.
enum FeedbackDeviceType : std::int32_t
{
    FeedbackDeviceType_Midi = 0,
    FeedbackDeviceType_Osc = 1,
    FeedbackDeviceType_None = 2
};

// Makes the feedback devices of one kind; its name is what the preferences' feedback table stores
// as "FACTORY".
class FeedbackDeviceFactory
{
public:
    FeedbackDeviceFactory(const wchar_t* name, FeedbackDeviceType type) : name_(name), type_(type) {}
    virtual ~FeedbackDeviceFactory() = default;
    FeedbackDeviceFactory(const FeedbackDeviceFactory&) = delete;
    FeedbackDeviceFactory& operator=(const FeedbackDeviceFactory&) = delete;

    // A new device of this kind, bound to this factory; the caller owns it.
    virtual FeedbackDevice* Create() = 0;
    const std::wstring& GetName() const { return name_; }
    FeedbackDeviceType GetType() const { return type_; }

private:
    std::wstring name_;
    FeedbackDeviceType type_;
};
