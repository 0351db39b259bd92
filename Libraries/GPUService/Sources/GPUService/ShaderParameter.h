/*
 * Pairs a uniform's name with a typed value, one struct for each kind of value, and joins them in
 * a variant. Lists of parameters can thus mix kinds, and the code that binds them selects by the
 * stored type.
 */
#pragma once

#include <string>

#include <boost/utility/string_ref.hpp>
#include <boost/variant.hpp>

#include "GPU/Common/Matrix4x4.h"
#include "GPU/Common/Vector2DF.h"
#include "GPU/Common/Vector3DF.h"
#include "GPU/Common/Vector4DF.h"
#include "GPUService/GPUTypes.h"

namespace GPU
{

// Named shader parameters; the name is a uniform of the program's source.
struct ShaderFloat
{
    std::string name;
    float value;
    // The name is copied by pointer and length, so the caller's text needs no terminating zero and
    // may go away afterwards. With no default constructor here, in the variant's first
    // alternative, a ShaderParameter cannot be default-constructed either.
    ShaderFloat(boost::string_ref n, float v) : name(n.data(), n.size()), value(v) {}
};

struct ShaderFloat2
{
    std::string name;
    Vector2DF value;
    ShaderFloat2(boost::string_ref n, const Vector2DF& v) : name(n.data(), n.size()), value(v) {}
};

struct ShaderFloat3
{
    std::string name;
    Vector3DF value;
    ShaderFloat3(boost::string_ref n, const Vector3DF& v) : name(n.data(), n.size()), value(v) {}
};

struct ShaderFloat4
{
    std::string name;
    Vector4DF value;
    ShaderFloat4(boost::string_ref n, const Vector4DF& v) : name(n.data(), n.size()), value(v) {}
};

struct ShaderMatrix4x4
{
    std::string name;
    Matrix4x4 value;
    ShaderMatrix4x4(boost::string_ref n, const Matrix4x4& v) : name(n.data(), n.size()), value(v) {}
};

// Carries a TransformationMatrixType in place of matrix elements, which keeps it distinct from
// ShaderMatrix4x4 inside the variant.
struct ShaderTransformationMatrix
{
    std::string name;
    TransformationMatrixType value;
    ShaderTransformationMatrix(boost::string_ref n, TransformationMatrixType v)
        : name(n.data(), n.size()), value(v)
    {
    }
};

using ShaderParameter = boost::variant<ShaderFloat, ShaderFloat2, ShaderFloat3, ShaderFloat4, ShaderMatrix4x4,
                                       ShaderTransformationMatrix>;

// The name of any parameter.
const std::string& GetParameterName(const ShaderParameter& parameter);

} // namespace GPU
