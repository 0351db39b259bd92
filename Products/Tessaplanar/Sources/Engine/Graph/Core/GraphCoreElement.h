#pragma once

#include "Graph/Core/GraphCorePin.h"

#include <string>
#include <vector>

namespace TQ
{

// A node of the pull graph. Process pulls the elements feeding its input pins first, then does its
// own work once per frame.
class GraphCoreElement : public GraphCoreObject
{
public:
    enum State : int32_t
    {
        State_Unprocessed = 0,
        State_Processing = 1,
        State_Processed = 2,
    };

    GraphCoreElement(const GraphCoreInitParams& params, const std::string& name);
    ~GraphCoreElement() override { GraphCoreElement::Destroy(); }
    void Destroy() override;
    virtual void ClearState() { state = State_Unprocessed; }
    virtual void Process(const double& time);
    virtual bool Init() = 0;
    virtual void BeforeFrame(const double& time) = 0;
    virtual void ProcessFrame(const double& time) = 0;
    virtual void AfterFrame(const double& time) = 0;
    virtual bool IsTerminal() { return false; }

    void AddPin(GraphCorePin& pin);
    void DisconnectPins();
    void Print() const;
    const std::string& GetName() const { return name_; }
    const std::vector<GraphCorePin*>& GetPins() const { return pins_; }

    int32_t state = State_Unprocessed;

protected:
    std::vector<GraphCorePin*> pins_; // one reference per entry
    std::string name_;
};

// The element list of a graph and the frame loop over it.
class GraphCore : public GraphCoreObject
{
public:
    explicit GraphCore(const GraphCoreInitParams& params) : GraphCoreObject(params) {}
    ~GraphCore() override { GraphCore::Destroy(); }
    void Destroy() override { RemoveGraphElements(); }
    virtual void ProcessFrame(const double& time);

    void AddGraphElement(GraphCoreElement& element);
    void RemoveGraphElement(GraphCoreElement& element);
    bool ContainsGraphElement(GraphCoreElement& element) const;
    void DisconnectAll();
    static bool Connect(GraphCorePin& input, GraphCorePin& output)
    {
        return GraphCorePin::Connect(input, output);
    }
    void RemoveGraphElements();
    void Print() const;
    const std::vector<GraphCoreElement*>& GetElements() const { return elements_; }

protected:
    std::vector<GraphCoreElement*> elements_; // one reference per entry
};

} // namespace TQ
