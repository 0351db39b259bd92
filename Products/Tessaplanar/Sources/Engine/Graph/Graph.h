#pragma once

#include "Graph/Core/GraphCoreElement.h"

#include <map>

namespace TQ
{

class GraphData;
class GraphOutputEditorElement;
class GraphOutputElement;
class GraphOutputGroupElement;
class GraphSamplingEditorElement;
class GraphSourceElement;

// The render graph of the mapping: the source element, the two editor views, one element per output
// group with display outputs and one per display output, rebuilt from the mirror whenever it marks
// the graph dirty.
class Graph : public GraphCore
{
public:
    explicit Graph(const GraphCoreInitParams& params) : GraphCore(params) {}
    ~Graph() override { Graph::Destroy(); }
    void Destroy() override;
    int Init(GraphData& data);
    int ReconstructGraph(GraphData& data);

    GraphSourceElement* GetSourceElement() const { return source_; }
    GraphSamplingEditorElement* GetSamplingEditorElement() const { return samplingEditor_; }
    GraphOutputEditorElement* GetOutputEditorElement() const { return outputEditor_; }
    const std::map<uint32_t, GraphOutputGroupElement*>& GetGroupElements() const { return groups_; }
    const std::map<uint32_t, GraphOutputElement*>& GetOutputElements() const { return outputs_; }

private:
    void reconstructOutputGroups(GraphData& data);
    void reconstructOutputs(GraphData& data);
    // The editor views' elements, once the mirror has the editors' data.
    void reconstructEditors(GraphData& data);

    GraphData* data_ = nullptr; // one reference held
    GraphSourceElement* source_ = nullptr;
    GraphSamplingEditorElement* samplingEditor_ = nullptr;
    GraphOutputEditorElement* outputEditor_ = nullptr;
    std::map<uint32_t, GraphOutputGroupElement*> groups_;
    std::map<uint32_t, GraphOutputElement*> outputs_;
};

} // namespace TQ
