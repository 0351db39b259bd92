#pragma once

#include <vector>

#include "Graph/Base/GraphElement.h"

// An element that owns and drives a graph of its own: it prepares its children in its own
// BeforeFrame and processes its terminal children in its ProcessFrame. It is not terminal itself.
class SubGraphElement : public GraphElement
{
public:
    explicit SubGraphElement(const std::wstring& name) : GraphElement(name) {}
    // Children go before the element's own pins.
    ~SubGraphElement() override;

    bool Init(GraphInitParams& params) override;
    void Close() override;
    bool Start(double& startTime) override;
    void Stop() override;
    void BeforeFrame(double& elapsed) override;
    void ProcessFrame() override;
    void AfterFrame() override;

    // Always true; a wrong pair of directions connects nothing.
    bool Connect(Pin& input, Pin& output);

protected:
    // Takes ownership of the child.
    void AddChild(GraphElement* child);
    std::vector<GraphElement*> children_; // owned, in insertion order
};
