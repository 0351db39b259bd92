#pragma once

#include "Graph/Core/GraphCoreObject.h"

#include <vector>

namespace TQ
{

class GraphCoreElement;

enum PIN_DIRECTION : int32_t
{
    PIN_DIRECTION_INPUT = 0,
    PIN_DIRECTION_OUTPUT = 1,
};

// One end of a connection between elements. A pin holds its element and every pin it is connected
// to; an input pin's connection is the first entry of its list.
class GraphCorePin : public GraphCoreObject
{
public:
    GraphCorePin(GraphCoreElement& element, PIN_DIRECTION direction);
    ~GraphCorePin() override { GraphCorePin::Destroy(); }
    void Destroy() override;

    GraphCoreElement* GetElement() const { return element_; }
    PIN_DIRECTION GetDirection() const { return direction_; }
    bool IsConnected() const { return !connections_.empty(); }
    GraphCorePin* GetConnection() const { return connections_.empty() ? nullptr : connections_.front(); }
    const std::vector<GraphCorePin*>& GetConnections() const { return connections_; }

    // Input then output; anything else is refused without change.
    static bool Connect(GraphCorePin& input, GraphCorePin& output);
    void RemoveConnection(GraphCorePin& pin);
    void DisconnectAll();
    // Every connection, on both sides, to a pin of that element.
    void Disconnect(GraphCoreElement& element);

protected:
    void addConnection(GraphCorePin& pin);
    void setConnection(GraphCorePin& pin) { addConnection(pin); }

    GraphCoreElement* element_; // one reference held until Destroy
    PIN_DIRECTION direction_;
    std::vector<GraphCorePin*> connections_; // one reference per entry
};

// A pin that hands a texture from an output pin to the input pins connected to it.
class GraphTexturePin : public GraphCorePin
{
public:
    using GraphCorePin::GraphCorePin;
    ~GraphTexturePin() override { GraphTexturePin::Destroy(); }
    void Destroy() override;

    // On an output pin: every connected pin drops its texture and holds this one (null clears).
    void SetTexture(TQ::GPU::Texture2D* texture);
    void setTextureFromOutputPin(TQ::GPU::Texture2D* texture);
    // On an input pin: the held texture with its reference for the caller; the pin is empty after.
    TQ::GPU::Texture2D* GetTexture();

private:
    TQ::GPU::Texture2D* texture_ = nullptr; // one reference held
};

} // namespace TQ
