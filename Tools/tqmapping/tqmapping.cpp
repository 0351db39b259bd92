// tqmapping: shows a mapping file as the program reads it, without the program's windows.
//
//   tqmapping FILE [-o OUT]
//
// FILE ("Mapping.xml") is read into the mapping document as it would be on a machine without
// displays (every saved display becomes a disconnected output), its output groups, outputs, virtual
// screens and render zones are printed, and with -o the document is written to OUT through a
// temporary file. FILE itself is never written.

#include "Model/TQCanvas.h"
#include "Model/TQOutput.h"
#include "Model/TQOutputGroup.h"
#include "Model/TQOutputManager.h"
#include "Model/TQText.h"
#include "Model/VirtualScreen/TQVirtualScreenOutput.h"
#include "Model/VirtualScreen/TQVirtualScreenSampling.h"
#include "Model/VisualSources/TQSourcePool.h"
#include "Persistency/TQMappingFile.h"

#include "LibBase/System/Debug/TQLog.h"

#include <cstdio>
#include <string>

using namespace TQ;

namespace
{

// Returns the exit status for wrong arguments, so main() can end with "return Usage()". Status 1
// is kept for a file that cannot be read or written.
int Usage()
{
    std::fprintf(stderr, "usage: tqmapping FILE [-o OUT]\n");
    return 2;
}

const char* Bool(bool b)
{
    return b ? "yes" : "no";
}

// Prints no line end, because callers add more fields to the same line. The rectangle is stored as
// a centre and half sizes: centre 0 with half 1 covers -1 to 1.
void PrintRect(const char* what, const GPU::Rectangle& r)
{
    std::printf("%s centre=(%.6f, %.6f) half=(%.6f, %.6f)", what, r.x, r.y, r.halfWidth, r.halfHeight);
}

// Prints one group from the outside in: its settings, the arrangement of its displays, its
// outputs, then its virtual screens. It only reads the document, so what is saved later is not
// affected by printing.
void PrintGroup(const TQOutputGroup& g)
{
    const OutputGroupDisplayInfo& info = g.GetDisplayInfo();
    const GPU::Vector2DI res = g.GetGroupResolutionWithOverlap();
    const GPU::Vector2DF aspect = g.GetGroupAspectRatioWithOverlap();
    std::printf("group %u \"%s\"%s\n", g.GetId(), g.GetName().c_str(), g.IsDraft() ? " (draft)" : "");
    std::printf("  resolution %ux%u at %u Hz%s, canvas %dx%d, aspect (%.6f, %.6f), screen mode %d, %s\n",
                info.width, info.height, info.refreshRate, info.usesCustomResolution ? " (custom)" : "",
                res.x, res.y, aspect.x, aspect.y, info.screenMode, info.enabled ? "enabled" : "disabled");
    const ScreenArrangement& a = g.GetScreenArrangement();
    std::printf("  arrangement %d x %d:", a.size.x, a.size.y);
    for (unsigned int id : a.ids)
        std::printf(" %u", id);
    // The leading line break ends the arrangement line, whose ids were printed one by one above.
    std::printf("\n  test pattern %d\n", static_cast<int>(g.GetGroupOutputTestScreenMode()));
    for (const auto& [id, o] : g.GetOutputs())
        std::printf("  output %u \"%s\" gpu \"%s\" display \"%s\" %s\n", id, o->GetName().c_str(),
                    o->GetGPUName().c_str(), o->GetUniqueIdentifier().c_str(),
                    o->IsConnected() ? "connected" : "disconnected");
    // Follows the z-order list rather than the ids, so the stacking of the screens can be read
    // from the order of the lines.
    for (const TQVirtualScreenOutput* o : g.GetZOrder())
    {
        const TQVirtualScreenSampling* s = o->GetSamplingVirtualScreen();
        // An output screen may have no sampling partner. kNoId is then printed in place of its id,
        // and the sampling line further down is left out.
        std::printf("  virtual screen %u / sampling %u \"%s\" %s%s%s\n", o->GetId(), s ? s->GetId() : kNoId,
                    o->GetName().c_str(), TQVirtualScreen::GeometryKindName(o->GetKind()),
                    o->IsVisible() ? "" : " hidden", o->IsLocked() ? " locked" : "");
        std::printf("    output ");
        PrintRect("box", o->GetAABB());
        std::printf(", %zu vertices, mask %s mode %d inverted %s \"%s\"\n", o->GetVertices().size(),
                    Bool(o->IsMaskEnabled()), static_cast<int>(o->GetMaskMode()), Bool(o->IsMaskInverted()),
                    TQText::EncodeUtf8(o->GetMaskSourcePath().GetPath()).c_str());
        if (s)
        {
            std::printf("    sampling %s ", TQVirtualScreen::GeometryKindName(s->GetKind()));
            PrintRect("box", s->GetAABB());
            std::printf(", %zu vertices\n", s->GetVertices().size());
        }
    }
}

// Prints the canvas and then each render zone with the texture and clip rectangles of the sampling
// screen that belongs to it.
void PrintZones(const TQOutputManager& m)
{
    const TQCanvas* canvas = m.GetCanvas();
    std::printf("canvas %dx%d, %zu render zones\n", canvas->GetCanvasResolution().x,
                canvas->GetCanvasResolution().y, canvas->GetZones().size());
    for (const auto& zone : canvas->GetZones())
    {
        std::printf("zone %u \"%s\": source %dx%d, crop (%d, %d), render %dx%d\n", zone.zoneId,
                    TQText::EncodeUtf8(TQCanvas::ZoneName(zone)).c_str(), zone.sourceWidth, zone.sourceHeight,
                    zone.cropX, zone.cropY, zone.renderWidth, zone.renderHeight);
        // A zone does not say which group it comes from, so each group is asked for a sampling
        // screen whose id equals the zone id. If no group has one, only the zone line appears.
        for (const auto& [gid, g] : m.GetOutputGroups())
            if (const TQVirtualScreenSampling* s = g->GetVirtualScreenSampling(zone.zoneId))
            {
                const STQVirtualScreenSamplingRenderZoneInfo& i = s->GetRenderZoneInfo();
                std::printf("  texture (%.6f, %.6f, %.6f, %.6f) clip (%.6f, %.6f, %.6f, %.6f)\n",
                            i.textureRect.x, i.textureRect.y, i.textureRect.z, i.textureRect.w, i.clipRect.x,
                            i.clipRect.y, i.clipRect.z, i.clipRect.w);
            }
    }
}

} // namespace

// Loads the file into an output manager, prints the groups and then the zones, and saves last if
// an output was named. A failed load ends the program before anything is printed on standard
// output or written.
int main(int argc, char** argv)
{
    // Only "FILE" or "FILE -o OUT" is accepted. A count of 3, as in "FILE -o" without a name, is
    // refused here, so argv[3] exists whenever it is read below.
    if (argc != 2 && argc != 4)
        return Usage();
    const std::string input = argv[1];
    // Only a named output is written: the input is never replaced.
    std::string output;
    if (argc == 4)
    {
        if (std::string(argv[2]) != "-o")
            return Usage();
        output = argv[3];
    }

    // The manager is given pointers to the display service and the mask pool. Both are declared
    // before it and so are destroyed after it; keep this order.
    TQNoDisplayService displays;
    TQMaskSourcePool masks;
    TQOutputManager manager;
    manager.Init(&displays);
    manager.SetMaskSourcePool(&masks);
    // Runs before the load, so the manager has already taken in the displays of the service when
    // the saved outputs are read.
    manager.DisplayHasReconfigured();

    TQMappingFile file;
    std::string error;
    if (!file.Load(input, manager, error))
    {
        std::fprintf(stderr, "tqmapping: %s\n", error.c_str());
        return 1;
    }
    std::printf("mapping version %d, %zu groups\n", manager.GetRestoredVersion(),
                manager.GetOutputGroups().size());
    for (const auto& [id, g] : manager.GetOutputGroups())
        PrintGroup(*g);
    PrintZones(manager);

    // An empty name means that no -o was given: printing was the whole job, and it succeeded.
    if (output.empty())
        return 0;
    // Writes the document held by the manager, not a copy of the input text. The "written" line
    // appears only after the save has succeeded, so a script can rely on it or on status 0.
    if (!file.Save(output, manager, error))
    {
        std::fprintf(stderr, "tqmapping: %s\n", error.c_str());
        return 1;
    }
    std::printf("written: %s\n", output.c_str());
    return 0;
}
