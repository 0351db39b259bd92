#pragma once

#include "GPUService/GPUObject.h"

namespace GPU
{

class Mapping;
class Mesh;
class Renderer;

// A drawable: a mesh it owns drawn with a texture mapping it uses (not owned, may be null).
// Thread: the renderer's drawing thread.
class GraphicalObject : public Object
{
public:
    explicit GraphicalObject(Renderer& renderer);
    ~GraphicalObject() override;
    GraphicalObject(const GraphicalObject&) = delete;
    GraphicalObject& operator=(const GraphicalObject&) = delete;

    // Binds the mapping (without one, unbinds whatever mapping is bound) and draws every vertex.
    virtual int Display();

    Mesh* GetMesh() const { return mesh_; }
    Mapping* GetMapping() const { return mapping_; }
    void SetMapping(Mapping& mapping) { mapping_ = &mapping; }
    Renderer& GetRenderer() const { return *renderer_; }

protected:
    // Replaces the mesh (the previous one is deleted).
    void SetMesh(Mesh* mesh);

    Renderer* renderer_;
    Mapping* mapping_ = nullptr;
    Mesh* mesh_ = nullptr;
};

} // namespace GPU
