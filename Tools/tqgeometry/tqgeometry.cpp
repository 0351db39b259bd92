// tqgeometry: shows a mapping geometry at work without the program's windows.
//
//   tqgeometry FILE [--side sampling|output] [-o OUT] [EDIT]
//   EDIT: add U V | move ROW COLUMN DX DY | delete ROW COLUMN
//
// The first "GEOMETRY" or "GEOMGRID" element of FILE is read, its vertices, texture coordinates and
// control points are printed, the edit (grids only) is applied and printed again, and the element is
// written back in place (to OUT when given, otherwise to FILE) through a temporary file.

#include "Model/VirtScreenGridNotifier.h"
#include "Model/VirtualScreen/Geometry/GeometryGrid/SWGridObject.h"
#include "Model/VirtualScreen/Geometry/TQGeometryGridOutput.h"
#include "Model/VirtualScreen/Geometry/TQGeometryGridSampling.h"
#include "Model/VirtualScreen/Geometry/TQGeometryRotRectangleOutput.h"
#include "Model/VirtualScreen/Geometry/TQGeometryRotRectangleSampling.h"
#include "Model/VirtualScreen/Geometry/TQGeometryTriangleOutput.h"
#include "Model/VirtualScreen/Geometry/TQGeometryTriangleSampling.h"

#include <tinyxml2.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

using namespace TQ;

using GPU::Vector2DF;
using Vertices = std::vector<GPU::VERTEX_3P4C2T2T>;

namespace
{

int Usage()
{
    std::fprintf(stderr, "usage: tqgeometry FILE [--side sampling|output] [-o OUT] "
                         "[add U V | move ROW COLUMN DX DY | delete ROW COLUMN]\n");
    return 2;
}

bool ParseFloat(const char* text, float& out)
{
    char* end = nullptr;
    errno = 0;
    out = std::strtof(text, &end);
    return end != text && *end == '\0' && errno == 0;
}

bool ParseInt(const char* text, int& out)
{
    char* end = nullptr;
    errno = 0;
    const long v = std::strtol(text, &end, 10);
    if (end == text || *end != '\0' || errno != 0 || v < -1000000 || v > 1000000)
        return false;
    out = static_cast<int>(v);
    return true;
}

tinyxml2::XMLElement* FindElement(tinyxml2::XMLElement* e)
{
    for (; e; e = e->NextSiblingElement())
    {
        if (!std::strcmp(e->Name(), "GEOMETRY") || !std::strcmp(e->Name(), "GEOMGRID"))
            return e;
        if (tinyxml2::XMLElement* inner = FindElement(e->FirstChildElement()))
            return inner;
    }
    return nullptr;
}

const char* TypeName(int type)
{
    return type == ECONTROLPOINTTYPE_CURVED ? "curved" : "straight";
}

void PrintVertices(const Vertices& vertices)
{
    std::printf("vertices: %zu\n", vertices.size());
    for (size_t k = 0; k < vertices.size(); ++k)
    {
        const auto& v = vertices[k];
        std::printf("  v%-5zu pos=(%.6f, %.6f) tex0=(%.6f, %.6f) tex1=(%.6f, %.6f)\n", k, v.x, v.y, v.u, v.v,
                    v.u2, v.v2);
    }
}

void PrintGrid(const SWGridObject& grid)
{
    const SWGridObjectCoreData& core = grid.GetCoreData();
    std::printf("control points: %d columns x %d rows\n", core.size.x, core.size.y);
    for (size_t i = 0; i < core.rows.size(); ++i)
        for (size_t j = 0; j < core.rows[i].points.size(); ++j)
        {
            const SWControlPoint& p = core.rows[i].points[j];
            std::printf("  p[%zu,%zu] uv=(%.6f, %.6f) pos=(%.6f, %.6f) %s\n", i, j, p.uv.x, p.uv.y,
                        p.position.x, p.position.y, TypeName(p.type));
        }
    std::printf("vertex grid: %d x %d, subdivision %d, lines %d\n", grid.GetVertexGridSize().x,
                grid.GetVertexGridSize().y, core.ivs, grid.GetLineCount());
}

// Writes the document next to the target and renames it over the target, so a failed write
// never leaves a half-written file behind.
bool WriteAtomically(tinyxml2::XMLDocument& doc, const std::string& path)
{
    const std::string tmp = path + ".tmp";
    FILE* f = std::fopen(tmp.c_str(), "wb");
    if (!f)
    {
        std::fprintf(stderr, "tqgeometry: cannot write %s: %s\n", tmp.c_str(), std::strerror(errno));
        return false;
    }
    tinyxml2::XMLPrinter printer(f);
    doc.Print(&printer);
    const bool ok = std::fflush(f) == 0 && !std::ferror(f);
    if (std::fclose(f) != 0 || !ok || std::rename(tmp.c_str(), path.c_str()) != 0)
    {
        std::fprintf(stderr, "tqgeometry: cannot write %s\n", path.c_str());
        std::remove(tmp.c_str());
        return false;
    }
    return true;
}

// Replaces `old` by what `object` saves, at the same place in the document.
void ReplaceElement(tinyxml2::XMLDocument& doc, tinyxml2::XMLElement* old, const Persistent& object)
{
    tinyxml2::XMLElement* holder = doc.NewElement("HOLDER");
    doc.InsertEndChild(holder);
    object.Save(holder);
    tinyxml2::XMLElement* fresh = holder->FirstChildElement();
    old->Parent()->InsertAfterChild(old, fresh);
    doc.DeleteNode(old);
    doc.DeleteNode(holder);
}

struct Edit
{
    enum Kind
    {
        None,
        Add,
        Move,
        Delete
    } kind = None;
    float u = 0, v = 0, dx = 0, dy = 0;
    int row = 0, column = 0;
};

int ApplyEdit(SWGridObject& grid, const Edit& edit)
{
    SWGridObjectCoreData& core = grid.GetCoreData();
    auto editedPoint = [&]()
    {
        SWControlPoint* p = core.GetControlPointPointer(edit.row, edit.column);
        if (!p)
            std::fprintf(stderr, "tqgeometry: no control point at row %d, column %d\n", edit.row,
                         edit.column);
        return p;
    };
    switch (edit.kind)
    {
    case Edit::None:
        return 0;
    case Edit::Add:
    {
        if ((edit.u != 0.0f && edit.u != 1.0f && grid.ExceededHorizontalControlPointMaximum()) ||
            (edit.v != 0.0f && edit.v != 1.0f && grid.ExceededVerticalControlPointMaximum()))
        {
            std::fprintf(stderr,
                         "tqgeometry: the grid already has the most control points a line can hold\n");
            return 3;
        }
        const GPU::Vector2DI at = grid.AddControlPoint(Vector2DF(edit.u, edit.v));
        if (at.x < 0 || at.y < 0)
        {
            std::fprintf(stderr, "tqgeometry: grid parameter (%g, %g) lies outside 0..1\n", edit.u, edit.v);
            return 3;
        }
        std::printf("added control point at row %d, column %d\n", at.y, at.x);
        return 0;
    }
    case Edit::Move:
    {
        SWControlPoint* p = editedPoint();
        if (!p)
            return 3;
        p->position = Vector2DF(p->position.x + edit.dx, p->position.y + edit.dy);
        grid.InvalidateControlPoint(GPU::Vector2DI(edit.row, edit.column));
        std::printf("moved control point at row %d, column %d\n", edit.row, edit.column);
        return 0;
    }
    case Edit::Delete:
    {
        SWControlPoint* p = editedPoint();
        if (!p)
            return 3;
        const GPU::Vector2DI before = core.size;
        p->marked = 1;
        grid.DeleteMarkedControlPoints();
        if (before == core.size)
            std::printf("control point at row %d, column %d is a corner and stays\n", edit.row, edit.column);
        else
            std::printf("deleted control point at row %d, column %d\n", edit.row, edit.column);
        return 0;
    }
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2)
        return Usage();
    std::string input = argv[1], output;
    bool outputSide = false;
    Edit edit;
    for (int i = 2; i < argc; ++i)
    {
        const std::string a = argv[i];
        if (a == "--side" && i + 1 < argc)
        {
            const std::string side = argv[++i];
            if (side != "sampling" && side != "output")
                return Usage();
            outputSide = side == "output";
        }
        else if (a == "-o" && i + 1 < argc)
            output = argv[++i];
        else if (a == "add" && i + 2 < argc && edit.kind == Edit::None)
        {
            edit.kind = Edit::Add;
            if (!ParseFloat(argv[i + 1], edit.u) || !ParseFloat(argv[i + 2], edit.v))
                return Usage();
            i += 2;
        }
        else if (a == "move" && i + 4 < argc && edit.kind == Edit::None)
        {
            edit.kind = Edit::Move;
            if (!ParseInt(argv[i + 1], edit.row) || !ParseInt(argv[i + 2], edit.column) ||
                !ParseFloat(argv[i + 3], edit.dx) || !ParseFloat(argv[i + 4], edit.dy))
                return Usage();
            i += 4;
        }
        else if (a == "delete" && i + 2 < argc && edit.kind == Edit::None)
        {
            edit.kind = Edit::Delete;
            if (!ParseInt(argv[i + 1], edit.row) || !ParseInt(argv[i + 2], edit.column))
                return Usage();
            i += 2;
        }
        else
            return Usage();
    }
    if (output.empty())
        output = input;

    tinyxml2::XMLDocument doc(true, tinyxml2::PRESERVE_WHITESPACE);
    if (doc.LoadFile(input.c_str()) != tinyxml2::XML_SUCCESS)
    {
        std::fprintf(stderr, "tqgeometry: cannot read %s: %s\n", input.c_str(), doc.ErrorStr());
        return 1;
    }
    tinyxml2::XMLElement* element = FindElement(doc.FirstChildElement());
    if (!element)
    {
        std::fprintf(stderr, "tqgeometry: %s holds no GEOMETRY or GEOMGRID element\n", input.c_str());
        return 1;
    }

    const Vector2DF aspect(1.0f, 1.0f);
    VirtScreenGridNotifier notifier;
    Vertices vertices, partnerVertices;
    std::unique_ptr<Persistent> object;
    SWGridObject* grid = nullptr;
    TQGeometry* geometry = nullptr;
    std::unique_ptr<TQGeometry> partner;

    if (!std::strcmp(element->Name(), "GEOMGRID"))
    {
        int p0 = outputSide ? GRIDTEXCOORDPOLICY_FROM_PARTNER : GRIDTEXCOORDPOLICY_FROM_POSITION;
        int p1 = GRIDTEXCOORDPOLICY_GRID_PARAMETER;
        element->QueryIntAttribute("tepol0", &p0);
        element->QueryIntAttribute("tepol1", &p1);
        auto g = std::make_unique<SWGridObject>(static_cast<GRIDTEXCOORDPOLICY>(p0),
                                                static_cast<GRIDTEXCOORDPOLICY>(p1), vertices, aspect);
        grid = g.get();
        object = std::move(g);
        std::printf("element: GEOMGRID\n");
    }
    else
    {
        const bool isGrid = element->FirstChildElement("OBB") || element->FirstChildElement("GEOMGRID");
        const bool isTriangle = element->FirstChildElement("CORNER_SET") != nullptr;
        std::unique_ptr<TQGeometry> g;
        const char* kind = "rotated rectangle";
        if (isGrid)
        {
            kind = "grid";
            if (outputSide)
            {
                g = std::make_unique<TQGeometryGridOutput>(vertices, 0, 0, aspect, notifier);
                partner = std::make_unique<TQGeometryGridSampling>(partnerVertices, 0, 0, aspect, notifier);
            }
            else
                g = std::make_unique<TQGeometryGridSampling>(vertices, 0, 0, aspect, notifier);
        }
        else if (isTriangle)
        {
            kind = "triangle";
            if (outputSide)
            {
                g = std::make_unique<TQGeometryTriangleOutput>(vertices, aspect);
                partner = std::make_unique<TQGeometryTriangleSampling>(partnerVertices, aspect);
            }
            else
                g = std::make_unique<TQGeometryTriangleSampling>(vertices, aspect);
        }
        else if (outputSide)
        {
            g = std::make_unique<TQGeometryRotRectangleOutput>(vertices, aspect);
            partner = std::make_unique<TQGeometryRotRectangleSampling>(partnerVertices, aspect);
        }
        else
            g = std::make_unique<TQGeometryRotRectangleSampling>(vertices, aspect);
        std::printf("element: GEOMETRY (%s, %s side)\n", kind, outputSide ? "output" : "sampling");
        if (isGrid)
            grid = static_cast<TQGeometryGrid*>(g.get())->GetGridObject();
        geometry = g.get();
        object = std::move(g);
    }

    if (!object->Restore(element))
    {
        std::fprintf(stderr, "tqgeometry: %s: the %s element cannot be read\n", input.c_str(),
                     element->Name());
        return 1;
    }
    if (partner)
        partner->Reconstruct(nullptr);
    auto rebuild = [&]
    {
        if (geometry)
            geometry->Reconstruct(partner.get());
        else
            grid->UpdateGrid(nullptr);
    };
    rebuild();
    if (geometry && geometry->GetKind() == EVIRTSCREENTGEOMTYPE_TRIANGLE)
    {
        const auto* t = static_cast<TQGeometryTriangle*>(geometry);
        for (int i = 0; i < 3; ++i)
            std::printf("  corner %d (%.6f, %.6f, %.6f)\n", i, t->GetCorner(i).x, t->GetCorner(i).y,
                        t->GetCorner(i).z);
    }
    if (grid)
        PrintGrid(*grid);
    PrintVertices(vertices);

    if (edit.kind != Edit::None)
    {
        if (!grid)
        {
            std::fprintf(stderr, "tqgeometry: only grids have control points to edit\n");
            return 3;
        }
        const int rc = ApplyEdit(*grid, edit);
        if (rc != 0)
            return rc;
        rebuild();
        std::printf("after the edit:\n");
        PrintGrid(*grid);
        PrintVertices(vertices);
    }

    ReplaceElement(doc, element, *object);
    if (!WriteAtomically(doc, output))
        return 1;
    std::printf("written: %s\n", output.c_str());
    return 0;
}
