/*
 * Applies matrix operations to the fixed-function OpenGL stacks, each object editing either the
 * model-view or the projection stack. The values live in the GL context and not in the object, so
 * the context must be current for each operation, and two objects of one type edit the same stack
 * there. Edits select the stack first, because GL changes whichever one the matrix mode names.
 */
#include "GPUService/OGL/TransformationMatrixOGL.h"

#include "GPUService/OGL/GLHeaders.h"

#include <cmath>

namespace GPU
{

TransformationMatrix* TransformationMatrix::Create(Renderer& renderer, TransformationMatrixType type)
{
    return new TransformationMatrixOGL(renderer, type);
}

// An unknown type keeps the model-view mode and is reported through the status alone.
TransformationMatrixOGL::TransformationMatrixOGL(Renderer& renderer, TransformationMatrixType type)
    : TransformationMatrix(renderer, type), mode_(GL_MODELVIEW)
{
    if (type == TMT_Modelview)
        mode_ = GL_MODELVIEW;
    else if (type == TMT_Projection)
        mode_ = GL_PROJECTION;
    else
        SetStatus(GPU_ERR_MATRIX_TYPE);
}

void TransformationMatrixOGL::Select()
{
    glMatrixMode(mode_);
}

Matrix4x4 TransformationMatrixOGL::GetMatrix4x4()
{
    Matrix4x4 result;
    // The query names its stack itself, so the matrix mode stays as it was.
    glGetFloatv(mode_ == GL_PROJECTION ? GL_PROJECTION_MATRIX : GL_MODELVIEW_MATRIX, result.m);
    return result;
}

void TransformationMatrixOGL::Set(const Matrix4x4& matrix)
{
    Select();
    glLoadMatrixf(matrix.m);
}

void TransformationMatrixOGL::LoadIdentity()
{
    Select();
    glLoadIdentity();
}

void TransformationMatrixOGL::Translate(const Vector3DF& v)
{
    Select();
    glTranslatef(v.x, v.y, v.z);
}

void TransformationMatrixOGL::Rotate(float degrees, const Vector3DF& axis)
{
    Select();
    glRotatef(degrees, axis.x, axis.y, axis.z);
}

void TransformationMatrixOGL::Scale(const Vector3DF& v)
{
    Select();
    glScalef(v.x, v.y, v.z);
}

void TransformationMatrixOGL::Multiply(const Matrix4x4& matrix)
{
    Select();
    glMultMatrixf(matrix.m);
}

// fovy is the full vertical angle in degrees, so fovy * pi / 360 is half of it in radians: 90
// degrees with zNear 1 and aspect 2 gives top 1 and right 2. The frustum multiplies the current
// matrix, so a plain projection needs LoadIdentity first.
void TransformationMatrixOGL::Perspective(float fovy, float aspect, float zNear, float zFar)
{
    // The utility library's perspective, expressed as a frustum.
    double top = zNear * std::tan(fovy * M_PI / 360.0);
    double right = top * aspect;
    Select();
    glFrustum(-right, right, -top, top, zNear, zFar);
}

void TransformationMatrixOGL::Orthographic(float left, float right, float bottom, float top, float zNear,
                                           float zFar)
{
    Select();
    glOrtho(left, right, bottom, top, zNear, zFar);
}

void TransformationMatrixOGL::Push()
{
    Select();
    glPushMatrix();
}

void TransformationMatrixOGL::Pop()
{
    Select();
    glPopMatrix();
}

} // namespace GPU
