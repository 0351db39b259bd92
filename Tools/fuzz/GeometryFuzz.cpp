// Mapping geometries and warp grids of every kind, restored and rebuilt as the mapping program does.
#include "Files/XmlInput.h"
#include "Model/VirtScreenGridNotifier.h"
#include "Model/VirtualScreen/Geometry/GeometryGrid/SWGridObject.h"
#include "Model/VirtualScreen/Geometry/TQGeometryGridOutput.h"
#include "Model/VirtualScreen/Geometry/TQGeometryGridSampling.h"
#include "Model/VirtualScreen/Geometry/TQGeometryRotRectangleOutput.h"
#include "Model/VirtualScreen/Geometry/TQGeometryRotRectangleSampling.h"
#include "Model/VirtualScreen/Geometry/TQGeometryTriangleOutput.h"
#include "Model/VirtualScreen/Geometry/TQGeometryTriangleSampling.h"

#include <tinyxml2.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

using namespace TQ;
using Vertices = std::vector<GPU::VERTEX_3P4C2T2T>;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Prepare gets a copy it may change, since the input itself is const. Text it refuses ends the
    // run here.
    std::string text(reinterpret_cast<const char*>(data), size);
    if (!XmlInput::Prepare(text))
        return 0;
    tinyxml2::XMLDocument doc(true, tinyxml2::PRESERVE_WHITESPACE);
    if (doc.Parse(text.data(), text.size()) != tinyxml2::XML_SUCCESS)
        return 0;
    // The first geometry or grid anywhere in the document, as the mapping file holds it.
    const tinyxml2::XMLElement* element = nullptr;
    // Each entry is the head of a row of siblings. The explicit stack replaces recursion, so deep
    // nesting uses heap memory instead of the call stack. A document without elements puts a null
    // here, which the inner loop passes over.
    std::vector<const tinyxml2::XMLElement*> pending{doc.FirstChildElement()};
    while (!pending.empty() && !element)
    {
        const tinyxml2::XMLElement* e = pending.back();
        pending.pop_back();
        // A whole row is looked through before the children of its elements. If a parent holds A,
        // with a GEOMETRY inside, followed by a GEOMGRID, the GEOMGRID is taken.
        for (; e && !element; e = e->NextSiblingElement())
        {
            if (!std::strcmp(e->Name(), "GEOMETRY") || !std::strcmp(e->Name(), "GEOMGRID"))
                element = e;
            else if (e->FirstChildElement())
                pending.push_back(e->FirstChildElement());
        }
    }
    if (!element)
        return 0;
    const GPU::Vector2DF aspect(1.0f, 1.0f);
    VirtScreenGridNotifier notifier;
    // Declared ahead of the grid and the geometries that are built on them, so they are destroyed
    // after those.
    Vertices vertices, partnerVertices;
    if (!std::strcmp(element->Name(), "GEOMGRID"))
    {
        SWGridObject grid(GRIDTEXCOORDPOLICY_FROM_POSITION, GRIDTEXCOORDPOLICY_GRID_PARAMETER, vertices,
                          aspect);
        grid.Restore(element);
        return 0;
    }
    // Each side of each kind, as the file's content would pick it.
    std::vector<std::unique_ptr<TQGeometry>> kinds;
    // The three sampling kinds share vertices and the three output kinds share partnerVertices, so
    // a kind may find there what an earlier one left.
    kinds.push_back(std::make_unique<TQGeometryGridSampling>(vertices, 0, 0, aspect, notifier));
    kinds.push_back(std::make_unique<TQGeometryTriangleSampling>(vertices, aspect));
    kinds.push_back(std::make_unique<TQGeometryRotRectangleSampling>(vertices, aspect));
    kinds.push_back(std::make_unique<TQGeometryGridOutput>(partnerVertices, 0, 0, aspect, notifier));
    kinds.push_back(std::make_unique<TQGeometryTriangleOutput>(partnerVertices, aspect));
    kinds.push_back(std::make_unique<TQGeometryRotRectangleOutput>(partnerVertices, aspect));
    // The same element goes to all six kinds whatever kind it describes; those whose Restore
    // reports failure are not reconstructed.
    for (auto& geometry : kinds)
        if (geometry->Restore(element))
            geometry->Reconstruct(nullptr);
    return 0;
}
