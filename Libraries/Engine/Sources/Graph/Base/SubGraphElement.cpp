/*
 * Passes each lifecycle call on to the owned children, so that a whole graph acts as one element
 * of another. Its terminal children run when this element is itself pulled.
 */
#include "Graph/Base/SubGraphElement.h"

#include "Graph/Base/Pin.h"

SubGraphElement::~SubGraphElement()
{
    for (GraphElement* child : children_)
        delete child;
    children_.clear();
}

void SubGraphElement::AddChild(GraphElement* child)
{
    if (child)
        children_.push_back(child);
}

bool SubGraphElement::Init(GraphInitParams& params)
{
    bool ok = true;
    for (GraphElement* child : children_)
        ok = child->Init(params) && ok;
    return ok;
}

void SubGraphElement::Close()
{
    ClosePins();
    for (GraphElement* child : children_)
        child->Close();
}

bool SubGraphElement::Start(double& startTime)
{
    // Children share this copy, so a change one makes reaches later children but not the caller.
    double time = startTime;
    bool ok = true;
    for (GraphElement* child : children_)
        ok = child->Start(time) && ok;
    return ok;
}

void SubGraphElement::Stop()
{
    for (GraphElement* child : children_)
        child->Stop();
}

void SubGraphElement::BeforeFrame(double& elapsed)
{
    double time = elapsed;
    for (GraphElement* child : children_)
    {
        child->ClearState();
        child->BeforeFrame(time);
    }
}

void SubGraphElement::ProcessFrame()
{
    // Guarded one by one, so a child that throws stops neither its siblings nor this element.
    for (GraphElement* child : children_)
        if (child->IsTerminal())
            GuardedProcess(*child);
}

void SubGraphElement::AfterFrame()
{
    for (GraphElement* child : children_)
    {
        // Cleared here as well as in BeforeFrame, so no child stays marked Processed between
        // frames.
        child->ClearState();
        child->AfterFrame();
    }
}

bool SubGraphElement::Connect(Pin& input, Pin& output)
{
    Pin::Connect(input, output);
    return true;
}
