#pragma once

#include "GPU/Common/Vector2DI.h"
#include "Framework/T_Installable.h"
#include "GPUService/GPUObject.h"
#include "GPUService/GPUTypes.h"

class DisplayProperties;

namespace GPU
{

class Renderer;

// The installed GPU service: creates renderers.
class Service : public Object, public T_Installable<Service>
{
public:
    ~Service() override = default;

    // Creates the OpenGL service and installs it (releasing a previous one); clears the flags.
    static int Boot(bool& first, bool& second, bool& third);

    // A new initialised renderer owned by the caller, or null when its construction failed.
    Renderer* CreateRenderer(const DisplayProperties& properties, const Vector2DI& size,
                             const RendererParameters& parameters);
    // A renderer sharing objects with `parent`; returned whatever its status (callers check it).
    Renderer* CreateRenderer(const DisplayProperties& properties, const Vector2DI& size,
                             const RendererParameters& parameters, Renderer& parent);

    virtual void Reset() {}
    int GetAPI() const { return api_; }

protected:
    Service() : Object(L"Service") {}

    virtual Renderer* createRendererSpecific(const DisplayProperties& properties, const Vector2DI& size,
                                             const RendererParameters& parameters, Renderer* parent) = 0;

    int api_ = 0;
};

} // namespace GPU
