#pragma once

#include <memory>
#include <string>
#include <vector>

namespace tinyxml2
{
class XMLElement;
}

// The part of the shader-effect description format ("shader_fx") that the mapping program's GLSL
// programs are written in: shaders with an HLSL and a GLSL code block, and passes that join one
// vertex shader and one pixel shader with optional preprocessor defines. Everything else in a
// description is ignored. Main thread only; a core is not shared.

enum FXShaderLanauge
{
    FXShaderLanauge_HLSL = 0,
    FXShaderLanauge_GLSL = 1,
};

class ZelShaderFXComponent
{
public:
    virtual ~ZelShaderFXComponent() = default;
};

class ZelShaderFXShader : public ZelShaderFXComponent
{
public:
    static constexpr size_t kMaxName = 63;
    static constexpr size_t kMaxProfile = 31;

    explicit ZelShaderFXShader(const char* name);
    // Null (after logging why) when the element lacks its name, a code block or a profile.
    static ZelShaderFXShader* parse(tinyxml2::XMLElement* element);
    static bool parseShaderBlock(ZelShaderFXShader* shader, const char* shaderName,
                                 tinyxml2::XMLElement* block, FXShaderLanauge language);

    std::string name;
    int stage = 0; // 1 vertex, 0 pixel
    std::string profile[2];
    std::unique_ptr<std::string> code[2]; // null until read
};

class ZelShaderFXShaderList : public ZelShaderFXComponent
{
public:
    static constexpr int kMaxShaders = 32;

    // All vertex shaders in document order, then all pixel shaders; null when one fails.
    static ZelShaderFXShaderList* parse(tinyxml2::XMLElement* shaders);
    // The first shader of that name (a vertex shader before a pixel shader of the same name).
    ZelShaderFXShader* get_shader(const char* name) const;
    // The new count, or -1 when the list is full (the shader is not taken).
    int add_shader(ZelShaderFXShader* shader);

    int count = 0;
    std::unique_ptr<ZelShaderFXShader> shaders[kMaxShaders];
};

struct ZelShaderFXPass
{
    static ZelShaderFXPass* parse(tinyxml2::XMLElement* element);

    std::string name; // empty when the description gives none
    std::string vertexShader;
    std::string pixelShader;
    std::vector<std::string> defines;
};

class ZelShaderFXPassList : public ZelShaderFXComponent
{
public:
    static constexpr int kMaxPasses = 32;

    // Null when a pass fails or there is none.
    static ZelShaderFXPassList* parse(tinyxml2::XMLElement* passes);
    ZelShaderFXPass* get_pass(unsigned index) const;
    // Passes without a name are never found by name.
    ZelShaderFXPass* get_pass(const char* name) const;

    int count = 0;
    std::unique_ptr<ZelShaderFXPass> passes[kMaxPasses];
};

class ZelShaderFXCore
{
public:
    // Reads the "shaders" and "passes" children of root; true when both lists were read.
    bool FXLoad(tinyxml2::XMLElement* root);
    // Reads the file's "shader_fx" root.
    bool FXLoad(const wchar_t* path);

    std::unique_ptr<ZelShaderFXShaderList> shaderList;
    std::unique_ptr<ZelShaderFXPassList> passList;
};
