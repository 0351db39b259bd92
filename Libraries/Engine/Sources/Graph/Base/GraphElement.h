#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Graph/Base/GraphElementBase.h"

struct GraphInitParams;
class Pin;

// A node of the frame graph. Once per frame the graph clears its state and prepares it; a pull
// (Process) first pulls the elements feeding its connected inputs, then computes its own outputs,
// so an element feeding several consumers runs once per frame. Engine thread only.
class GraphElement : public GraphElementBase
{
public:
    enum State
    {
        Clear = 0,
        Processing = 1,
        Processed = 2
    };

    explicit GraphElement(const std::wstring& name);
    ~GraphElement() override;
    GraphElement(const GraphElement&) = delete;
    GraphElement& operator=(const GraphElement&) = delete;

    virtual void ClearState() { state_ = Clear; }
    virtual void Process();
    virtual bool Init(GraphInitParams& params) = 0;
    virtual void Close() = 0;
    virtual void ClosePins();
    virtual bool Start(double& startTime) = 0;
    virtual void Stop() = 0;
    virtual void BeforeFrame(double& elapsed) = 0;
    virtual void ProcessFrame() = 0;
    virtual void AfterFrame() = 0;
    virtual bool IsTerminal() { return false; }
    // Whether a pull of this element first pulls what feeds this input of its (an element that
    // reads only some of its inputs pulls those itself, in ProcessFrame). Asked when the element
    // first runs and again only after a connection changed anywhere: the answer must stay the
    // same while the connections do.
    virtual bool PullsInput(const Pin&) { return true; }

    int32_t GetState() const { return state_; }
    // Takes ownership of the pin.
    void Insert(Pin* pin);
    const std::vector<Pin*>& GetPins() const { return pins_; }

    // Pulls an element as a loop over elements does: an exception is logged once, a crash report
    // is written, and the loop goes on.
    static void GuardedProcess(GraphElement& element);

private:
    void collectInputs(uint64_t generation);

    int32_t state_ = Clear;
    std::vector<Pin*> pins_; // owned, in insertion order
    // The owners of what feeds the inputs a pull pulls first, in pin order, as of the connection
    // generation beside them (0: not worked out yet). A frame walks this short list instead of
    // every pin and its connections.
    std::vector<GraphElement*> feeders_;
    uint64_t feedersGeneration_ = 0;
};
