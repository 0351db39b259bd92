#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <boost/intrusive_ptr.hpp>

#include "GPU/Common/Vector2DI.h"
#include "GPU/Common/Vector3DF.h"
#include "GPUService/RenderTargetProperties.h"
#include "GPUService/SamplerTypes.h"
#include "GPUService/Texture.h"
#include "GPUService/TextureAllocator.h"

class TiXmlElement;
class GPUTextureResource;
class ZelBitmap;
namespace GPU
{
class BitmapTexture2D;
class Renderer;
class RenderTarget2D;
class Texture2D;
} // namespace GPU

// The failure flag every part of a runner's description carries.
class ShaderFXComponent
{
public:
    bool HasFailed() const { return failed_; }

protected:
    bool failed_ = false;
};

enum Shader_Fx_Texture_Type
{
    SFTT_RenderTarget = 2,
    SFTT_Picture = 3,
    SFTT_Waveform = 4,
    SFTT_Spectrum = 5
};

// One texture of a description: what it is when read, and the GPU object a runner's copy makes.
class FXTexture : public ShaderFXComponent
{
public:
    FXTexture(const std::wstring& name, Shader_Fx_Texture_Type kind) : name_(name), kind_(kind) {}
    virtual ~FXTexture() = default;
    FXTexture& operator=(const FXTexture&) = delete;

    // An uncreated copy of the description (each runner creates its own GPU objects).
    virtual FXTexture* clone() const = 0;
    // 0, or -1 with the failure flag set.
    virtual int create_texture(GPU::Renderer& renderer, GPU::Vector2DI frameSize) = 0;
    // The texture samplers read this frame.
    virtual GPU::Texture* get_texture() { return texture_; }

    const std::wstring& GetName() const { return name_; }
    Shader_Fx_Texture_Type GetKind() const { return kind_; }
    int GetDimension() const { return dimension_; }
    const GPU::Vector3DF& GetSize() const { return size_; }
    bool IsCreated() const { return created_; }

protected:
    FXTexture(const FXTexture& other) = default;

    std::wstring name_;
    Shader_Fx_Texture_Type kind_;
    int dimension_ = 2;
    bool relative_ = false;
    GPU::Vector3DF size_{0.0f, 0.0f, 1.0f};
    GPU::TextureColorFormat colorFormat_ = GPU::TCF_RGBA32;
    bool created_ = false;
    GPU::Texture* texture_ = nullptr;
};

// A texture passes draw into: pooled (borrowed from the render-target pool for one frame) or
// private (owning one target, or two when double buffered).
class FXTexture_RenderTarget : public FXTexture, public GPU::TextureAllocator
{
public:
    // A new render target, or null after its log line.
    static FXTexture_RenderTarget* parse(const TiXmlElement& element);
    ~FXTexture_RenderTarget() override;

    using FXTexture::GetName;
    FXTexture* clone() const override { return new FXTexture_RenderTarget(*this); }
    int create_texture(GPU::Renderer& renderer, GPU::Vector2DI frameSize) override;

    void pre_process(const RenderTargetProperties& properties);
    void post_process();
    void swap_if_double_buffered();
    GPU::Vector2DI get_size(const GPU::Vector2DI& frameSize) const;

    // The target the next pass draws into.
    GPU::RenderTarget2D* GetBackTarget() const { return back_; }
    bool IsDoubleBuffered() const { return doubleBuffered_; }
    bool IsPrivate() const { return private_; }

private:
    explicit FXTexture_RenderTarget(const std::wstring& name);
    FXTexture_RenderTarget(const FXTexture_RenderTarget& other);
    void set_private(bool requested);
    void Free();

    boost::intrusive_ptr<GPU::RenderTarget2D> pooled_;
    GPU::RenderTarget2D* back_ = nullptr;
    bool doubleBuffered_ = false;
    bool private_ = false;
};

// An image or movie file beside the description, shared through the GPU resource service.
class FXTexture_FromFile : public FXTexture
{
public:
    // The description file being read; pictures are found in its folder.
    static std::wstring current_file_path_;
    // Longest folder part of a picture path.
    static constexpr size_t kMaxFolderLength = 1023;

    static FXTexture_FromFile* parse(const TiXmlElement& element);
    ~FXTexture_FromFile() override;

    FXTexture* clone() const override { return new FXTexture_FromFile(*this); }
    int create_texture(GPU::Renderer& renderer, GPU::Vector2DI frameSize) override;
    GPU::Texture* get_texture() override;
    const std::wstring& GetFullPath() const { return fullPath_; }

private:
    explicit FXTexture_FromFile(const std::wstring& name) : FXTexture(name, SFTT_Picture) {}
    FXTexture_FromFile(const FXTexture_FromFile& other);

    std::wstring fullPath_;
    std::wstring file_;
    GPU::Renderer* renderer_ = nullptr;
    GPUTextureResource* resource_ = nullptr;
};

// Where the audio textures read their data. The default reads the audio analyzer; tests install
// their own.
class FXAudioInput
{
public:
    virtual ~FXAudioInput() = default;
    // Samples of the latest input buffer.
    virtual bool GetInputWaveform(std::vector<std::int16_t>& samples) = 0;
    virtual bool GetInputSpectrum(std::vector<unsigned char>& bytes) = 0;

    static FXAudioInput& Get();
    // Null restores the analyzer.
    static void Install(FXAudioInput* input);
};

// The shared 512 x 1 texture of the latest audio input ("input_waveform": samples with silence
// at 128; "input_spectrum": the spectrum bytes), one texture for every runner.
class FXTexture_Audio : public FXTexture
{
public:
    static constexpr int kWidth = 512;

    ~FXTexture_Audio() override;
    int create_texture(GPU::Renderer& renderer, GPU::Vector2DI frameSize) override;

protected:
    struct Shared
    {
        GPU::BitmapTexture2D* texture = nullptr;
        ZelBitmap* bitmap = nullptr;
        int users = 0;
    };

    FXTexture_Audio(const std::wstring& name, Shader_Fx_Texture_Type kind, Shared& shared);
    FXTexture_Audio(const FXTexture_Audio& other);
    // Every texel of both rows from data[(i * (n - 1)) / 512]; 0, or -1 without data.
    static int Refresh(Shared& shared, const std::vector<unsigned char>& data);

    Shared& shared_;
};

class FXTexture_WaveForm : public FXTexture_Audio
{
public:
    FXTexture_WaveForm() : FXTexture_Audio(L"input_waveform", SFTT_Waveform, shared_) {}
    FXTexture* clone() const override { return new FXTexture_WaveForm(*this); }
    static int update_waveform_texture_if_used(GPU::Renderer& renderer);
    static int GetUsers() { return shared_.users; }
    static GPU::BitmapTexture2D* GetSharedTexture() { return shared_.texture; }

private:
    FXTexture_WaveForm(const FXTexture_WaveForm& other) = default;
    static inline Shared shared_;
};

class FXTexture_Spectrum : public FXTexture_Audio
{
public:
    FXTexture_Spectrum() : FXTexture_Audio(L"input_spectrum", SFTT_Spectrum, shared_) {}
    FXTexture* clone() const override { return new FXTexture_Spectrum(*this); }
    static int update_spectrum_texture_if_used(GPU::Renderer& renderer);
    static int GetUsers() { return shared_.users; }
    static GPU::BitmapTexture2D* GetSharedTexture() { return shared_.texture; }

private:
    FXTexture_Spectrum(const FXTexture_Spectrum& other) = default;
    static inline Shared shared_;
};

// The textures of a description: the two audio textures, the render targets, then the pictures.
class FXTextureList
{
public:
    FXTextureList();
    FXTextureList(const FXTextureList& other);
    FXTextureList& operator=(const FXTextureList&) = delete;

    bool parse(const TiXmlElement& element);
    int add_fx_texture(FXTexture* texture);
    int get_fx_texture_count() const { return static_cast<int>(textures_.size()); }
    FXTexture* get_fx_texture(int index) const;
    FXTexture* get_fx_texture(const std::wstring& name) const;

private:
    std::vector<std::unique_ptr<FXTexture>> textures_;
};

enum Shader_Fx_Sampler_Type
{
    SFST_1D = 0,
    SFST_2D = 1,
    SFST_3D = 2,
    SFST_Cube = 3
};

// A texture with the wrapping and filtering a texture unit reads it with.
class FXSampler
{
public:
    FXSampler(const std::wstring& name, const std::wstring& texture) : name_(name), texture_(texture) {}
    static FXSampler* parse(const TiXmlElement& element);

    void set_wrapping(const GPU::SamplerWrapping& wrapping) { wrapping_ = wrapping; }
    void set_filtering(const GPU::SamplerFiltering& filtering) { filtering_ = filtering; }
    const std::wstring& GetName() const { return name_; }
    const std::wstring& GetTextureName() const { return texture_; }
    Shader_Fx_Sampler_Type GetType() const { return type_; }
    const GPU::SamplerWrapping& GetWrapping() const { return wrapping_; }
    const GPU::SamplerFiltering& GetFiltering() const { return filtering_; }

private:
    std::wstring name_;
    std::wstring texture_;
    Shader_Fx_Sampler_Type type_ = SFST_2D;
    GPU::SamplerWrapping wrapping_{GPU::SWP_ClampToEdge, GPU::SWP_ClampToEdge, GPU::SWP_ClampToEdge};
    GPU::SamplerFiltering filtering_{GPU::SFP_Linear, GPU::SFP_Linear};
};

class FXSamplerList
{
public:
    FXSamplerList() = default;
    FXSamplerList(const FXSamplerList& other);
    FXSamplerList& operator=(const FXSamplerList&) = delete;

    bool parse(const TiXmlElement& element);
    int add_fx_sampler(FXSampler* sampler);
    int get_fx_sampler_count() const { return static_cast<int>(samplers_.size()); }
    FXSampler* get_fx_sampler(int index) const;
    FXSampler* get_fx_sampler(const std::wstring& name) const;

private:
    std::vector<std::unique_ptr<FXSampler>> samplers_;
};

// The eight names no render target or picture may take.
bool IsReservedTextureName(const std::wstring& name);
