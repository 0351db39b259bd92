/*
 * Runs an element at most once per successful pull in a frame, after the elements that feed it.
 * The list of feeders is kept and rebuilt only when the connection generation moves.
 */
#include "Graph/Base/GraphElement.h"

#include <exception>

#include "Framework/Breakpad.h"
#include "Framework/Trace.h"
#include "Graph/Base/Pin.h"

GraphElement::GraphElement(const std::wstring& name) : GraphElementBase(name) {}

GraphElement::~GraphElement()
{
    for (Pin* pin : pins_)
        delete pin;
}

void GraphElement::Insert(Pin* pin)
{
    pins_.push_back(pin);
    // A new pin may be an input, so the kept feeder lists have to be rebuilt.
    Pin::ConnectionsChanged();
}

void GraphElement::ClosePins()
{
    for (Pin* pin : pins_)
        if (pin)
            pin->Close();
    state_ = Clear;
}

void GraphElement::GuardedProcess(GraphElement& element)
{
    Breakpad::Guard(__FILE_NAME__, __LINE__, [&] { element.Process(); });
}

void GraphElement::collectInputs(uint64_t generation)
{
    feeders_.clear();
    for (Pin* pin : pins_)
    {
        if (!pin || pin->GetDirection() == PD_Output || !PullsInput(*pin))
            continue;
        if (Pin* source = pin->GetConnection())
            feeders_.push_back(&source->GetOwner());
    }
    feedersGeneration_ = generation;
}

void GraphElement::Process()
{
    // Only Processed ends a pull early: after an exception the next consumer's pull tries again.
    if (state_ == Processed)
        return;
    state_ = Processing;
    // Generations start at 1 and feedersGeneration_ at 0, so the first pull collects.
    if (const uint64_t generation = Pin::ConnectionGeneration(); generation != feedersGeneration_)
        collectInputs(generation);
    // A feeder that throws does not keep this element from running.
    for (GraphElement* feeder : feeders_)
        GuardedProcess(*feeder);
    // Not guarded: an exception leaves the state at Processing and reaches whoever pulled.
    ProcessFrame();
    state_ = Processed;
}
