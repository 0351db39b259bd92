#pragma once

#include "GPU/Common/Vector2DI.h"

#include <QTextStream>

namespace TQ
{
class Path;
class TQOutputGroup;
} // namespace TQ

// Writes the output virtual screens of one output group as a Wavefront OBJ mesh: every vertex and
// texture coordinate, one shared normal and a group of triangles per virtual screen. The file is
// written whole through a temporary file, so a failed export leaves what was there.
class TQVirtualScreenOutputExporter
{
public:
    struct TQVirtualScreenOutputExporterOptions
    {
        bool flipV = false;           // v written as 1 - v
        bool aspectCorrection = true; // y times the outputs' height / width
    };

    // False when the file could not be written (logged).
    static bool Export(const TQ::Path& file, TQ::TQOutputGroup& group,
                       TQVirtualScreenOutputExporterOptions& options);
    // The text Export writes.
    static QString ExportText(TQ::TQOutputGroup& group, TQVirtualScreenOutputExporterOptions& options);
    // The triangles of a vertex grid of size.x vertices per row and size.y rows, first counted from 0.
    static void writeGridFaces(QTextStream& stream, const GPU::Vector2DI& size, const int& first, int& total);
    // The name as a group name: every white-space and control character becomes "_".
    static QString GroupName(const QString& name);
};
