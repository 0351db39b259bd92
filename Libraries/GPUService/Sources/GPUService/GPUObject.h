#pragma once

#include <string>

namespace GPU
{

// Result codes of the GPU library: 0 is success; constructions that fail keep the code as status.
enum ResultCode : int
{
    GPU_OK = 0,
    GPU_ERR_CREATION = -2,
    GPU_ERR_OTHER_RENDERER = -11,
    GPU_ERR_COLOR_FORMAT = -20,
    GPU_ERR_ROW_BYTES = -22,
    GPU_ERR_BITMAP_SIZE = -23,
    GPU_ERR_MATRIX_TYPE = -24,
    GPU_ERR_TEXTURE_UNIT = -50,
    GPU_ERR_SCENE_STATE = -60,
    GPU_ERR_UNKNOWN_CONSTANT = -70,
    GPU_ERR_UNLOAD = -71,
    GPU_ERR_NO_PROGRAM = -72,
    GPU_ERR_VERTEX_SHADER = -73,
    GPU_ERR_PIXEL_SHADER = -74,
    GPU_ERR_MESH = -80,
    GPU_ERR_MAPPING = -81,
    GPU_ERR_PROGRAM = -82,
    GPU_ERR_GRAPHICS = -100,
    GPU_ERR_FLUSH = -300,
    GPU_FBO_NO_TEXTURE = 10001
};

// Base of every GPU object. Constructors never throw: a failed construction leaves a non-zero
// status, and callers test it before use.
class Object
{
public:
    explicit Object(const std::wstring& name) : status_(0), name_(name) {}
    virtual ~Object() = default;

    int GetStatus() const { return status_; }
    bool IsValid() const { return status_ == 0; }
    const std::wstring& GetName() const { return name_; }

protected:
    void SetStatus(int status) { status_ = status; }
    void SetName(const std::wstring& name) { name_ = name; }

    int status_;
    std::wstring name_;
};

} // namespace GPU
