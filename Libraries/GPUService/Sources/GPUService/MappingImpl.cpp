/*
 * Sets up the shared base of a mapping's back end and picks OpenGL as the one it creates.
 */
#include "GPUService/MappingImpl.h"

#include "GPUService/Mapping.h"
#include "GPUService/OGL/MappingImplOGL.h"

namespace GPU
{

MappingImpl::MappingImpl(Mapping& mapping)
    : Object(L"MappingImpl"), mapping_(&mapping), renderer_(&mapping.GetRenderer())
{
}

MappingImpl* MappingImpl::Create(Mapping& mapping)
{
    return new MappingImplOGL(mapping);
}

} // namespace GPU
