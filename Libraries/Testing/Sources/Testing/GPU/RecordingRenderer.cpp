/*
 * Writes renderer calls as text lines into calls_, in the order they arrive. The public overrides
 * and the protected hooks that the base class calls both end in Record, so state changes and scene
 * steps share one sequence that tests read through Calls() or Count().
 */
#include "Testing/GPU/RecordingRenderer.h"

#include <sstream>

RecordingRenderer::RecordingRenderer(const GPU::Vector2DI& size)
    : GPU::Renderer(size, GPU::RendererParameters(), nullptr, 0)
{
}

int RecordingRenderer::Record(const std::string& line)
{
    // The 0 is passed on as the result of the hooks that return Record(...), so to the base class
    // each of those steps has succeeded.
    calls_.push_back(line);
    return 0;
}

int RecordingRenderer::Count(const std::string& prefix) const
{
    int n = 0;
    // rfind with position 0 matches only at the start of the line. "blend" therefore also counts
    // the "blend separate" lines, and an empty prefix counts them all.
    for (const std::string& call : calls_)
        n += call.rfind(prefix, 0) == 0 ? 1 : 0;
    return n;
}

void RecordingRenderer::ClearDepthBuffer(float depth)
{
    // A stream writes 1.0f as "1", where std::to_string would write "1.000000"; expected lines in
    // tests depend on the short form.
    std::ostringstream line;
    line << "clear depth " << depth;
    Record(line.str());
}

void RecordingRenderer::ClearColorBuffer(const GPU::Color& color)
{
    std::ostringstream line;
    line << "clear colour " << color.r << ' ' << color.g << ' ' << color.b << ' ' << color.a;
    Record(line.str());
}

void RecordingRenderer::SetRenderState(GPU::RenderStateType state, bool enable)
{
    // Enumerators appear as their numeric values, here and in the lines below, so renumbering an
    // enum changes the recorded text.
    Record("state " + std::to_string(state) + (enable ? " on" : " off"));
}

void RecordingRenderer::SetBlending(const GPU::Blending& b)
{
    Record("blend " + std::to_string(b.function) + ' ' + std::to_string(b.src) + ' ' + std::to_string(b.dst));
}

void RecordingRenderer::SetBlending(const GPU::BlendingSeparate& b)
{
    // The alpha function is added only when it differs from the colour one: equal functions give
    // "blend separate 0 4 5 1 5", a different one might add " alpha 2".
    Record("blend separate " + std::to_string(b.function) + ' ' + std::to_string(b.colorSrc) + ' ' +
           std::to_string(b.colorDst) + ' ' + std::to_string(b.alphaSrc) + ' ' + std::to_string(b.alphaDst) +
           (b.alphaFunction != b.function ? " alpha " + std::to_string(b.alphaFunction) : std::string()));
}

void RecordingRenderer::SetRasterizationMode(GPU::RasterizationMode mode)
{
    Record("rasterization " + std::to_string(mode));
}

void RecordingRenderer::SetFaceVisibility(GPU::Face face)
{
    Record("faces " + std::to_string(face));
}

int RecordingRenderer::SetViewportSpecific(const GPU::Vector2DI& origin, const GPU::Vector2DI& size)
{
    return Record("viewport " + std::to_string(origin.x) + ' ' + std::to_string(origin.y) + ' ' +
                  std::to_string(size.x) + ' ' + std::to_string(size.y));
}
