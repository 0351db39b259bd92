// tqgeometry: shows mapping geometries at work without the program's windows.
//
//   tqgeometry FILE [--side sampling|output] [--aspect W:H] [--partner FILE] [--index N] [-o OUT] [EDIT]
//   EDIT: add U V | move ROW COLUMN DX DY | delete ROW COLUMN
//
// Every "GEOMETRY" element of FILE (or its "GEOMGRID" elements when it has no "GEOMETRY") is read as
// the program would: the kind and side come from the enclosing "VIRTUAL_SCREEN" when there is one,
// the canvas proportions from --aspect (a group's width over height; 1:1 by default), and an output
// side takes its texture coordinates from the sampling side of its pair, from the first geometry of
// the --partner file, or from a default sampling geometry. Vertices, texture coordinates and control
// points are printed; the edit (grids only) applies to element N (0 by default) and is printed
// again; with -o the elements are written back in their places to OUT through a temporary file.
// FILE itself is never written.

#include "Model/VirtScreenGridNotifier.h"
#include "Model/VirtualScreen/Geometry/GeometryGrid/SWGridObject.h"
#include "Model/VirtualScreen/Geometry/TQGeometryGridOutput.h"
#include "Model/VirtualScreen/Geometry/TQGeometryGridSampling.h"
#include "Model/VirtualScreen/Geometry/TQGeometryRectangleOutput.h"
#include "Model/VirtualScreen/Geometry/TQGeometryRotRectangleOutput.h"
#include "Model/VirtualScreen/Geometry/TQGeometryRotRectangleSampling.h"
#include "Model/VirtualScreen/Geometry/TQGeometryTriangleOutput.h"
#include "Model/VirtualScreen/Geometry/TQGeometryTriangleSampling.h"

#include "Persistency/TQFiles.h"

#include <tinyxml2.h>

#include <cerrno>
#include <cmath>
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

// Returns the exit code as well as printing, so main can leave with `return Usage();` wherever an
// argument doesn't fit.
int Usage()
{
    std::fprintf(stderr, "usage: tqgeometry FILE [--side sampling|output] [--aspect W:H] [--partner FILE] "
                         "[--index N] [-o OUT] [add U V | move ROW COLUMN DX DY | delete ROW COLUMN]\n");
    return 2;
}

// Accepts the text only when strtof consumes all of it: "0.5" passes, while "0.5x" and an empty
// string fail. A value out of float range fails through errno. `out` is written even on failure,
// so callers must look at the result first.
bool ParseFloat(const char* text, float& out)
{
    char* end = nullptr;
    // strtof sets errno on a range error but doesn't clear it on success, so a value left by an
    // earlier call would make a good number fail.
    errno = 0;
    out = std::strtof(text, &end);
    return end != text && *end == '\0' && errno == 0;
}

bool ParseInt(const char* text, int& out)
{
    char* end = nullptr;
    errno = 0;
    // Base 10 is fixed: "010" reads as 10, and "0x10" stops at the x and is refused.
    const long v = std::strtol(text, &end, 10);
    // The limit of one million either way also guarantees that the cast from long to int below
    // loses nothing. Unlike ParseFloat, `out` stays untouched on failure.
    if (end == text || *end != '\0' || errno != 0 || v < -1000000 || v > 1000000)
        return false;
    out = static_cast<int>(v);
    return true;
}

// The outermost elements of the given name, in document order.
void CollectElements(tinyxml2::XMLElement* e, const char* name, std::vector<tinyxml2::XMLElement*>& out)
{
    // Walks the siblings of `e` and recurses into those that don't match. A null `e`, as from an
    // empty document or a childless element, simply adds nothing.
    for (; e; e = e->NextSiblingElement())
    {
        // A match is not searched further. ReplaceElement later deletes the collected elements
        // with everything inside them, so a nested match in the list would be left pointing at
        // freed memory.
        if (!std::strcmp(e->Name(), name))
            out.push_back(e);
        else
            CollectElements(e->FirstChildElement(), name, out);
    }
}

// Any value other than the curved one prints as straight.
const char* TypeName(int type)
{
    return type == ECONTROLPOINTTYPE_CURVED ? "curved" : "straight";
}

// Prints whatever the buffer holds now; after an edit the vertices are only current once
// Shown::Rebuild has run.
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

// The indices print as row, then column, both from 0, which is the order the edit arguments use.
// The size line above them goes the other way round: size.x counts columns and size.y counts rows.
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

// Replaces `old` by what `object` saves, at the same place in the document.
void ReplaceElement(tinyxml2::XMLDocument& doc, tinyxml2::XMLElement* old, const Persistent& object)
{
    // Save writes below a parent element, so a temporary one at the end of the document receives
    // the result before it moves to its final place.
    tinyxml2::XMLElement* holder = doc.NewElement("HOLDER");
    doc.InsertEndChild(holder);
    object.Save(holder);
    tinyxml2::XMLElement* fresh = holder->FirstChildElement();
    // tinyxml2 unlinks a node from its present parent when it is inserted elsewhere, so this moves
    // the element out of the holder. It has to come before both deletions: `old` marks the
    // position, and deleting the holder first would delete the new element too. Afterwards any
    // pointer to `old` is dangling.
    old->Parent()->InsertAfterChild(old, fresh);
    doc.DeleteNode(old);
    doc.DeleteNode(holder);
}

// The one edit a command line can carry. `u` and `v` serve only Add, `dx` and `dy` only Move, and
// `row` and `column` serve Move and Delete.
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

// Returns 0 when the edit went through and 3 when it was refused, which main uses as the exit
// code. Only the grid's control points are dealt with here; the caller must rebuild before
// printing vertices.
int ApplyEdit(SWGridObject& grid, const Edit& edit)
{
    // A reference to the grid's own data, not a copy, so `core.size` shows the new size once
    // points have been deleted.
    SWGridObjectCoreData& core = grid.GetCoreData();
    // Shared by Move and Delete: looks up the point and reports a missing one itself, so the
    // callers only need to return on null.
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
        // Each direction is checked only if its parameter lies off the border. For example, `add
        // 0.5 0` asks about the horizontal maximum alone, since v is exactly 0, while `add 0.5
        // 0.5` is refused if either direction is full.
        if ((edit.u != 0.0f && edit.u != 1.0f && grid.ExceededHorizontalControlPointMaximum()) ||
            (edit.v != 0.0f && edit.v != 1.0f && grid.ExceededVerticalControlPointMaximum()))
        {
            std::fprintf(stderr,
                         "tqgeometry: the grid already has the most control points a line can hold\n");
            return 3;
        }
        // The answer is a column in x and a row in y; a negative part means that no point was
        // added.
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
        // DX and DY are offsets from the present position, not a new position: a point at (0.5,
        // 0.5) moved by 0.1 and 0 ends at (0.6, 0.5).
        p->position = Vector2DF(p->position.x + edit.dx, p->position.y + edit.dy);
        // The position was written straight through the pointer, so the grid has to be told which
        // point changed. The pair is row first here, unlike the column-first pair that
        // AddControlPoint returns.
        grid.InvalidateControlPoint(GPU::Vector2DI(edit.row, edit.column));
        std::printf("moved control point at row %d, column %d\n", edit.row, edit.column);
        return 0;
    }
    case Edit::Delete:
    {
        SWControlPoint* p = editedPoint();
        if (!p)
            return 3;
        // This must be a copy: a reference would follow the deletion and the comparison below
        // would always find the sizes equal.
        const GPU::Vector2DI before = core.size;
        // Deletion works on marks, so the single point is marked and then the marked points are
        // removed. An unchanged grid size afterwards is taken to mean a corner, which is reported
        // but still counts as success.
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

// The switch has no default, so a value outside the four kinds falls through to "?".
const char* KindName(EVIRTSCREENTGEOMTYPE kind)
{
    switch (kind)
    {
    case EVIRTSCREENTGEOMTYPE_TRIANGLE:
        return "triangle";
    case EVIRTSCREENTGEOMTYPE_RECTANGLE:
        return "rectangle";
    case EVIRTSCREENTGEOMTYPE_ROTRECTANGLE:
        return "rotated rectangle";
    case EVIRTSCREENTGEOMTYPE_GRID:
        return "grid";
    }
    return "?";
}

// The kind a stored geometry has: from the virtual screen's "GEOM_TYPE" when it names one, otherwise
// from the element's children (older files wrote plain rectangles with an empty kind).
EVIRTSCREENTGEOMTYPE KindOf(const tinyxml2::XMLElement* geometry)
{
    // The parent of a root element is the document itself, for which ToElement gives null; `vs` is
    // then null and the children decide.
    const tinyxml2::XMLElement* vs = geometry->Parent() ? geometry->Parent()->ToElement() : nullptr;
    const char* text =
        vs && !std::strcmp(vs->Name(), "VIRTUAL_SCREEN") ? vs->Attribute("GEOM_TYPE") : nullptr;
    // The names must match exactly. A missing, empty or unknown GEOM_TYPE matches none of the four
    // and falls on to the tests of the children.
    if (text && !std::strcmp(text, "Triangle"))
        return EVIRTSCREENTGEOMTYPE_TRIANGLE;
    if (text && !std::strcmp(text, "Rectangle"))
        return EVIRTSCREENTGEOMTYPE_RECTANGLE;
    if (text && !std::strcmp(text, "RotRectangle"))
        return EVIRTSCREENTGEOMTYPE_ROTRECTANGLE;
    if (text && !std::strcmp(text, "Grid"))
        return EVIRTSCREENTGEOMTYPE_GRID;
    // The order of these tests matters when several children are present: an element with both OBB
    // and SIZE counts as a grid, not as a rotated rectangle.
    if (geometry->FirstChildElement("OBB") || geometry->FirstChildElement("GEOMGRID"))
        return EVIRTSCREENTGEOMTYPE_GRID;
    if (geometry->FirstChildElement("CORNER_SET"))
        return EVIRTSCREENTGEOMTYPE_TRIANGLE;
    if (geometry->FirstChildElement("SIZE"))
        return EVIRTSCREENTGEOMTYPE_ROTRECTANGLE;
    // An element with none of these children is taken for a plain rectangle.
    return EVIRTSCREENTGEOMTYPE_RECTANGLE;
}

// The side from the virtual screen's "TYPE", otherwise the one asked for.
bool IsOutputSide(const tinyxml2::XMLElement* geometry, bool asked)
{
    const tinyxml2::XMLElement* vs = geometry->Parent() ? geometry->Parent()->ToElement() : nullptr;
    const char* type = vs && !std::strcmp(vs->Name(), "VIRTUAL_SCREEN") ? vs->Attribute("TYPE") : nullptr;
    // A stored TYPE wins over --side: with any text other than "Output" the geometry is a sampling
    // side, even when `--side output` was given.
    return type ? !std::strcmp(type, "Output") : asked;
}

// The geometry keeps using `vertices` after construction, as later Reconstruct calls fill it
// without being handed it again, so the buffer must outlive the object and stay at its address.
// The result is null only for a value outside the four kinds, which KindOf doesn't return.
std::unique_ptr<TQGeometry> MakeGeometry(EVIRTSCREENTGEOMTYPE kind, bool output, Vertices& vertices,
                                         const Vector2DF& aspect, VirtScreenGridNotifier& notifier)
{
    switch (kind)
    {
    case EVIRTSCREENTGEOMTYPE_TRIANGLE:
        if (output)
            return std::make_unique<TQGeometryTriangleOutput>(vertices, aspect);
        return std::make_unique<TQGeometryTriangleSampling>(vertices, aspect);
    case EVIRTSCREENTGEOMTYPE_RECTANGLE:
        // The sampling side of a plain rectangle is a triangle.
        if (output)
            return std::make_unique<TQGeometryRectangleOutput>(vertices, aspect);
        return std::make_unique<TQGeometryTriangleSampling>(vertices, aspect);
    case EVIRTSCREENTGEOMTYPE_ROTRECTANGLE:
        if (output)
            return std::make_unique<TQGeometryRotRectangleOutput>(vertices, aspect);
        return std::make_unique<TQGeometryRotRectangleSampling>(vertices, aspect);
    case EVIRTSCREENTGEOMTYPE_GRID:
        if (output)
            return std::make_unique<TQGeometryGridOutput>(vertices, 0, 0, aspect, notifier);
        return std::make_unique<TQGeometryGridSampling>(vertices, 0, 0, aspect, notifier);
    }
    return nullptr;
}

// The sampling side stored with an output side in the same "VIRTUAL_SCREEN_SET".
const tinyxml2::XMLElement* StoredPartner(const tinyxml2::XMLElement* geometry)
{
    const tinyxml2::XMLNode* vs = geometry->Parent();
    // Both levels may be missing, for example when GEOMETRY is the root element, so each parent is
    // tested before it is used.
    const tinyxml2::XMLElement* set = vs && vs->Parent() ? vs->Parent()->ToElement() : nullptr;
    if (!set || std::strcmp(set->Name(), "VIRTUAL_SCREEN_SET"))
        return nullptr;
    // The first screen with TYPE "Sampling" decides. If it has no GEOMETRY child the result is
    // null and later sampling screens are not tried; main then turns to the --partner element.
    for (const auto* c = set->FirstChildElement("VIRTUAL_SCREEN"); c;
         c = c->NextSiblingElement("VIRTUAL_SCREEN"))
        if (c->Attribute("TYPE") && !std::strcmp(c->Attribute("TYPE"), "Sampling"))
            return c->FirstChildElement("GEOMETRY");
    return nullptr;
}

// One geometry of the file as the program uses it.
struct Shown
{
    tinyxml2::XMLElement* element = nullptr;
    Vertices vertices, partnerVertices;
    std::unique_ptr<Persistent> object;
    SWGridObject* grid = nullptr;
    TQGeometry* geometry = nullptr;
    std::unique_ptr<TQGeometry> partner;

    // Brings `vertices` in line with the object and must run after Restore and after every edit.
    // On a sampling side `partner` is empty, so Reconstruct gets null.
    void Rebuild()
    {
        if (geometry)
            geometry->Reconstruct(partner.get());
        else
            grid->UpdateGrid(nullptr);
    }
    void Print() const
    {
        // The static_cast below checks nothing at run time, so this test of the kind is what makes
        // it valid.
        if (geometry && geometry->GetKind() == EVIRTSCREENTGEOMTYPE_TRIANGLE)
        {
            const auto* t = static_cast<const TQGeometryTriangle*>(geometry);
            for (int i = 0; i < 3; ++i)
                std::printf("  corner %d (%.6f, %.6f, %.6f)\n", i, t->GetCorner(i).x, t->GetCorner(i).y,
                            t->GetCorner(i).z);
        }
        if (grid)
            PrintGrid(*grid);
        PrintVertices(vertices);
    }
};

// Takes "W:H" or a lone width with height 1, and leaves `aspect` alone on failure. "16:9" gives
// about (1.7778, 0.5625) and "2" gives (2, 0.5): the ratio in x and its inverse in y.
bool ParseAspect(const std::string& text, Vector2DF& aspect)
{
    float w = 0, h = 1;
    const size_t colon = text.find(':');
    if (colon == std::string::npos
            ? !ParseFloat(text.c_str(), w)
            : !ParseFloat(text.substr(0, colon).c_str(), w) || !ParseFloat(text.substr(colon + 1).c_str(), h))
        return false;
    // Written as a negated test so that a NaN, for which every comparison is false, is refused
    // too. The second part catches a quotient that overflows, such as 1e30:1e-30.
    if (!(w > 0 && h > 0) || !std::isfinite(w / h))
        return false;
    aspect = Vector2DF(w / h, h / w);
    return true;
}

} // namespace

// Exit codes: 0 for success, 1 when a file can't be read or written or holds no usable element, 2
// for bad arguments or an index past the end, 3 for a refused edit. All elements are restored and
// printed before the edit, and saving comes last, so an earlier failure leaves no output.
int main(int argc, char** argv)
{
    if (argc < 2)
        return Usage();
    std::string input = argv[1], output, partnerFile;
    bool outputSide = false;
    int index = 0;
    Vector2DF aspect(1.0f, 1.0f);
    Edit edit;
    for (int i = 2; i < argc; ++i)
    {
        // Each branch also checks that its values are present, so an option that ends the command
        // line without one drops through to Usage.
        const std::string a = argv[i];
        if (a == "--side" && i + 1 < argc)
        {
            const std::string side = argv[++i];
            if (side != "sampling" && side != "output")
                return Usage();
            outputSide = side == "output";
        }
        else if (a == "--aspect" && i + 1 < argc)
        {
            if (!ParseAspect(argv[++i], aspect))
                return Usage();
        }
        else if (a == "--partner" && i + 1 < argc)
            partnerFile = argv[++i];
        else if (a == "--index" && i + 1 < argc)
        {
            if (!ParseInt(argv[++i], index) || index < 0)
                return Usage();
        }
        else if (a == "-o" && i + 1 < argc)
            output = argv[++i];
        else if (a == "add" && i + 2 < argc && edit.kind == Edit::None)
        {
            // Setting the kind makes the conditions for add, move and delete fail from here on, so
            // a second edit ends in Usage.
            edit.kind = Edit::Add;
            if (!ParseFloat(argv[i + 1], edit.u) || !ParseFloat(argv[i + 2], edit.v))
                return Usage();
            i += 2;
        }
        else if (a == "move" && i + 4 < argc && edit.kind == Edit::None)
        {
            edit.kind = Edit::Move;
            // The values are taken by position, so a negative offset such as -0.1 is not mistaken
            // for an option.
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

    // Shared by the input and the partner file. It prints the reason for a failure itself, so
    // callers only have to return.
    auto load = [](tinyxml2::XMLDocument& doc, const std::string& path)
    {
        std::string text, error;
        if (!TQFiles::ReadRegularFile(path, TQFiles::kMaxMappingFileBytes, text, error))
        {
            std::fprintf(stderr, "tqgeometry: cannot read %s: %s\n", path.c_str(), error.c_str());
            return false;
        }
        if (!TQFiles::ParseDocument(doc, text, error))
        {
            std::fprintf(stderr, "tqgeometry: cannot read %s: %s\n", path.c_str(), error.c_str());
            return false;
        }
        return true;
    };
    // Whitespace is preserved because this document may be written out again. The partner document
    // further down is only read and uses the default mode.
    tinyxml2::XMLDocument doc(true, tinyxml2::PRESERVE_WHITESPACE);
    if (!load(doc, input))
        return 1;
    std::vector<tinyxml2::XMLElement*> elements;
    CollectElements(doc.FirstChildElement(), "GEOMETRY", elements);
    // Decided once for the whole file: a single GEOMETRY anywhere means that loose GEOMGRID
    // elements are not listed.
    const bool bareGrids = elements.empty();
    if (bareGrids)
        CollectElements(doc.FirstChildElement(), "GEOMGRID", elements);
    if (elements.empty())
    {
        std::fprintf(stderr, "tqgeometry: %s holds no GEOMETRY or GEOMGRID element\n", input.c_str());
        return 1;
    }
    // Checked even when no edit was asked for, and before anything is printed. With 3 elements the
    // valid indices are 0 to 2.
    if (index >= static_cast<int>(elements.size()))
    {
        std::fprintf(stderr, "tqgeometry: %s holds %zu geometries, no element %d\n", input.c_str(),
                     elements.size(), index);
        return 2;
    }
    // Declared at this level because `partnerElement` points into it and is used throughout the
    // loop below.
    tinyxml2::XMLDocument partnerDoc;
    const tinyxml2::XMLElement* partnerElement = nullptr;
    if (!partnerFile.empty())
    {
        if (!load(partnerDoc, partnerFile))
            return 1;
        std::vector<tinyxml2::XMLElement*> found;
        CollectElements(partnerDoc.FirstChildElement(), "GEOMETRY", found);
        if (found.empty())
        {
            std::fprintf(stderr, "tqgeometry: %s holds no GEOMETRY element\n", partnerFile.c_str());
            return 1;
        }
        partnerElement = found.front();
    }

    // Grid geometries are given a reference to this object, so it is declared before `shown` and
    // destroyed after it.
    VirtScreenGridNotifier notifier;
    // Held by pointer because the objects refer to the vertex buffers inside their Shown; growth
    // of the vector must not move those buffers.
    std::vector<std::unique_ptr<Shown>> shown;
    for (size_t k = 0; k < elements.size(); ++k)
    {
        auto s = std::make_unique<Shown>();
        s->element = elements[k];
        if (bareGrids)
        {
            // QueryIntAttribute leaves its target unchanged when the attribute is missing or not a
            // number, so the values set here act as defaults. The first one depends on --side.
            int p0 = outputSide ? GRIDTEXCOORDPOLICY_FROM_PARTNER : GRIDTEXCOORDPOLICY_FROM_POSITION;
            int p1 = GRIDTEXCOORDPOLICY_GRID_PARAMETER;
            s->element->QueryIntAttribute("tepol0", &p0);
            s->element->QueryIntAttribute("tepol1", &p1);
            auto g = std::make_unique<SWGridObject>(static_cast<GRIDTEXCOORDPOLICY>(p0),
                                                    static_cast<GRIDTEXCOORDPOLICY>(p1), s->vertices, aspect);
            // The plain pointer is taken before ownership moves to `object`; the grid itself stays
            // at the same address.
            s->grid = g.get();
            s->object = std::move(g);
            std::printf("element %zu: GEOMGRID\n", k);
        }
        else
        {
            const EVIRTSCREENTGEOMTYPE kind = KindOf(s->element);
            const bool isOutput = IsOutputSide(s->element, outputSide);
            auto g = MakeGeometry(kind, isOutput, s->vertices, aspect, notifier);
            if (isOutput)
            {
                // A sampling side stored in the same set comes first, and the --partner file is
                // only a fallback for outputs without one.
                const tinyxml2::XMLElement* stored = StoredPartner(s->element);
                if (!stored)
                    stored = partnerElement;
                // With no stored partner, the partner has the same kind as the output and keeps
                // the state its constructor gave it, as Restore is skipped. A stored one may
                // differ in kind from its output.
                const EVIRTSCREENTGEOMTYPE partnerKind = stored ? KindOf(stored) : kind;
                s->partner = MakeGeometry(partnerKind, false, s->partnerVertices, aspect, notifier);
                if (stored && !s->partner->Restore(stored))
                {
                    std::fprintf(stderr, "tqgeometry: the partner of element %zu cannot be read\n", k);
                    return 1;
                }
                // The partner has to be rebuilt before the output side, whose Rebuild below is
                // handed this partner. A sampling side has no partner of its own, hence the null.
                s->partner->Reconstruct(nullptr);
            }
            std::printf("element %zu: GEOMETRY (%s, %s side)\n", k, KindName(kind),
                        isOutput ? "output" : "sampling");
            // The grid object belongs to the geometry, so this pointer is valid only as long as
            // `object` holds it.
            if (kind == EVIRTSCREENTGEOMTYPE_GRID)
                s->grid = static_cast<TQGeometryGrid*>(g.get())->GetGridObject();
            s->geometry = g.get();
            s->object = std::move(g);
        }
        if (!s->object->Restore(s->element))
        {
            std::fprintf(stderr, "tqgeometry: %s: the %s element %zu cannot be read\n", input.c_str(),
                         s->element->Name(), k);
            return 1;
        }
        // The vertices are computed from the restored state, so this can't come before Restore,
        // and Print needs both.
        s->Rebuild();
        s->Print();
        shown.push_back(std::move(s));
    }

    if (edit.kind != Edit::None)
    {
        // The index was checked against `elements`, and `shown` has one entry for each of them,
        // because any failure in the loop ends the program.
        Shown& s = *shown[static_cast<size_t>(index)];
        if (!s.grid)
        {
            std::fprintf(stderr, "tqgeometry: only grids have control points to edit\n");
            return 3;
        }
        // A refused edit returns here, before the save, so OUT is not written in that case.
        const int rc = ApplyEdit(*s.grid, edit);
        if (rc != 0)
            return rc;
        // Without this the second listing would show the edited control points next to the
        // vertices from before the edit.
        s.Rebuild();
        std::printf("after the edit:\n");
        s.Print();
    }

    // Only a named output is written: the input is never replaced.
    if (output.empty())
        return 0;
    // Every element is replaced by what its object saves, not just the edited one, and this
    // happens even without an edit. The `element` pointers are dangling afterwards and must not be
    // used again.
    for (auto& s : shown)
        ReplaceElement(doc, s->element, *s->object);
    std::string error;
    if (!TQFiles::SaveDocumentAtomically(doc, output, error))
    {
        std::fprintf(stderr, "tqgeometry: cannot write %s: %s\n", output.c_str(), error.c_str());
        return 1;
    }
    std::printf("written: %s\n", output.c_str());
    return 0;
}
