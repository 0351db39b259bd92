#pragma once

#include <cstdint>

#include "Framework/ObservableData.h"

class Bank;
class Layer;

// The application object's notifications to its observers. An event lives only during the
// notification; observers tell the kinds apart by the kind field.
namespace LXApplicationEvent
{
enum Kind : std::int32_t
{
    Kind_Reset = 1,
    Kind_ProjectChange = 2,
    Kind_ModeChange = 3,
    Kind_BankChange = 4,
    Kind_LayerChange = 5,
    Kind_ClearMapping = 6
};

class Event : public ObservableData
{
public:
    explicit Event(std::int32_t kind) : kind(kind) {}
    const std::int32_t kind;
};

class ResetEvent : public Event
{
public:
    ResetEvent() : Event(Kind_Reset) {}
};

class ProjectChange : public Event
{
public:
    ProjectChange() : Event(Kind_ProjectChange) {}
};

class ModeChange : public Event
{
public:
    explicit ModeChange(std::int32_t mode) : Event(Kind_ModeChange), mode(mode) {}
    const std::int32_t mode;
};

class BankChange : public Event
{
public:
    explicit BankChange(Bank* bank) : Event(Kind_BankChange), bank(bank) {}
    Bank* const bank;
};

class LayerChange : public Event
{
public:
    explicit LayerChange(Layer* layer) : Event(Kind_LayerChange), layer(layer) {}
    Layer* const layer; // may be null
};

class ClearMapping : public Event
{
public:
    ClearMapping() : Event(Kind_ClearMapping) {}
};
} // namespace LXApplicationEvent
