#pragma once

#include "GPU/Renderer/Renderer.h"

#include <boost/intrusive_ptr.hpp>

namespace VivAvev
{
class VivAvevRenderer;
}

namespace TQ
{

// What the engine hands to source controllers: its renderer and the small renderer on it.
struct SSourceControllerParams
{
    boost::intrusive_ptr<TQ::GPU::Renderer> renderer;
    VivAvev::VivAvevRenderer* miniRenderer = nullptr;
};

} // namespace TQ
