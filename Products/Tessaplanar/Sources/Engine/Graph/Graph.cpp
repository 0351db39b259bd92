/*
 * Keeps the elements and their wiring in step with the mirror's data: the source feeds the editors
 * and each group, and a group feeds its outputs. A rebuild keeps elements that still match, by id,
 * adds and removes the rest, and then makes all links anew. Each element is owned twice, by the
 * base list and by the map or member here that keeps the reference from its creation, so removal
 * has to give back both.
 */
#include "Graph/Graph.h"

#include "Graph/GraphElements.h"
#include "Graph/GraphOutputEditorElement.h"
#include "Graph/GraphSamplingEditorElement.h"
#include "GraphData/GraphData.h"
#include "GraphData/GraphOutputData.h"
#include "GraphData/GraphOutputEditorData.h"
#include "GraphData/GraphOutputGroupData.h"
#include "GraphData/GraphSamplingEditorData.h"
#include "LibBase/System/Debug/TQLog.h"
#include "GPU/Renderer/GPUObject.h"

namespace TQ
{

int Graph::Init(GraphData& data)
{
    // Taken before the old reference is dropped, so passing the same data again cannot free it.
    data.AddRef();
    if (data_)
        data_->Release();
    data_ = &data;
    if (GraphSourceData* sourceData = data.GetSourceData())
    {
        source_ = new GraphSourceElement(initParams, data, *sourceData);
        AddGraphElement(*source_);
    }
    return ReconstructGraph(data);
}

void Graph::reconstructEditors(GraphData& data)
{
    // Made once and then kept. While the mirror has no data for an editor, each rebuild looks
    // again.
    if (!samplingEditor_ && data.GetSamplingEditorData())
    {
        samplingEditor_ = new GraphSamplingEditorElement(initParams, data, *data.GetSamplingEditorData());
        AddGraphElement(*samplingEditor_);
    }
    if (!outputEditor_ && data.GetOutputEditorData())
    {
        outputEditor_ = new GraphOutputEditorElement(initParams, data, *data.GetOutputEditorData());
        AddGraphElement(*outputEditor_);
    }
}

void Graph::reconstructOutputGroups(GraphData& data)
{
    for (auto& [id, e] : groups_)
    {
        // Mark and sweep: elements are unmarked and unlinked here, marked again if their group
        // still has outputs, and removed below if not.
        e->present = 0;
        e->DisconnectPins();
    }
    for (const auto& [id, g] : data.GetGroups())
    {
        if (g->GetOutputs().empty())
            continue;
        auto it = groups_.find(id);
        if (it != groups_.end())
        {
            it->second->present = 1;
            continue;
        }
        auto* e = new GraphOutputGroupElement(initParams, data, *g);
        // The map keeps the creation reference and the list adds its own. The new element must
        // start with `present` set, or the sweep below removes it at once.
        groups_[id] = e;
        AddGraphElement(*e);
    }
    for (auto it = groups_.begin(); it != groups_.end();)
    {
        if (it->second->present)
        {
            ++it;
            continue;
        }
        GraphOutputGroupElement* e = it->second;
        // The order matters: this gives back the list's reference, Destroy breaks the cycle with
        // the pins while the map's reference keeps the element alive, and the final Release drops
        // that one.
        RemoveGraphElement(*e);
        e->Destroy();
        groups_.erase(it);
        e->Release();
        it = groups_.begin();
    }
}

void Graph::reconstructOutputs(GraphData& data)
{
    for (auto& [id, e] : outputs_)
    {
        e->present = 0;
        e->DisconnectPins();
    }
    for (const auto& [id, o] : data.GetOutputs())
    {
        auto it = outputs_.find(id);
        // The id alone is not enough: the element must also have been made for this very data
        // object, or it would draw from a replaced output.
        if (it != outputs_.end() && it->second->GetOutputData() == o)
        {
            it->second->present = 1;
            continue;
        }
        if (it != outputs_.end())
            continue; // a stale element of a replaced output: removed below, made again next time
        auto* e = new GraphOutputElement(initParams, data, *o);
        outputs_[id] = e;
        AddGraphElement(*e);
    }
    for (auto it = outputs_.begin(); it != outputs_.end();)
    {
        if (it->second->present)
        {
            ++it;
            continue;
        }
        GraphOutputElement* e = it->second;
        RemoveGraphElement(*e);
        e->Destroy();
        outputs_.erase(it);
        e->Release();
        it = outputs_.begin();
    }
}

int Graph::ReconstructGraph(GraphData& data)
{
    reconstructEditors(data);
    reconstructOutputGroups(data);
    reconstructOutputs(data);
    for (const auto& [gid, g] : data.GetGroups())
    {
        auto ge = groups_.find(gid);
        if (ge == groups_.end())
        {
            if (!g->GetOutputs().empty())
                TQLog::UserLog(__FILE_NAME__, __LINE__, L"%ls",
                               L"Graph: Reconstruct: Syncing problem with output group!");
            continue;
        }
        // Both ends were unlinked by the passes above, so this link becomes the input's first
        // connection, the one that Process pulls.
        if (source_)
            Connect(*ge->second->GetInputPin(), *source_->GetOutputPin());
        for (const auto& [oid, o] : g->GetOutputs())
        {
            auto oe = outputs_.find(oid);
            if (oe == outputs_.end())
            {
                TQLog::UserLog(__FILE_NAME__, __LINE__, L"%ls",
                               L"Graph: Reconstruct: Syncing problem with output!");
                continue;
            }
            // For a group with outputs 7 and 8, the group's output pin ends with two connections
            // and each output's input pin with one.
            Connect(*oe->second->GetInputPin(), *ge->second->GetOutputPin());
        }
    }
    if (source_)
        for (GraphEditorElement* e : {static_cast<GraphEditorElement*>(samplingEditor_),
                                      static_cast<GraphEditorElement*>(outputEditor_)})
            if (e)
            {
                // The editor pass does not unlink its elements, so it is done here before they are
                // joined to the source again.
                e->DisconnectPins();
                Connect(*e->GetInputPin(), *source_->GetOutputPin());
            }
    Print();
    return 0;
}

void Graph::Destroy()
{
    // Unlinks everything and drops the list's references first. The maps and members still hold
    // theirs, so the elements stay alive for the Destroy calls below.
    GraphCore::Destroy();
    for (auto& [id, e] : groups_)
    {
        e->Destroy();
        e->Release();
    }
    groups_.clear();
    for (auto& [id, e] : outputs_)
    {
        e->Destroy();
        e->Release();
    }
    outputs_.clear();
    auto drop = [](auto*& e)
    {
        if (e)
            e->Destroy();
        TQ::GPU::ReleaseReference(e);
    };
    drop(samplingEditor_);
    drop(outputEditor_);
    if (source_)
    {
        source_->Destroy();
        TQ::GPU::ReleaseReference(source_);
    }
    // Released last, once the elements built on this data have been let go.
    TQ::GPU::ReleaseReference(data_);
}

} // namespace TQ
