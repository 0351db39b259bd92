/*
 * Runs a pull graph: each frame, terminal elements ask the elements behind their input pins to
 * work first, and the state kept in each element lets a shared source run once. A connection is
 * stored on both pins and every list entry owns a reference, so each add or removal pairs with an
 * AddRef or Release. Elements and their pins hold each other, so dropping the list's reference
 * does not free an element with pins; its Destroy has to break that cycle.
 */
#include "Graph/Core/GraphCoreElement.h"

#include "LibBase/System/Debug/TQLog.h"
#include "GPU/Renderer/GPUObject.h"

#include <algorithm>

namespace TQ
{

namespace
{
std::wstring widen(const std::string& s)
{
    return std::wstring(s.begin(), s.end());
}
void logLine(const std::wstring& text)
{
    TQLog::UserLog(__FILE_NAME__, __LINE__, L"%ls", text.c_str());
}
} // namespace

// ---- pins

GraphCorePin::GraphCorePin(GraphCoreElement& element, PIN_DIRECTION direction)
    : element_(&element), direction_(direction)
{
    element.AddRef();
}

void GraphCorePin::addConnection(GraphCorePin& pin)
{
    if (std::find(connections_.begin(), connections_.end(), &pin) != connections_.end())
        return;
    pin.AddRef();
    connections_.push_back(&pin);
}

bool GraphCorePin::Connect(GraphCorePin& input, GraphCorePin& output)
{
    if (input.GetDirection() != PIN_DIRECTION_INPUT || output.GetDirection() != PIN_DIRECTION_OUTPUT)
        return false;
    output.addConnection(input);
    // The input side appends too, so an input already connected keeps its first output as
    // GetConnection. Disconnect it before moving it to another output.
    input.setConnection(output);
    return true;
}

void GraphCorePin::RemoveConnection(GraphCorePin& pin)
{
    auto it = std::find(connections_.begin(), connections_.end(), &pin);
    if (it == connections_.end())
        return;
    // Clears this side only; the caller handles the other pin's list. The entry goes before the
    // Release, which may delete the pin.
    connections_.erase(it);
    pin.Release();
}

void GraphCorePin::DisconnectAll()
{
    std::vector<GraphCorePin*> list;
    // The list is emptied first, so a call that comes back to this pin finds no entry to release a
    // second time.
    list.swap(connections_);
    for (GraphCorePin* other : list)
    {
        other->RemoveConnection(*this);
        other->Release();
    }
}

void GraphCorePin::Disconnect(GraphCoreElement& element)
{
    bool removed = true;
    while (removed)
    {
        removed = false;
        for (GraphCorePin* other : connections_)
            if (other->GetElement() == &element)
            {
                // The far side goes first, while this pin's entry still keeps the other alive. The
                // erase that follows invalidates the loop's iterator, hence the break and a new
                // search.
                other->RemoveConnection(*this);
                RemoveConnection(*other);
                removed = true;
                break;
            }
    }
}

void GraphCorePin::Destroy()
{
    // Destroy runs from Release and again from the destructor, so the second run must find nothing
    // left to release.
    DisconnectAll();
    TQ::GPU::ReleaseReference(element_);
}

void GraphTexturePin::SetTexture(TQ::GPU::Texture2D* texture)
{
    for (GraphCorePin* pin : connections_)
        if (auto* t = dynamic_cast<GraphTexturePin*>(pin))
            t->setTextureFromOutputPin(texture);
}

void GraphTexturePin::setTextureFromOutputPin(TQ::GPU::Texture2D* texture)
{
    // The new reference is taken before the old one is dropped, so setting the texture already
    // held cannot free it.
    if (texture)
        texture->AddRef();
    if (texture_)
        texture_->Release();
    texture_ = texture;
}

TQ::GPU::Texture2D* GraphTexturePin::GetTexture()
{
    // Ownership moves to the caller without a count change; a second call before the next
    // SetTexture gives null.
    TQ::GPU::Texture2D* t = texture_;
    texture_ = nullptr;
    return t;
}

void GraphTexturePin::Destroy()
{
    TQ::GPU::ReleaseReference(texture_);
    GraphCorePin::Destroy();
}

// ---- elements

GraphCoreElement::GraphCoreElement(const GraphCoreInitParams& params, const std::string& name)
    : GraphCoreObject(params), name_(name)
{
}

void GraphCoreElement::AddPin(GraphCorePin& pin)
{
    if (std::find(pins_.begin(), pins_.end(), &pin) != pins_.end())
        return;
    pin.AddRef();
    pins_.push_back(&pin);
}

void GraphCoreElement::DisconnectPins()
{
    for (GraphCorePin* pin : pins_)
        pin->DisconnectAll();
}

void GraphCoreElement::Destroy()
{
    // A direct caller needs its own reference: pins freed below release theirs on this element,
    // and the last of them would delete it while this runs.
    std::vector<GraphCorePin*> pins;
    pins.swap(pins_);
    for (GraphCorePin* pin : pins)
        pin->DisconnectAll();
    for (GraphCorePin* pin : pins)
        pin->Release();
}

void GraphCoreElement::Process(const double& time)
{
    // With one source feeding two outputs, the first pull runs it and the second returns here,
    // until ClearState starts the next frame.
    if (state == State_Processed)
        return;
    state = State_Processing;
    // The list may not change while inputs run: pins are added at construction only.
    for (GraphCorePin* pin : pins_)
    {
        if (pin->GetDirection() != PIN_DIRECTION_INPUT || !pin->IsConnected())
            continue;
        GraphCorePin* source = pin->GetConnection();
        try
        {
            if (GraphCoreElement* e = source->GetElement())
                e->Process(time);
        }
        catch (...)
        {
            // A failed input does not stop this element: its other inputs and its own ProcessFrame
            // still run.
            logLine(L"Exception in filter.Process");
        }
    }
    ProcessFrame(time);
    // Not reached when ProcessFrame throws, so another element pulling this one in the same frame
    // tries it again.
    state = State_Processed;
}

void GraphCoreElement::Print() const
{
    TQLog::UserLog(__FILE_NAME__, __LINE__, L"Graph Element: %ls", widen(name_).c_str());
    for (GraphCorePin* pin : pins_)
    {
        if (pin->GetDirection() == PIN_DIRECTION_INPUT)
        {
            GraphCorePin* c = pin->GetConnection();
            if (c && c->GetElement())
                TQLog::UserLog(__FILE_NAME__, __LINE__, L"===> Pin: IN: %ls",
                               widen(c->GetElement()->GetName()).c_str());
            else
                logLine(L"===> Pin: IN: Not Connected");
            continue;
        }
        std::wstring names;
        for (GraphCorePin* c : pin->GetConnections())
        {
            if (!names.empty())
                names += L", ";
            if (c->GetElement())
                names += widen(c->GetElement()->GetName());
        }
        if (pin->IsConnected())
            TQLog::UserLog(__FILE_NAME__, __LINE__, L"===> Pin: OUT: %ls", names.c_str());
        else
            logLine(L"===> Pin: OUT: Not Connected");
    }
}

// ---- graph core

void GraphCore::AddGraphElement(GraphCoreElement& element)
{
    if (ContainsGraphElement(element))
        return;
    element.AddRef();
    elements_.push_back(&element);
}

void GraphCore::RemoveGraphElement(GraphCoreElement& element)
{
    auto it = std::find(elements_.begin(), elements_.end(), &element);
    if (it == elements_.end())
        return;
    // Neighbours let go of its pins first; the Release comes last because it may delete the
    // element.
    element.DisconnectPins();
    elements_.erase(it);
    element.Release();
}

bool GraphCore::ContainsGraphElement(GraphCoreElement& element) const
{
    return std::find(elements_.begin(), elements_.end(), &element) != elements_.end();
}

void GraphCore::DisconnectAll()
{
    for (GraphCoreElement* e : elements_)
        e->DisconnectPins();
}

void GraphCore::RemoveGraphElements()
{
    std::vector<GraphCoreElement*> list;
    list.swap(elements_);
    for (GraphCoreElement* e : list)
        e->DisconnectPins();
    for (GraphCoreElement* e : list)
        e->Release();
}

void GraphCore::ProcessFrame(const double& time)
{
    // A copy, so the loops survive changes to the list during the frame; it takes no references of
    // its own.
    const std::vector<GraphCoreElement*> list = elements_;
    for (GraphCoreElement* e : list)
    {
        // All states are cleared before the first pull. Clearing in the next loop could reset a
        // source that has already run.
        e->ClearState();
        e->BeforeFrame(time);
    }
    for (GraphCoreElement* e : list)
    {
        if (!e->IsTerminal())
            continue;
        try
        {
            e->Process(time);
        }
        catch (...)
        {
            logLine(L"Exception processing graph element");
        }
    }
    for (GraphCoreElement* e : list)
        e->AfterFrame(time);
}

void GraphCore::Print() const
{
    logLine(L"-------------------");
    logLine(L"Graph:");
    logLine(L"");
    for (GraphCoreElement* e : elements_)
    {
        e->Print();
        logLine(L"");
    }
    logLine(L"-------------------");
}

} // namespace TQ
