/*
 * Binds an object's mapping and then draws its mesh, stopping at the first error.
 */
#include "GPUService/GraphicalObject.h"

#include "GPUService/Mesh.h"
#include "GPUService/Renderer.h"

namespace GPU
{

GraphicalObject::GraphicalObject(Renderer& renderer) : Object(L"GraphicalObject"), renderer_(&renderer) {}

GraphicalObject::~GraphicalObject()
{
    delete mesh_;
}

void GraphicalObject::SetMesh(Mesh* mesh)
{
    // Setting the current mesh again must return early, or the delete below would leave mesh_
    // pointing at a destroyed object.
    if (mesh == mesh_)
        return;
    delete mesh_;
    mesh_ = mesh;
}

int GraphicalObject::Display()
{
    if (mapping_)
    {
        int result = renderer_->BindMapping(*mapping_);
        if (result != 0)
            return result;
    }
    else if (renderer_->GetBoundMapping())
    {
        // A previous object's textures must not colour an object drawn without a mapping.
        renderer_->UnbindMapping();
    }
    if (!mesh_)
        return GPU_ERR_MESH;
    // Reached only with a mesh present and any mapping bound successfully.
    return renderer_->DrawMesh(*mesh_, -1);
}

} // namespace GPU
