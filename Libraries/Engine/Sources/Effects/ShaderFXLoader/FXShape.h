#pragma once

#include <memory>
#include <string>
#include <vector>

#include "GPU/Common/Vector3DF.h"
#include "GPU/Common/Vector3DI.h"

class TiXmlElement;
namespace GPU
{
class GraphicalObject;
class Mapping;
class Renderer;
} // namespace GPU

enum FXShapeType
{
    FXST_Preset = 0,
    FXST_Animation = 1
};

// The geometry a pass draws; each runner asks its copy of the shape for one object per pass.
class FXShape
{
public:
    FXShape(const std::wstring& name, FXShapeType kind) : name_(name), kind_(kind) {}
    virtual ~FXShape() = default;
    FXShape& operator=(const FXShape&) = delete;

    // A new object owned by the caller, or null.
    virtual GPU::GraphicalObject* create_graphic_object(GPU::Renderer& renderer, GPU::Mapping& mapping) = 0;
    virtual FXShape* clone() const = 0;

    const std::wstring& GetName() const { return name_; }
    FXShapeType GetKind() const { return kind_; }

protected:
    FXShape(const FXShape& other) = default;

    std::wstring name_;
    FXShapeType kind_;
};

enum FXPresetShapeType
{
    FXPST_Screen = 0,
    FXPST_Plane = 1,
    FXPST_Cube = 2,
    FXPST_Sphere = 3,
    FXPST_Cylinder = 4,
    FXPST_Torus = 5
};

// One of the fixed meshes, sized from the "size" and "resolution" attributes.
class FXPresetShape : public FXShape
{
public:
    FXPresetShape(const std::wstring& name, int type) : FXShape(name, FXST_Preset), type_(type) {}

    static FXPresetShape* parse(const TiXmlElement& element);
    static int get_shape_type_from_string(const std::wstring& text);

    GPU::GraphicalObject* create_graphic_object(GPU::Renderer& renderer, GPU::Mapping& mapping) override;
    FXShape* clone() const override { return new FXPresetShape(*this); }
    void set_size(const GPU::Vector3DF& size) { size_ = size; }
    void set_resolution(const GPU::Vector3DI& resolution) { resolution_ = resolution; }

    int GetType() const { return type_; }
    const GPU::Vector3DF& GetSize() const { return size_; }
    const GPU::Vector3DI& GetResolution() const { return resolution_; }

private:
    FXPresetShape(const FXPresetShape& other) = default;

    int type_;
    GPU::Vector3DF size_{1.0f, 1.0f, 1.0f};
    GPU::Vector3DI resolution_{20, 20, 20};
};

// The built-in "none", then the preset shapes, then the animation shapes.
class FXShapeList
{
public:
    FXShapeList();
    FXShapeList(const FXShapeList& other);
    FXShapeList& operator=(const FXShapeList&) = delete;

    bool parse(const TiXmlElement& element);
    FXShape* get_shape(const std::wstring& name) const;
    int GetCount() const { return static_cast<int>(shapes_.size()); }
    FXShape* GetShape(int index) const { return shapes_[static_cast<size_t>(index)].get(); }

private:
    std::vector<std::unique_ptr<FXShape>> shapes_;
};
