/*
 * Builds the list of shapes that passes can draw and makes mesh objects for the preset ones.
 * Parsing records only a type, a size and a resolution; create_graphic_object later builds a new
 * mesh object from them for a given renderer and mapping. The list keeps a built-in screen quad at
 * index 0, through parsing and copying alike, and puts shapes read from the file after it. Any
 * element that fails to parse makes the whole list's parse fail.
 */
#include "Effects/ShaderFXLoader/FXShape.h"

#include <algorithm>

#include <tinyxml.h>

#include "Effects/ShaderFXLoader/FXAnimationShape.h"
#include "Effects/ShaderFXLoader/FXText.h"
#include "Framework/Trace.h"
#include "GPUService/MeshArraysConfiguration.h"
#include "GPUService/Mesh.h"
#include "GPUService/Renderer.h"
#include "GPUService/Shapes/Cube.h"
#include "GPUService/Shapes/Cylinder.h"
#include "GPUService/Shapes/Donut.h"
#include "GPUService/Shapes/Quad.h"
#include "GPUService/Shapes/Sphere.h"

FXPresetShape* FXPresetShape::parse(const TiXmlElement& element)
{
    std::wstring name, type, text;
    if (!FXText::Attribute(element, "name", name))
    {
        Trace::UserLog(__FILE_NAME__, __LINE__, L"%ls", L"Shape name not defined.");
        return nullptr;
    }
    if (!FXText::CheckLength(L"Shape name", name))
        return nullptr;
    if (!FXText::Attribute(element, "type", type))
    {
        Trace::UserLog(__FILE_NAME__, __LINE__, L"%ls", L"Shape type not defined.");
        return nullptr;
    }
    // The text can name types 1 to 5 only. FXPST_Screen is 0 and has no text, so a file cannot ask
    // for it.
    const int kind = get_shape_type_from_string(type);
    if (kind < 0)
    {
        Trace::UserLog(__FILE_NAME__, __LINE__, L"Unknown shape type: \"%ls\"", type.c_str());
        return nullptr;
    }
    auto shape = std::make_unique<FXPresetShape>(name, kind);
    if (FXText::Attribute(element, "size", text) && !text.empty())
    {
        // Numbers left out keep these defaults: "2,3" gives (2, 3, 1). Only a text without a
        // leading number is an error.
        float size[3] = {1.0f, 1.0f, 1.0f};
        if (FXText::ReadNumbers(text, size, 3) == 0)
        {
            Trace::UserLog(__FILE_NAME__, __LINE__, L"Shape size syntax error: \"%ls\"", text.c_str());
            return nullptr;
        }
        shape->size_ = GPU::Vector3DF(size[0], size[1], size[2]);
    }
    if (FXText::Attribute(element, "resolution", text) && !text.empty())
    {
        // As with the size, a short list is completed from the defaults: "8" gives (8, 20, 20).
        int resolution[3] = {20, 20, 20};
        if (FXText::ReadIntegers(text, resolution, 3) == 0)
        {
            Trace::UserLog(__FILE_NAME__, __LINE__, L"Shape resolution_str syntax error: \"%ls\"",
                           text.c_str());
            return nullptr;
        }
        shape->resolution_ = GPU::Vector3DI(resolution[0], resolution[1], resolution[2]);
    }
    return shape.release();
}

int FXPresetShape::get_shape_type_from_string(const std::wstring& text)
{
    // The order must follow FXPresetShapeType, because index i stands for value i + 1: "sphere" at
    // index 2 gives FXPST_Sphere, which is 3.
    static const wchar_t* const kNames[] = {L"plane", L"cube", L"sphere", L"cylinder", L"torus"};
    for (int i = 0; i < 5; ++i)
        if (text == kNames[i])
            return i + 1;
    return -1;
}

GPU::GraphicalObject* FXPresetShape::create_graphic_object(GPU::Renderer& renderer, GPU::Mapping& mapping)
{
    const GPU::MeshArraysConfiguration layout(false, true, {GPU::TCT_2D, GPU::TCT_2D});
    std::unique_ptr<GPU::GraphicalObject> object;
    switch (type_)
    {
    case FXPST_Screen:
    case FXPST_Plane:
        // The default size (1, 1) gives a quad 2 units wide and high, the extent of clip space
        // from -1 to 1.
        object = std::make_unique<GPU::Quad>(renderer, mapping, layout, GPU::Vector2DI(1, 1),
                                             GPU::Vector2DF(2.0f * size_.x, 2.0f * size_.y));
        // Only the screen quad is shifted by the renderer's pixel offset; a plane of the same size
        // is not. The offset is taken from the renderer's size at this moment, so an object made
        // earlier does not follow a later resize.
        if (type_ == FXPST_Screen && object->GetMesh())
        {
            const GPU::Vector2DF offset = renderer.GetPixelOffset(renderer.GetSize());
            GPU::Mesh& mesh = *object->GetMesh();
            if (mesh.positions && (offset.x != 0.0f || offset.y != 0.0f))
            {
                // Positions are packed as x, y, z triples: vertex 2 has its x at element 6 and its
                // y at 7, and its z at 8 stays unchanged.
                for (uint32_t v = 0; v < mesh.vertexCount; ++v)
                {
                    mesh.positions[3 * v] += offset.x;
                    mesh.positions[3 * v + 1] += offset.y;
                }
                // The loop changed only the mesh's position array, so the vertex buffer has to be
                // brought up to date.
                mesh.UpdateVertexBuffer();
            }
        }
        break;
    case FXPST_Cube:
        object = std::make_unique<GPU::Cube>(renderer, mapping, layout, size_.x);
        break;
    case FXPST_Sphere:
        // The count is converted to unsigned, where a negative resolution would turn into a huge
        // number, so it is raised to at least 1 first.
        object = std::make_unique<GPU::SymetricSphere>(
            renderer, mapping, layout, size_, static_cast<unsigned long>(std::max(1, resolution_.x)));
        break;
    case FXPST_Cylinder:
        object = std::make_unique<GPU::SymetricCylinder>(renderer, mapping, layout, size_,
                                                         GPU::Vector2DI(resolution_.x, resolution_.y));
        break;
    case FXPST_Torus:
        // Here and for the cylinder x and y of the resolution count; no preset mesh uses its z.
        object =
            std::make_unique<GPU::Donut>(renderer, mapping, layout, size_, GPU::Vector2DF(size_.z, size_.z),
                                         GPU::Vector2DI(resolution_.x, resolution_.y));
        break;
    default:
        return nullptr;
    }
    // An object that reports an error is deleted here by its unique_ptr, so the caller sees either
    // a working object or null.
    if (object->GetStatus() != 0)
        return nullptr;
    return object.release();
}

FXShapeList::FXShapeList()
{
    shapes_.emplace_back(new FXPresetShape(L"none", FXPST_Screen));
}

FXShapeList::FXShapeList(const FXShapeList& other)
{
    for (const auto& shape : other.shapes_)
        shapes_.emplace_back(shape->clone());
}

bool FXShapeList::parse(const TiXmlElement& element)
{
    // Drops the shapes of an earlier parse but keeps the built-in "none" at index 0.
    shapes_.resize(1);
    for (const TiXmlElement* item = element.FirstChildElement("preset_shape"); item;
         item = item->NextSiblingElement("preset_shape"))
    {
        FXShape* shape = FXPresetShape::parse(*item);
        if (!shape)
            return false;
        shapes_.emplace_back(shape);
    }
    for (const TiXmlElement* item = element.FirstChildElement("animation_shape"); item;
         item = item->NextSiblingElement("animation_shape"))
    {
        FXShape* shape = FXAnimationShape::parse(*item);
        if (!shape)
            return false;
        shapes_.emplace_back(shape);
    }
    return true;
}

FXShape* FXShapeList::get_shape(const std::wstring& name) const
{
    // The first match wins, so a shape in the file that is also named "none" is never found by
    // name.
    for (const auto& shape : shapes_)
        if (shape->GetName() == name)
            return shape.get();
    return nullptr;
}
