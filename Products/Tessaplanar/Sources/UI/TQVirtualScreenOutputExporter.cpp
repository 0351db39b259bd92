/*
 * Builds the whole mesh as text in memory and only then hands it to the file writer. ExportText()
 * first picks the surfaces it can write and gives each the count of vertices before it, then walks
 * that same list for positions, texture coordinates and faces. Faces find their vertices by these
 * counts alone, so the passes must keep the same order and skip nothing. No state is kept between
 * calls.
 */
#include "UI/TQVirtualScreenOutputExporter.h"

// The document model first: the GPU layer's headers declare a namespace of the same name.
#include "Model/TQOutputGroup.h"
#include "Model/VirtualScreen/Geometry/TQGeometryGrid.h"
#include "Model/VirtualScreen/TQVirtualScreenOutput.h"
#include "Persistency/TQFiles.h"

#include "LibBase/System/Debug/TQLog.h"
#include "LibBase/System/FileSystem/Path.h"

#include <vector>

namespace
{
// One surface accepted for the export. grid holds the vertices per row and the rows; first is the
// number of vertices written before this surface, 0 for the first one.
struct Surface
{
    const TQ::TQVirtualScreenOutput* vs;
    GPU::Vector2DI grid; // (0, 0): a triangle
    int first = 0;
};

void log(const wchar_t* message)
{
    TQ::TQLog::UserLog("TQVirtualScreenOutputExporter", __LINE__, L"%ls", message);
}
} // namespace

// OBJ separates names on a g line by white space, so "Left Wall" would read as two groups; it
// becomes "Left_Wall".
QString TQVirtualScreenOutputExporter::GroupName(const QString& name)
{
    QString out = name;
    for (QChar& c : out)
        if (c.isSpace() || c.category() == QChar::Other_Control || c.category() == QChar::Other_Format)
            c = '_';
    return out;
}

// Splits each cell into two triangles along one diagonal. j starts at 1 because OBJ counts from 1
// while first counts from 0. With size (3, 2) and first 4, the first cell has p = 5 and q = 8 and
// gives 5 8 9 and 5 9 6; 4 triangles are written in all. A side of 1 gives none.
void TQVirtualScreenOutputExporter::writeGridFaces(QTextStream& s, const GPU::Vector2DI& size,
                                                   const int& first, int& total)
{
    const int w = size.x, h = size.y;
    int n = 0;
    for (int i = 0; i + 1 < h; ++i)
        for (int j = 1; j < w; ++j)
        {
            const int p = first + i * w + j;
            const int q = first + (i + 1) * w + j;
            s << "\nf " << p << "/" << p << "/1 " << q << "/" << q << "/1 " << (q + 1) << "/" << (q + 1)
              << "/1 ";
            s << "\nf " << p << "/" << p << "/1 " << (q + 1) << "/" << (q + 1) << "/1 " << (p + 1) << "/"
              << (p + 1) << "/1 ";
            n += 2;
        }
    s << "\n# " << n << " triangles in group\n";
    total += n;
}

QString TQVirtualScreenOutputExporter::ExportText(TQ::TQOutputGroup& group,
                                                  TQVirtualScreenOutputExporterOptions& options)
{
    float f = 1.0f;
    if (options.aspectCorrection)
    {
        const TQ::OutputGroupDisplayInfo& info = group.GetDisplayInfo();
        // Outputs of 1920 x 1080 give 0.5625, so y = 1 is written as 0.5625. A zero width or
        // height counts as 1, which keeps the division defined.
        f = static_cast<float>(info.height ? info.height : 1) /
            static_cast<float>(info.width ? info.width : 1);
    }
    // The surfaces that can be written: a vertex array shorter than its grid would make faces name
    // vertices that are not in the file, so such a surface is left out.
    std::vector<Surface> surfaces;
    int count = 0;
    for (const auto& [id, vs] : group.GetVirtualScreenOutputs())
    {
        if (!vs || vs->IsRemoved() || !vs->GetGeometry())
            continue;
        const auto& vertices = vs->GetGeometry()->GetVertices();
        Surface surface{vs, {2, 2}, count};
        switch (vs->GetKind())
        {
        case TQ::EVIRTSCREENTGEOMTYPE_TRIANGLE:
            surface.grid = {0, 0};
            break;
        case TQ::EVIRTSCREENTGEOMTYPE_GRID:
        {
            const auto* grid = dynamic_cast<const TQ::TQGeometryGrid*>(vs->GetGeometry());
            surface.grid = grid && grid->GetGridObject() ? grid->GetGridObject()->GetVertexGridSize()
                                                         : GPU::Vector2DI(0, 0);
            // (0, 0) would be taken for a triangle below, so a grid without a usable size becomes
            // (1, 1): its vertices are written, but no faces.
            if (surface.grid.x < 1 || surface.grid.y < 1)
                surface.grid = {1, 1};
            break;
        }
        default:
            break;
        }
        const size_t needed = surface.grid.x == 0 ? 3u : static_cast<size_t>(surface.grid.x) * surface.grid.y;
        if (vertices.size() < needed)
        {
            log(L"A surface has fewer vertices than its grid: it is left out of the export");
            continue;
        }
        surfaces.push_back(surface);
        // Adds all vertices of the surface, not just the needed ones, because all are written.
        // After a triangle with 3 vertices the next surface gets first = 3, and its faces start at
        // vertex 4.
        count += static_cast<int>(vertices.size());
    }

    QString text;
    QTextStream s(&text);
    s.setRealNumberNotation(QTextStream::FixedNotation);
    s.setRealNumberPrecision(6);
    s << "# Wavefront OBJ exported by Zentil\n";
    for (const Surface& surface : surfaces)
        for (const auto& v : surface.vs->GetGeometry()->GetVertices())
            s << "\nv " << double(v.x) << " " << double(v.y * f) << " " << double(v.z);
    s << "\n# " << count << " vertices\n";
    for (const Surface& surface : surfaces)
        for (const auto& v : surface.vs->GetGeometry()->GetVertices())
            s << "\nvt " << double(v.u) << " " << double(options.flipV ? 1.0f - v.v : v.v);
    s << "\n# " << count << " texture coordinates\n";
    s << "\nvn 0.000000 0.000000 1.000000"
      << "\n# 1 normals\n";
    int total = 0;
    for (const Surface& surface : surfaces)
    {
        s << "\ng " << GroupName(QString::fromStdString(surface.vs->GetName()));
        const int a = surface.first + 1;
        switch (surface.vs->GetKind())
        {
        case TQ::EVIRTSCREENTGEOMTYPE_TRIANGLE:
            s << "\nf " << a << "/" << a << "/1 " << a + 1 << "/" << a + 1 << "/1 " << a + 2 << "/" << a + 2
              << "/1 ";
            s << "\n# 1 triangles in group\n";
            total += 1;
            break;
        case TQ::EVIRTSCREENTGEOMTYPE_RECTANGLE:
        case TQ::EVIRTSCREENTGEOMTYPE_ROTRECTANGLE:
        case TQ::EVIRTSCREENTGEOMTYPE_GRID:
            writeGridFaces(s, surface.grid, surface.first, total);
            break;
        default:
            break;
        }
    }
    s << "\n# " << total << " triangles total\n";
    s.flush();
    return text;
}

bool TQVirtualScreenOutputExporter::Export(const TQ::Path& file, TQ::TQOutputGroup& group,
                                           TQVirtualScreenOutputExporterOptions& options)
{
    const QString text = ExportText(group, options);
    std::string error;
    // The text is complete before the file is touched; the wide path is passed on as UTF-8.
    if (!TQ::TQFiles::WriteFileAtomically(QString::fromStdWString(file.GetPath()).toStdString(),
                                          text.toStdString(), error))
    {
        log(L"Failed to write to file");
        return false;
    }
    return true;
}
