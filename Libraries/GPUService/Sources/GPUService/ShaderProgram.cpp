/*
 * Joins up to two shaders into a program by checking, loading, binding and unloading them, the
 * vertex shader ahead of the pixel shader. The constructors share one routine that reports failure
 * through the object's status, so callers must read the status after construction. Result codes
 * follow one convention throughout: 0 is success.
 */
#include "GPUService/ShaderProgram.h"

#include "GPUService/Shader.h"
#include "GPUService/ShaderCG.h"

namespace GPU
{

ShaderProgram::ShaderProgram(Shader* vertexShader, Shader* pixelShader) : Object(L"ShaderProgram")
{
    Construct(vertexShader, pixelShader);
}

ShaderProgram::ShaderProgram(Shader* vertexShader) : Object(L"ShaderProgram")
{
    Construct(vertexShader, nullptr);
}

ShaderProgram::ShaderProgram(PixelOnly, Shader* pixelShader) : Object(L"ShaderProgram")
{
    Construct(nullptr, pixelShader);
}

void ShaderProgram::Construct(Shader* vertexShader, Shader* pixelShader)
{
    // Stored before any check, so the getters return the shaders that were passed in even when
    // construction fails.
    vertexShader_ = vertexShader;
    pixelShader_ = pixelShader;
    int loadResult = 0;
    if (vertexShader)
    {
        if (vertexShader->GetStatus() != 0)
        {
            // Leaves before a renderer is recorded, so GetRenderer() stays null for a program
            // refused here.
            SetStatus(GPU_ERR_VERTEX_SHADER);
            return;
        }
        renderer_ = &vertexShader->GetRenderer();
        loadResult = vertexShader->Load();
        vertexLoaded_ = true;
    }
    // A vertex shader that failed to load ends the work: the pixel shader is neither checked nor
    // loaded.
    if (pixelShader && loadResult == 0)
    {
        if (pixelShader->GetStatus() != 0)
        {
            // The code tells the cases apart: a bad pixel shader gives the general creation error
            // beside a vertex shader, and the pixel shader error when it stands alone.
            SetStatus(vertexShader ? GPU_ERR_CREATION : GPU_ERR_PIXEL_SHADER);
            return;
        }
        // Renderers are compared by address, so both shaders must come from the very same renderer
        // object.
        if (!vertexShader)
            renderer_ = &pixelShader->GetRenderer();
        else if (&pixelShader->GetRenderer() != renderer_)
        {
            SetStatus(GPU_ERR_OTHER_RENDERER);
            return;
        }
        loadResult = pixelShader->Load();
        pixelLoaded_ = true;
    }
    // A lone pixel shader passes its own load result on as the status; with a vertex shader
    // present the general code replaces it.
    if (loadResult != 0)
        SetStatus(vertexShader ? GPU_ERR_CREATION : loadResult);
}

ShaderProgram::~ShaderProgram()
{
    // The flags limit unloading to shaders on which Load() was called; one refused by its status
    // check is left alone.
    if (vertexShader_ && vertexLoaded_ && vertexShader_->Unload() != 0)
        return;
    if (pixelShader_ && pixelLoaded_)
        pixelShader_->Unload();
}

int ShaderProgram::Bind()
{
    if (vertexShader_)
    {
        int result = vertexShader_->Bind();
        // A failed vertex bind is returned at once, and the pixel shader is then not bound.
        if (result != 0)
            return result;
    }
    if (pixelShader_)
        return pixelShader_->Bind();
    return 0;
}

int ShaderProgram::Unbind()
{
    if (vertexShader_)
    {
        int result = vertexShader_->Unbind();
        if (result != 0)
            return result;
    }
    if (pixelShader_)
        return pixelShader_->Unbind();
    return 0;
}

ShaderProgramCG* ShaderProgramCG::Create(VertexShaderCG& vertexShader, PixelShaderCG& pixelShader)
{
    return new ShaderProgramCG(&vertexShader, &pixelShader);
}

ShaderProgramCG* ShaderProgramCG::CreateFromVertexShader(VertexShaderCG& vertexShader)
{
    return new ShaderProgramCG(&vertexShader);
}

ShaderProgramCG* ShaderProgramCG::CreateFromPixelShader(PixelShaderCG& pixelShader)
{
    return new ShaderProgramCG(PixelOnly{}, &pixelShader);
}

} // namespace GPU
