/*
 * Stores a warp grid as rows of control points plus the segments joining neighbours, and loads,
 * saves, copies, synchronises and rotates it. Points hold raw pointers into the segment vectors,
 * so code that resizes those vectors has to finish with RebuildLinks. Loading goes through the
 * helpers in the unnamed namespace, which parse into temporaries; restoreContent trims and checks
 * these against the grid size, then swaps them in and relinks. CopyFrom and SyncEssentialDataWith
 * first match the container shapes through resizeLike and then let each row and line take over its
 * own contents.
 */
#include "Model/VirtualScreen/Geometry/GeometryGrid/SWGridObjectCoreData.h"

#include "LibBase/System/Debug/TQLog.h"
#include "Persistency/TQFiles.h"

#include <tinyxml2.h>

#include <algorithm>
#include <cmath>
#include <string>

using namespace tinyxml2;

namespace TQ
{

namespace
{

// Two points are the least that give a line one segment, so restored grids always have at least
// one cell.
constexpr int kMinPointsPerLine = 2;
constexpr int kMaxPointsPerLine = SWGridObjectCoreData::kMaxPointsPerLine;

// A stored row or line needs children and a count a grid line can hold.
bool AcceptsList(const XMLElement* e, const wchar_t* node, const wchar_t* what, int count)
{
    // The child test comes first, so a childless node is refused even when its count is 0. The
    // range test also keeps a negative count from turning into a huge size_t in the callers'
    // resize. Points and segments share the limit of 31 here; the exact fit to the grid is checked
    // later by keepFirst.
    if (!e->FirstChildElement())
    {
        TQLog::UserLog(__FILE__, __LINE__, L"%ls", L"empty node");
        return false;
    }
    if (count < 0 || count > kMaxPointsPerLine)
    {
        TQLog::UserLog(__FILE__, __LINE__, L"%ls: %ls count %d out of range", node, what, count);
        return false;
    }
    return true;
}

// Reads one stored row. The children are parsed first and ch_count then sets the final length, so
// with ch_count 5 and seven CTRPT children the last two are dropped, and with three children two
// default points are appended. On false the row may be partly filled, which does no harm because
// restoreContent passes in a temporary.
bool RestoreRow(const XMLElement* e, SWControlPoints& row)
{
    int count = 0;
    if (!Persistent::restoreAttribute("CTRPOINTSV", e, "ch_count", count, false))
        return false;
    row.points.clear();
    if (!AcceptsList(e, L"CTRPOINTSV", L"point", count))
        return false;
    for (const XMLElement* c = e->FirstChildElement("CTRPT"); c; c = c->NextSiblingElement("CTRPT"))
    {
        SWControlPoint p;
        int type = 0;
        if (!Persistent::restoreAttribute("CTRPT", c, "uvx", p.uv.x, false) ||
            !Persistent::restoreAttribute("CTRPT", c, "uvy", p.uv.y, false) ||
            !Persistent::restoreAttribute("CTRPT", c, "px", p.position.x, false) ||
            !Persistent::restoreAttribute("CTRPT", c, "py", p.position.y, false) ||
            !Persistent::restoreAttribute("CTRPT", c, "type", type, false))
            return false;
        // Checked only after all five attributes have been read, so a missing attribute is
        // reported before a bad value. One unusable coordinate refuses the whole row, and with it
        // the whole grid.
        if (!TQFiles::AcceptsStoredCoordinate(L"CTRPT", "uvx", p.uv.x) ||
            !TQFiles::AcceptsStoredCoordinate(L"CTRPT", "uvy", p.uv.y) ||
            !TQFiles::AcceptsStoredCoordinate(L"CTRPT", "px", p.position.x) ||
            !TQFiles::AcceptsStoredCoordinate(L"CTRPT", "py", p.position.y))
            return false;
        // Any non-zero number counts as curved, which matches saveContent writing just 0 or 1.
        p.type = type != 0 ? ECONTROLPOINTTYPE_CURVED : ECONTROLPOINTTYPE_STRAIGHT;
        row.points.push_back(p);
    }
    row.points.resize(static_cast<size_t>(count));
    return true;
}

// Reads one row or column line. The line and its segments are both stored as SEG elements, one
// nested in the other; FirstChildElement looks at direct children only, so the two levels do not
// mix. As with rows, the count attribute fixes the final length by cutting or by padding with
// default segments.
bool RestoreLine(const XMLElement* e, SWControlSegments& line)
{
    int addi = 0, count = 0;
    if (!Persistent::restoreAttribute("SEG", e, "addi", addi, false) ||
        !Persistent::restoreAttribute("SEG", e, "count", count, false))
        return false;
    line.addi = addi;
    line.segments.clear();
    if (!AcceptsList(e, L"SEG", L"segment", count))
        return false;
    for (const XMLElement* c = e->FirstChildElement("SEG"); c; c = c->NextSiblingElement("SEG"))
    {
        int type = 0;
        if (!Persistent::restoreAttribute("SEG", c, "type", type, false))
            return false;
        line.segments.emplace_back(type != 0 ? ECONTROLPOINTTYPE_CURVED : ECONTROLPOINTTYPE_STRAIGHT);
    }
    line.segments.resize(static_cast<size_t>(count));
    return true;
}

// Restores up to `wanted` entries from the children named childName; returns false on the first failure.
template <class T, class Fn>
bool RestoreList(const XMLElement* e, const char* childName, int wanted, std::vector<T>& out, Fn fn)
{
    // The list gets its full length up front so fn can fill each slot in place. The caller must
    // pass a wanted that is not negative; restoreContent has checked the dimensions by then.
    out.clear();
    out.resize(static_cast<size_t>(wanted));
    int done = 0;
    // Stops after wanted entries, so surplus children are not even parsed and cannot make the
    // restore fail.
    for (const XMLElement* c = e->FirstChildElement(childName); c && done < wanted;
         c = c->NextSiblingElement(childName))
    {
        if (!fn(c, out[static_cast<size_t>(done)]))
            return false;
        ++done;
    }
    if (done < wanted)
    {
        // The element name is widened character by character for %ls, which is enough for the
        // plain ASCII names used here.
        TQLog::UserLog(__FILE__, __LINE__, L"GRIDCORE: %d '%ls' entries expected but %d found", wanted,
                       std::wstring(childName, childName + std::char_traits<char>::length(childName)).c_str(),
                       done);
        return false;
    }
    return true;
}

// A file may hold more items than the grid's size uses (a grid shrunk by an older writer): the first
// `wanted` are kept. Fewer cannot be used: logged with the count and the grid's size, false.
template <class Items> bool keepFirst(Items& items, int wanted, const wchar_t* format, int gridSize)
{
    // For a grid of 5 columns, a stored row of 9 points is cut to its first 5 and accepted, while
    // a row of 4 is logged and refused. The format must take two ints: the number found, then the
    // grid dimension.
    if (static_cast<int>(items.size()) > wanted)
        items.resize(static_cast<size_t>(wanted));
    if (static_cast<int>(items.size()) == wanted)
        return true;
    TQLog::UserLog(__FILE__, __LINE__, format, static_cast<int>(items.size()), gridSize);
    return false;
}

} // namespace

SWGridObjectCoreData::SWGridObjectCoreData() : Persistent("GRIDCORE") {}

SWGridObjectCoreData::SWGridObjectCoreData(const GPU::Vector2DF* aspect_)
    : Persistent("GRIDCORE"), aspect(aspect_)
{
}

SWControlPoint SWGridObjectCoreData::GetControlPoint(int row, int column) const
{
    // The row is tested before the column because the column test indexes rows with it;
    // short-circuiting keeps that access in range. The column is checked against the length of
    // this very row, not against size.x.
    if (row < 0 || column < 0 || row >= static_cast<int>(rows.size()) ||
        column >= static_cast<int>(rows[static_cast<size_t>(row)].points.size()))
        return SWControlPoint();
    return rows[static_cast<size_t>(row)].points[static_cast<size_t>(column)];
}

// The pointer refers to an element of the row's vector, so it goes stale as soon as that row or
// the list of rows is resized or replaced.
SWControlPoint* SWGridObjectCoreData::GetControlPointPointer(int row, int column)
{
    if (row < 0 || column < 0 || row >= static_cast<int>(rows.size()) ||
        column >= static_cast<int>(rows[static_cast<size_t>(row)].points.size()))
        return nullptr;
    return &rows[static_cast<size_t>(row)].points[static_cast<size_t>(column)];
}

void SWGridObjectCoreData::GetControlPointArraySize(int& rowsOut, int& columnsOut) const
{
    rowsOut = static_cast<int>(rows.size());
    // With no rows there is no row to measure, so columnsOut keeps the value the caller put in.
    if (!rows.empty())
        columnsOut = static_cast<int>(rows[0].points.size());
}

int SWGridObjectCoreData::GetControlPointCount() const
{
    if (rows.empty())
        return 0;
    // Takes the length of row 0 for all rows, which holds as long as IsConsistent does.
    return static_cast<int>(rows.size() * rows[0].points.size());
}

// Derives the container lengths from size. With size.x = 4 and size.y = 3 this gives 3 rows, 3 row
// lines, 4 column lines and 2 cell rows of 3 cells. The number of points in a row and of segments
// in a line is left alone, so the caller has to set those.
void SWGridObjectCoreData::resizeContainers()
{
    const size_t m = static_cast<size_t>(std::max(0, size.y));
    const size_t n = static_cast<size_t>(std::max(0, size.x));
    rows.resize(m);
    hLines.resize(m);
    vLines.resize(n);
    // The guard matters because m is unsigned: 0 - 1 would wrap to a huge length.
    cells.resize(m > 0 ? m - 1 : 0);
    for (auto& c : cells)
        c.cells.resize(n > 0 ? n - 1 : 0);
}

// Copies the lengths actually present in the other grid rather than deriving them from its size.
// Point and segment counts inside rows and lines are not touched here; the callers' per-row and
// per-line calls follow for that.
void SWGridObjectCoreData::resizeLike(const SWGridObjectCoreData& other)
{
    size = other.size;
    rows.resize(other.rows.size());
    hLines.resize(other.hLines.size());
    vLines.resize(other.vLines.size());
    cells.resize(other.cells.size());
    for (size_t i = 0; i < cells.size(); ++i)
        cells[i].cells.resize(other.cells[i].cells.size());
}

// Copies iac as well as ivs, unlike SyncEssentialDataWith. The aspect pointer and maxPointsPerLine
// are not taken over, so the target keeps its own.
void SWGridObjectCoreData::CopyFrom(SWGridObjectCoreData& other)
{
    iac = other.iac;
    ivs = other.ivs;
    resizeLike(other);
    for (size_t i = 0; i < rows.size(); ++i)
        rows[i].CopyFrom(other.rows[i]);
    for (size_t i = 0; i < hLines.size(); ++i)
        hLines[i].CopyFrom(other.hLines[i]);
    for (size_t i = 0; i < vLines.size(); ++i)
        vLines[i].CopyFrom(other.vLines[i]);
    // Must come last: the links have to point into this grid's own segments, whose vectors have
    // just been resized and filled.
    RebuildLinks();
}

// Cheaper than CopyFrom when the shape is unchanged, because the links then stay valid and are not
// rebuilt. The insertion counter iac is not carried over.
void SWGridObjectCoreData::SyncEssentialDataWith(SWGridObjectCoreData& other)
{
    ivs = other.ivs;
    const bool resized = size != other.size || rows.size() != other.rows.size() ||
                         hLines.size() != other.hLines.size() || vLines.size() != other.vLines.size();
    if (resized)
        resizeLike(other);
    // Despite its name this also records changed segment counts in the lines. Each length is
    // compared before the element's own sync call, since afterwards a difference might no longer
    // be visible.
    bool rowLengthChanged = false;
    for (size_t i = 0; i < rows.size(); ++i)
    {
        rowLengthChanged |= rows[i].points.size() != other.rows[i].points.size();
        rows[i].SyncEssentialDataWith(other.rows[i]);
    }
    for (size_t i = 0; i < hLines.size(); ++i)
    {
        rowLengthChanged |= hLines[i].segments.size() != other.hLines[i].segments.size();
        hLines[i].SyncEssentialDataWith(other.hLines[i]);
    }
    for (size_t i = 0; i < vLines.size(); ++i)
    {
        rowLengthChanged |= vLines[i].segments.size() != other.vLines[i].segments.size();
        vLines[i].SyncEssentialDataWith(other.vLines[i]);
    }
    // Resizing a sequence may move its elements, so links are rebuilt whenever anything was resized.
    if (resized || rowLengthChanged)
        RebuildLinks();
}

SWGridObjectCoreData* SWGridObjectCoreData::GetCopy()
{
    auto* copy = new SWGridObjectCoreData();
    copy->CopyFrom(*this);
    return copy;
}

// Row lines and column lines have the same type, so one loop over two pointers covers both. f
// receives a reference and may change the segment, but it must not resize the lines being walked.
template <class F> void SWGridObjectCoreData::forEachSegment(F f)
{
    for (auto* lines : {&hLines, &vLines})
        for (auto& line : *lines)
            for (auto& s : line.segments)
                f(s);
}

void SWGridObjectCoreData::InitHelpers()
{
    forEachSegment([](SWControlSegment& s) { s.InitHelper(); });
}

void SWGridObjectCoreData::DestroyHelpers()
{
    forEachSegment([](SWControlSegment& s) { s.DestroyHelper(); });
}

// Points every control point at the up to four segments that meet there. The segment between (row
// i, column j) and (i + 1, j) is vLines[j].segments[i]; the one between (i, j) and (i, j + 1) is
// hLines[i].segments[j]. In a 3 x 3 grid the point (1, 1) gets vLines[1] segments 1 and 0 for next
// and previous row, and hLines[1] segments 1 and 0 for next and previous column. Border points get
// null on their outer sides.
void SWGridObjectCoreData::RebuildLinks()
{
    const int m = static_cast<int>(rows.size());
    const int n = m > 0 ? static_cast<int>(rows[0].points.size()) : 0;
    auto seg = [](std::vector<SWControlSegments>& lines, int line, int index) -> SWControlSegment*
    {
        // Missing lines or segments yield null instead of an access out of range, so this can run
        // on a grid whose lines are shorter than its rows.
        if (line < 0 || index < 0 || line >= static_cast<int>(lines.size()))
            return nullptr;
        auto& segs = lines[static_cast<size_t>(line)].segments;
        return index < static_cast<int>(segs.size()) ? &segs[static_cast<size_t>(index)] : nullptr;
    };
    for (int i = 0; i < m; ++i)
    {
        auto& row = rows[static_cast<size_t>(i)].points;
        for (int j = 0; j < static_cast<int>(row.size()); ++j)
        {
            SWControlPoint& p = row[static_cast<size_t>(j)];
            p.segNextRow = i < m - 1 ? seg(vLines, j, i) : nullptr;
            p.segNextColumn = j < n - 1 ? seg(hLines, i, j) : nullptr;
            p.segPrevRow = i >= 1 ? seg(vLines, j, i - 1) : nullptr;
            p.segPrevColumn = j >= 1 ? seg(hLines, i, j - 1) : nullptr;
        }
    }
}

// Turns the positions about centre by an angle in radians; the uv values stay as they are. Canvas
// units differ in length along x and y, so dy is scaled by aspect y before the rotation and the
// result by aspect x after it. With aspect (2, 0.5) and a quarter turn, the offset (0, 1) becomes
// (-0.5, 0) and (1, 0) becomes (0, 2).
void SWGridObjectCoreData::Rotate(const GPU::Vector2DF& centre, const float& angle)
{
    // Without an aspect the factors are 1 and this is a plain rotation.
    const GPU::Vector2DF a = aspect ? *aspect : GPU::Vector2DF(1.0f, 1.0f);
    const float co = std::cos(angle), si = std::sin(angle);
    for (auto& row : rows)
    {
        for (auto& p : row.points)
        {
            const float dx = p.position.x - centre.x, dy = p.position.y - centre.y;
            const float x = co * dx - si * (dy * a.y);
            const float y = (co * dy * a.y + si * dx) * a.x;
            p.position = GPU::Vector2DF(centre.x + x, centre.y + y);
        }
    }
}

// The order of checks matters: all lengths are confirmed first, because the link check at the end
// indexes rows and lines without any bounds test. The std::max calls let an empty grid pass, with
// 0 lines and cells expected instead of -1.
bool SWGridObjectCoreData::IsConsistent() const
{
    const int m = size.y, n = size.x;
    if (m < 0 || n < 0 || static_cast<int>(rows.size()) != m || static_cast<int>(hLines.size()) != m ||
        static_cast<int>(vLines.size()) != n || static_cast<int>(cells.size()) != std::max(0, m - 1))
        return false;
    for (int i = 0; i < m; ++i)
    {
        const auto& row = rows[static_cast<size_t>(i)].points;
        if (static_cast<int>(row.size()) != n)
            return false;
        if (static_cast<int>(hLines[static_cast<size_t>(i)].segments.size()) != std::max(0, n - 1))
            return false;
    }
    for (int j = 0; j < n; ++j)
    {
        if (static_cast<int>(vLines[static_cast<size_t>(j)].segments.size()) != std::max(0, m - 1))
            return false;
    }
    for (const auto& c : cells)
    {
        if (static_cast<int>(c.cells.size()) != std::max(0, n - 1))
            return false;
    }
    for (int i = 0; i < m; ++i)
    {
        for (int j = 0; j < n; ++j)
        {
            const SWControlPoint& p = rows[static_cast<size_t>(i)].points[static_cast<size_t>(j)];
            auto at = [](const std::vector<SWControlSegments>& l, int line, int idx)
            { return &l[static_cast<size_t>(line)].segments[static_cast<size_t>(idx)]; };
            // Compares addresses, so links that point into another grid or into a vector's former
            // storage are reported as inconsistent too. The index rules must stay the same as in
            // RebuildLinks.
            if (p.segNextRow != (i < m - 1 ? at(vLines, j, i) : nullptr) ||
                p.segNextColumn != (j < n - 1 ? at(hLines, i, j) : nullptr) ||
                p.segPrevRow != (i >= 1 ? at(vLines, j, i - 1) : nullptr) ||
                p.segPrevColumn != (j >= 1 ? at(hLines, i, j - 1) : nullptr))
                return false;
        }
    }
    return true;
}

void SWGridObjectCoreData::saveContent(XMLElement* element) const
{
    // tinyxml2 elements are created by and belong to their document, so new nodes come from the
    // document that owns element.
    XMLDocument* doc = element->GetDocument();
    element->SetAttribute("dimx", size.x);
    element->SetAttribute("dimy", size.y);
    element->SetAttribute("defcvtype", 0);
    element->SetAttribute("ivs", ivs);
    element->SetAttribute("iac", iac);

    XMLElement* points = doc->NewElement("CTRPOINTS");
    for (const auto& row : rows)
    {
        XMLElement* r = doc->NewElement("CTRPOINTSV");
        // The stored count is the real length of the row, not size.x. RestoreRow relies on it to
        // set the length again.
        r->SetAttribute("ch_count", static_cast<int>(row.points.size()));
        for (const auto& p : row.points)
        {
            XMLElement* pt = doc->NewElement("CTRPT");
            pt->SetAttribute("uvx", p.uv.x);
            pt->SetAttribute("uvy", p.uv.y);
            pt->SetAttribute("px", p.position.x);
            pt->SetAttribute("py", p.position.y);
            pt->SetAttribute("type", p.type != 0 ? 1 : 0);
            r->InsertEndChild(pt);
        }
        points->InsertEndChild(r);
    }
    element->InsertEndChild(points);

    // Serves both directions; only the parent element, SEGH or SEGV, tells row lines from column
    // lines. Links and cells are not written, since restoreContent rebuilds them from the size.
    auto saveLines = [doc](XMLElement* parent, const std::vector<SWControlSegments>& lines)
    {
        for (const auto& line : lines)
        {
            XMLElement* l = doc->NewElement("SEG");
            l->SetAttribute("addi", line.addi);
            l->SetAttribute("count", static_cast<int>(line.segments.size()));
            for (const auto& s : line.segments)
            {
                XMLElement* se = doc->NewElement("SEG");
                se->SetAttribute("type", s.type != 0 ? 1 : 0);
                l->InsertEndChild(se);
            }
            parent->InsertEndChild(l);
        }
    };
    XMLElement* segh = doc->NewElement("SEGH");
    saveLines(segh, hLines);
    element->InsertEndChild(segh);
    XMLElement* segv = doc->NewElement("SEGV");
    saveLines(segv, vLines);
    element->InsertEndChild(segv);
}

// Everything is read into temporaries and checked before it replaces the grid, so a damaged file
// never leaves ragged rows or lines behind.
bool SWGridObjectCoreData::restoreContent(const XMLElement* element)
{
    int dimx = 0, dimy = 0, readIvs = 0, readIac = 0;
    if (!restoreAttribute(element, "dimx", dimx, false) || !restoreAttribute(element, "dimy", dimy, false) ||
        !restoreAttribute(element, "ivs", readIvs, false) ||
        !restoreAttribute(element, "iac", readIac, false))
        return false;
    if (!element->FirstChildElement())
    {
        TQLog::UserLog(__FILE__, __LINE__, L"%ls", L"empty node");
        return false;
    }
    // Checked before any list is read, because dimx and dimy set how many entries RestoreList
    // allocates.
    if (dimx < kMinPointsPerLine || dimx > kMaxPointsPerLine || dimy < kMinPointsPerLine ||
        dimy > kMaxPointsPerLine)
    {
        TQLog::UserLog(__FILE__, __LINE__, L"GRIDCORE: grid size %d x %d out of range", dimx, dimy);
        return false;
    }

    bool haveRows = false, haveH = false, haveV = false;
    std::vector<SWControlPoints> newRows;
    std::vector<SWControlSegments> newH, newV;
    // The sections may come in any order and unknown elements are skipped. If a section occurs
    // twice the later one wins, as RestoreList clears its output first.
    for (const XMLElement* c = element->FirstChildElement(); c; c = c->NextSiblingElement())
    {
        const std::string name = c->Name();
        if (name == "CTRPOINTS")
        {
            if (!RestoreList(c, "CTRPOINTSV", dimy, newRows, RestoreRow))
                return false;
            haveRows = true;
        }
        else if (name == "SEGH")
        {
            if (!RestoreList(c, "SEG", dimy, newH, RestoreLine))
                return false;
            haveH = true;
        }
        else if (name == "SEGV")
        {
            if (!RestoreList(c, "SEG", dimx, newV, RestoreLine))
                return false;
            haveV = true;
        }
    }

    // Without stored points the present ones are reused, provided their row count equals dimy.
    // They are copied, so that trimming them below cannot alter the live grid if a later check
    // fails.
    if (!haveRows)
    {
        if (static_cast<int>(rows.size()) != dimy)
        {
            TQLog::UserLog(__FILE__, __LINE__, L"%ls", L"GRIDCORE: control points missing");
            return false;
        }
        for (auto& row : rows)
            newRows.emplace_back().CopyFrom(row);
    }
    for (auto& row : newRows)
        if (!keepFirst(row.points, dimx, L"GRIDCORE: row of %d points in a grid of %d columns", dimx))
            return false;
    // A line joining n points has n - 1 segments: row lines need dimx - 1 and column lines dimy -
    // 1. For a 5 x 3 grid that is 4 and 2.
    for (auto& line : newH)
        if (!keepFirst(line.segments, dimx - 1, L"GRIDCORE: row line of %d segments in a grid of %d columns",
                       dimx))
            return false;
    for (auto& line : newV)
        if (!keepFirst(line.segments, dimy - 1, L"GRIDCORE: column line of %d segments in a grid of %d rows",
                       dimy))
            return false;

    // From here on nothing can be refused any more. Helpers are destroyed while the old segments
    // still exist, because the moves and resizes below discard those segments.
    DestroyHelpers();
    size = GPU::Vector2DI(dimx, dimy);
    ivs = readIvs;
    iac = readIac;
    rows = std::move(newRows);
    // The flags tell a missing section from a restored one: moving an unread, empty newH would
    // wipe the lines that are meant to be kept.
    if (haveH)
        hLines = std::move(newH);
    if (haveV)
        vLines = std::move(newV);
    // Lines not in the file keep what they had, refitted to the new size.
    hLines.resize(static_cast<size_t>(dimy));
    for (auto& line : hLines)
        line.segments.resize(static_cast<size_t>(dimx - 1));
    vLines.resize(static_cast<size_t>(dimx));
    for (auto& line : vLines)
        line.segments.resize(static_cast<size_t>(dimy - 1));
    // Runs after size has been set, as it reads size; here it mainly brings the cells to the new
    // shape. The links come last, once no vector will be resized again.
    resizeContainers();
    RebuildLinks();
    return true;
}

} // namespace TQ
