/*
 * Owns a list of elements and drives them in insertion order through initialisation, start,
 * frames, stop and close. A frame is three full sweeps, because a terminal element may pull one
 * that stands anywhere in the list.
 */
#include "Graph/Base/Graph.h"

#include "Framework/EngineThread.h"
#include "Framework/TimeService.h"
#include "Graph/Base/GraphElement.h"
#include "Graph/Base/Pin.h"

Graph::~Graph()
{
    for (GraphElement* element : elements_)
        delete element;
    elements_.clear();
}

void Graph::AddElement(GraphElement* element)
{
    if (element)
        elements_.push_back(element);
}

bool Graph::Init(GraphInitParams& params)
{
    bool ok = true;
    for (GraphElement* element : elements_)
        ok = element->Init(params) && ok;
    return ok;
}

bool Graph::Start()
{
    startTime_ = TimeService::Instance()->GetTime();
    // Elements get a reference to this copy, so one that changes it affects those started after it
    // but not startTime_.
    double time = startTime_;
    bool ok = true;
    for (GraphElement* element : elements_)
        ok = element->Start(time) && ok;
    return ok;
}

void Graph::ProcessFrame()
{
    BeforeFrames();
    ProcessTerminals();
    AfterFrames();
}

void Graph::BeforeFrames()
{
    MRV_ASSERT_ENGINE_THREAD();
    double elapsed = TimeService::Instance()->GetTime() - startTime_;
    for (GraphElement* element : elements_)
    {
        // Every state must be clear before the first pull; an element still marked Processed would
        // be skipped and hand on the last frame's output.
        element->ClearState();
        element->BeforeFrame(elapsed);
    }
}

void Graph::ProcessTerminals()
{
    // Other elements run only when something pulls them.
    for (GraphElement* element : elements_)
        if (element->IsTerminal())
            GraphElement::GuardedProcess(*element);
}

void Graph::AfterFrames()
{
    for (GraphElement* element : elements_)
        element->AfterFrame();
}

void Graph::Stop()
{
    for (GraphElement* element : elements_)
        element->Stop();
}

void Graph::Close()
{
    for (GraphElement* element : elements_)
        element->Close();
}

bool Graph::Connect(Pin& input, Pin& output)
{
    Pin::Connect(input, output);
    return true;
}
