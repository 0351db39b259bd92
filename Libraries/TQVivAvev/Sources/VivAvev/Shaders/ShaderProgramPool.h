#pragma once

#include "GPU/Renderer/Renderer.h"
#include "LibBase/System/FileSystem/Path.h"

#include <QString>

#include <string>

class ZelShaderFXCore;

namespace VivAvev
{

namespace GPU = TQ::GPU;

extern const char* const kDefaultShaderDescription;
extern const char* const kFontShaderDescription;

// Looks up, once, the uniforms the default programs share, as the flags ask.
class DefaultShaderProgram
{
public:
    enum Flags : unsigned
    {
        Flag_Color = 1,
        Flag_Flash = 2, // also sets Flag_Color
        Flag_Texcoords = 4,
        Flag_Texture0 = 8,
        Flag_Mask = 32,
        Flag_Checker = 64,
        Flag_TexSize = 128,
    };
    // Takes over the caller's reference on `program`.
    DefaultShaderProgram(GPU::ShaderProgram& program, unsigned flags);
    ~DefaultShaderProgram() { Destroy(); }
    DefaultShaderProgram(const DefaultShaderProgram&) = delete;
    DefaultShaderProgram& operator=(const DefaultShaderProgram&) = delete;

    GPU::ShaderParameter* GetParameter(const std::string& name, bool log);
    void ApplyShaderParameters(const boost::intrusive_ptr<GPU::Renderer>& renderer);
    void Destroy();

    GPU::ShaderFloat4* color = nullptr;
    GPU::ShaderFloat* flashValue = nullptr;
    GPU::ShaderMatrix4x4* texcoords = nullptr;
    GPU::ShaderTexture* texture0 = nullptr;
    GPU::ShaderFloat* invertMask = nullptr;
    GPU::ShaderTexture* maskTexture = nullptr;
    GPU::ShaderFloat* checkerSize = nullptr;
    GPU::ShaderFloat2* checkerDimensions = nullptr;
    GPU::ShaderFloat2* textureSize = nullptr;
    GPU::ShaderProgram* program = nullptr;
    unsigned flags = 0;
};

// The bitmap fonts' program: a second program object over the pool's compiled font program.
class ShaderFont : public GPU::ShaderProgram
{
public:
    explicit ShaderFont(GPU::ShaderProgram& program) : GPU::ShaderProgram(program) {}
    int Init() { return 0; }
    // (2 / width, 2 / height) into the frame-dimension parameter, when the program has one.
    void SetFrameDimensions(int width, int height);

    GPU::ShaderFloat2* frameDimensions = nullptr;
};

// The programs every drawing of the small renderer uses, built once from three descriptions (two
// compiled in as text, one a Qt resource), reached by slot. Also builds programs from any
// description for the debug overlays. Main thread only, the renderer's context current.
class ShaderProgramPool
{
public:
    enum Slot
    {
        Slot_Textured = 0,
        Slot_Colored = 1,
        Slot_ColoredFlash = 2,
        Slot_ColoredArg = 3,
        Slot_TexCol = 4,
        Slot_TexColArg = 5,
        Slot_TexFlashColArg = 6,
        Slot_TexturedChecker = 7,
        Slot_TexFlashColArgChecker = 8,
        Slot_TexturedTexcoParams = 9,
        Slot_TexturedTexcoParamsRect = 10,
        Slot_IdeTextured = 11,
        Slot_IdeTexturedRect = 12,
        Slot_IdeColored = 13,
        Slot_IdeColoredArg = 14,
        Slot_IdeTexCol = 15,
        Slot_IdeTexColArg = 16,
        Slot_TransMaskTextured = 17,
        Slot_TransMaskTexturedRect = 18,
        Slot_TransMaskTexturedFlash = 19,
        Slot_TransMaskTexturedCheck = 20,
        Slot_TransMaskTexturedCheckFlash = 21,
        Slot_BlackMaskTextured = 22,
        Slot_BlackMaskTexturedRect = 23,
        Slot_BlackMaskTexturedFlash = 24,
        Slot_BlackMaskTexturedCheck = 25,
        Slot_BlackMaskTexturedFlashCheck = 26,
        Slot_Unused = 27,
        Slot_Line = 28,
        Slot_LineColorArg = 29,
        Slot_Font = 30,
        SlotCount = 31,
    };
    // A slot holds a program, a wrapper or the font program, as the table of slots says.
    struct Entry
    {
        GPU::ShaderProgram* program = nullptr;
        DefaultShaderProgram* wrapper = nullptr;
    };
    struct SlotInfo
    {
        const char* pass;
        unsigned flags; // 0: a plain program
    };
    // The pass and wrapper flags of slots 0 to 26.
    static const SlotInfo kDefaultSlots[27];

    ShaderProgramPool() = default;
    ~ShaderProgramPool() { destroy(); }
    ShaderProgramPool(const ShaderProgramPool&) = delete;
    ShaderProgramPool& operator=(const ShaderProgramPool&) = delete;

    int init(const boost::intrusive_ptr<GPU::Renderer>& renderer);
    void destroy();

    // The program of a slot (the wrapper's program for a wrapper slot); null when empty.
    GPU::ShaderProgram* GetProgram(int slot) const;
    DefaultShaderProgram* GetWrapper(int slot) const;
    ShaderFont* GetFontProgram() const;

    int CreateShaderFromZelShaderFXDataString(const char* text, const std::string& passName,
                                              GPU::ShaderProgram** out);
    int CreateShaderFromZelShaderFXDataString(const char* text, unsigned passIndex, GPU::ShaderProgram** out);
    int CreateShaderFromQtResource(const QString& path, const std::string& passName,
                                   GPU::ShaderProgram** out);
    int CreateShaderFromQtResource(const QString& path, unsigned passIndex, GPU::ShaderProgram** out);
    int CreateShaderFromZelShaderFXFile(const TQ::Path& path, const std::string& passName,
                                        GPU::ShaderProgram** out);
    int CreateShaderFromZelShaderFXFile(const TQ::Path& path, unsigned passIndex, GPU::ShaderProgram** out);
    int CreateShaderFromZelShaderFX(ZelShaderFXCore& core, const std::string& passName,
                                    GPU::ShaderProgram** out);
    int CreateShaderFromZelShaderFX(ZelShaderFXCore& core, unsigned passIndex, GPU::ShaderProgram** out);

    // A description read once for several programs; the caller deletes the core. With `out` null
    // the core is read and deleted.
    int CreateZelShaderFXCoreFromDataString(const char* text, ZelShaderFXCore** out);
    int CreateZelShaderFXCoreFromQtResource(const QString& path, ZelShaderFXCore** out);

    Entry entries[SlotCount];

private:
    int createShaderFromZelShaderFXDataString(const char* text, unsigned index, const std::string* name,
                                              GPU::ShaderProgram** out);
    int createShaderFromQtResource(const QString& path, unsigned index, const std::string* name,
                                   GPU::ShaderProgram** out);
    int createShaderFromZelShaderFXFile(const TQ::Path& path, unsigned index, const std::string* name,
                                        GPU::ShaderProgram** out);
    int createShaderFromZelShaderFX(ZelShaderFXCore& core, unsigned index, const std::string* name,
                                    const std::wstring* path, GPU::ShaderProgram** out);
    void release(int slot);

    boost::intrusive_ptr<GPU::Renderer> renderer_;
};

// Registers the compiled-in resources of this library (shader descriptions, font); idempotent.
void InitVivAvevResources();

} // namespace VivAvev
