#pragma once

#include <string>

#include "Framework/ObservableBase.h"

class Channel;
class TiXmlElement;

enum MappingType
{
    MappingType_Property = 0,
    MappingType_Node = 1
};

// Minimum, maximum and sensitivity of a mapping; a minimum above the maximum inverts the control.
struct MappingRange
{
    float minimum = 0.0f;
    float maximum = 1.0f;
    float sensitivity = 1.0f;

    bool IsDefault() const { return minimum == 0.0f && maximum == 1.0f && sensitivity == 1.0f; }
    // The mapped value of a channel value.
    float Apply(float value) const;
    // The "RANGE" attribute ("%f,%f,%f"), written only when the range is not the default.
    void Save(TiXmlElement& element) const;
    // Resets to the default and reads "RANGE" when present; false when it is not three numbers.
    bool Restore(const TiXmlElement& element);
};

// A controller channel, found by its text address, bound to something it drives.
class ChannelMapping : public ObservableBase<ObserverSmallVector>
{
public:
    explicit ChannelMapping(MappingType type) : type_(type) {}
    ~ChannelMapping() override = default;

    const std::wstring& GetChannelURL() const { return address_; }
    const MappingRange& GetRange() const { return range_; }
    MappingType GetMappingType() const { return type_; }
    Channel* GetSourceChannel() const { return source_; }
    // With apply the mapped value is sent again at once.
    void SetRange(const MappingRange& range, bool apply);

    virtual bool connect() = 0;
    virtual void disconnect() = 0;
    virtual void updateValue() = 0;

protected:
    // Writes "CHANNEL" and "RANGE" into the mapping's element.
    void saveChannel(TiXmlElement& element) const;
    // Reads "CHANNEL" and "RANGE" of a stored mapping; false, with a log line where the address is
    // refused, when either is missing or unusable.
    static bool restoreChannel(const TiXmlElement& element, std::wstring& address, MappingRange& range);

    MappingType type_;
    std::wstring address_;
    Channel* source_ = nullptr; // not owned; null while unresolved
    MappingRange range_;
};
