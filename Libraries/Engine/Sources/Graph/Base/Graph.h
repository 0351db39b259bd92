#pragma once

#include <vector>

struct GraphInitParams;
class GraphElement;
class Pin;

// The pull-model frame graph: once per frame every element is cleared and prepared, then the
// terminal elements are processed (each pulling what it depends on), then every element finishes
// the frame. Engine thread only; a frame allocates nothing.
class Graph
{
public:
    Graph() = default;
    virtual ~Graph();
    Graph(const Graph&) = delete;
    Graph& operator=(const Graph&) = delete;

    // Every element is initialised even after a failure; true only if all succeeded.
    virtual bool Init(GraphInitParams& params);
    virtual void Close();
    virtual void Stop();
    bool Start();
    void ProcessFrame();
    // Always true; a wrong pair of directions connects nothing.
    bool Connect(Pin& input, Pin& output);

    double GetStartTime() const { return startTime_; }
    const std::vector<GraphElement*>& GetElements() const { return elements_; }

protected:
    // Takes ownership; a null element is refused.
    void AddElement(GraphElement* element);
    // ProcessFrame's three steps, for a graph that decides between them whether to draw at all:
    // every element cleared and prepared, the terminal elements pulled, every element finished.
    void BeforeFrames();
    void ProcessTerminals();
    void AfterFrames();

    double startTime_ = 0.0;
    std::vector<GraphElement*> elements_; // owned, in insertion order
};
