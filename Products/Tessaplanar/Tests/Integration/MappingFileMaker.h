#pragma once

// Mapping files for the tests of standalone mapping (the integration library's, Morvane's model and
// program tests): one output group on one display, each zone a rectangle output screen showing its
// whole zone picture.

#include <string>
#include <vector>

namespace MappingFileMaker
{

// One zone: the output screen `outputId` at centre (x, y), of size w x h, in the group's
// coordinates (-1 to 1, y up), showing the sampling screen `samplingId` (the zone id), which covers
// the whole canvas.
struct Zone
{
    int outputId;
    int samplingId;
    std::string name;
    double x, y, w, h;
};

// The two zones most tests use: "Left" (201/202) on the left half and "Right" (211/212) on the right.
inline std::vector<Zone> LeftAndRight()
{
    return {{201, 202, "Left", -0.5, 0, 1, 2}, {211, 212, "Right", 0.5, 0, 1, 2}};
}

// A group of width x height on the display whose identifier is `display`; `active` false switches it off.
inline std::string Xml(const std::string& display, int width, int height, const std::vector<Zone>& zones,
                       bool active = true)
{
    const auto screenSize = [](double x, double y, double w, double h)
    {
        return "<SIZE X=\"" + std::to_string(x) + "\" Y=\"" + std::to_string(y) + "\" WIDTH=\"" +
               std::to_string(w) + "\" HEIGHT=\"" + std::to_string(h) + "\" ROTATION=\"0\"/>";
    };
    std::string order, screens;
    for (const Zone& z : zones)
    {
        order += "<VIRTUAL_SCREEN_OUTPUT ID=\"" + std::to_string(z.outputId) + "\"/>";
        // One pair per set, as the mapping program writes them.
        screens +=
            "<VIRTUAL_SCREEN_SET MAXIMUM_QUALITY_RENDERING=\"true\"><VIRTUAL_SCREEN TYPE=\"Output\" ID=\"" +
            std::to_string(z.outputId) + "\" GEOM_TYPE=\"RotRectangle\" NAME=\"" + z.name +
            "\" LOCK=\"false\" VISIBLE=\"true\"><MASK enabled=\"false\" mode=\"0\" invert=\"false\" "
            "path=\"\"/><GEOMETRY>" +
            screenSize(z.x, z.y, z.w, z.h) + "</GEOMETRY></VIRTUAL_SCREEN>";
        screens += "<VIRTUAL_SCREEN TYPE=\"Sampling\" ID=\"" + std::to_string(z.samplingId) +
                   "\" GEOM_TYPE=\"RotRectangle\" NAME=\"" + z.name +
                   "\" LOCK=\"false\" VISIBLE=\"true\"><GEOMETRY>" + screenSize(0, 0, 2, 2) +
                   "</GEOMETRY></VIRTUAL_SCREEN></VIRTUAL_SCREEN_SET>";
    }
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<TESSAPLANAR version=\"1\"><OUTPUTMANAGER "
           "VERSION=\"2\"><MAPPING><OUTPUT_GROUP ID=\"100\" NAME=\"Stage\"><OUTPUT ID=\"101\" "
           "Name=\"Beamer\" GPUName=\"\" ADAPTER_OUTPUT_ID=\"" +
           display +
           "\"/><GROUP_RESOLUTION custres_h=\"0\" custres_v=\"0\" custres_hz=\"0\" scmode=\"0\" active=\"" +
           (active ? "1" : "0") + "\" draft=\"false\" usecustres=\"0\" res_h=\"" + std::to_string(width) +
           "\" res_v=\"" + std::to_string(height) +
           "\" res_hz=\"60\" span_x=\"1\" span_y=\"1\"/><SCREEN_ARRANGEMENT size_x=\"1\" size_y=\"1\">"
           "<ARRANGEMENT uid=\"" +
           display +
           "\"/></SCREEN_ARRANGEMENT><GROUP_BACKGROUND mode=\"0\" path=\"\"/><VIRTUAL_SCREEN_OUTPUT_ZORDER>" +
           order + "</VIRTUAL_SCREEN_OUTPUT_ZORDER>" + screens +
           "</OUTPUT_GROUP></MAPPING></OUTPUTMANAGER></TESSAPLANAR>\n";
}

} // namespace MappingFileMaker
