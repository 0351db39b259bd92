/*
 * Replaces the installed service and builds renderers through the back end's
 * createRendererSpecific. A renderer's Init runs only once its construction has left status 0.
 */
#include "GPUService/Service.h"

#include "GPUService/OGL/ServiceOGL.h"
#include "GPUService/Renderer.h"

namespace GPU
{

int Service::Boot(bool& first, bool& second, bool& third)
{
    // The previous service goes first: it owns the process-wide texture-unit and program tables.
    T_Installable<Service>::Uninstall();
    // Installed whatever its status, so the caller has to look at the returned value.
    auto* service = new ServiceOGL();
    T_Installable<Service>::Install(service);
    first = false;
    second = false;
    third = false;
    return service->GetStatus();
}

Renderer* Service::CreateRenderer(const DisplayProperties& properties, const Vector2DI& size,
                                  const RendererParameters& parameters)
{
    Renderer* renderer = createRendererSpecific(properties, size, parameters, nullptr);
    if (!renderer)
        return nullptr;
    // A renderer that failed is deleted here without Init, so the caller sees only null.
    if (renderer->GetStatus() != 0)
    {
        delete renderer;
        return nullptr;
    }
    renderer->Init();
    return renderer;
}

Renderer* Service::CreateRenderer(const DisplayProperties& properties, const Vector2DI& size,
                                  const RendererParameters& parameters, Renderer& parent)
{
    Renderer* renderer = createRendererSpecific(properties, size, parameters, &parent);
    // Unlike the overload above, a failed renderer is handed back uninitialised; callers must test
    // for null and then for the status.
    if (renderer && renderer->GetStatus() == 0)
        renderer->Init();
    return renderer;
}

} // namespace GPU
