/*
 * Supplies the textures and samplers that a description names: render targets, pictures from
 * files, and the audio waveform and spectrum. Parsing only records settings; create_texture
 * obtains the GPU side later, and a copied texture starts uncreated and needs its own
 * create_texture call. Private render targets last as long as their object, while the others
 * borrow one from a pool between pre_process and post_process. Audio textures work on a shared
 * record that counts its users and is refilled by the update methods. Samplers hold just the name
 * of their texture, with wrapping and filtering settings.
 */
#include "Effects/ShaderFXLoader/FXTexture.h"

#include <algorithm>

#include <tinyxml.h>

#include "Controllers/AudioAnalyzer.h"
#include "Effects/ShaderFXLoader/FXText.h"
#include "Framework/Path.h"
#include "Framework/Trace.h"
#include "Framework/ZelBitmap.h"
#include "GPU/GPUResourceService.h"
#include "GPU/GPUTextureResource.h"
#include "GPU/RenderTargetPool.h"
#include "GPUService/BitmapTexture2D.h"
#include "GPUService/RenderTarget2D.h"
#include "GPUService/Renderer.h"
#include "Framework/TimeService.h"
#include "Services/VisualSources/VisualSource.h"

namespace
{
// Render targets and pictures in a file may not take these names, compared in full and by case. A
// sampler's texture name is not checked against them, so a sampler can refer to one.
const wchar_t* const kReservedTextureNames[] = {
    L"input_visual",       L"input_visual_B",     L"input_background", L"output",
    L"reserved_rgb_2_hsv", L"reserved_hsv_2_rgb", L"input_waveform",   L"input_spectrum"};

void Log(const wchar_t* text)
{
    Trace::UserLog(__FILE_NAME__, __LINE__, L"%ls", text);
}
} // namespace

bool IsReservedTextureName(const std::wstring& name)
{
    for (const wchar_t* reserved : kReservedTextureNames)
        if (name == reserved)
            return true;
    return false;
}

// Render targets.

FXTexture_RenderTarget::FXTexture_RenderTarget(const std::wstring& name)
    : FXTexture(name, SFTT_RenderTarget), GPU::TextureAllocator(L"FXTexture_RenderTarget")
{
}

// The base copy brings over the other object's texture pointer. It must be cleared, or both
// destructors would delete the same private target.
FXTexture_RenderTarget::FXTexture_RenderTarget(const FXTexture_RenderTarget& other)
    : FXTexture(other), GPU::TextureAllocator(L"FXTexture_RenderTarget"),
      doubleBuffered_(other.doubleBuffered_), private_(other.private_)
{
    created_ = false;
    texture_ = nullptr;
    failed_ = false;
}

FXTexture_RenderTarget::~FXTexture_RenderTarget()
{
    Free();
}

void FXTexture_RenderTarget::Free()
{
    pooled_.reset();
    // Only private targets are owned through these raw pointers; a pooled one was given back by
    // the reset above. A single-buffered target has back_ equal to texture_, so the comparison
    // prevents a double delete.
    if (private_)
    {
        if (back_ != texture_)
            delete back_;
        delete texture_;
    }
    texture_ = nullptr;
    back_ = nullptr;
}

FXTexture_RenderTarget* FXTexture_RenderTarget::parse(const TiXmlElement& element)
{
    std::wstring name;
    if (!FXText::Attribute(element, "name", name))
    {
        Log(L"Render Target name not defined.");
        return nullptr;
    }
    if (!FXText::CheckLength(L"Render Target name", name))
        return nullptr;
    if (IsReservedTextureName(name))
    {
        Trace::UserLog(__FILE_NAME__, __LINE__, L"Render Target name is reserved: \"%ls\"", name.c_str());
        return nullptr;
    }
    std::unique_ptr<FXTexture_RenderTarget> target(new FXTexture_RenderTarget(name));
    std::wstring text;
    if (FXText::Attribute(element, "size", text))
    {
        int pixels[2];
        float percent[2];
        // "256,128" is a size in pixels. Any percent sign rules this branch out, so "50,50%" falls
        // through to the percentage syntax and is refused there.
        if (FXText::ReadIntegers(text, pixels, 2) == 2 && text.find(L'%') == std::wstring::npos)
        {
            target->size_ =
                GPU::Vector3DF(static_cast<float>(pixels[0]), static_cast<float>(pixels[1]), 1.0f);
        }
        else if (std::swscanf(text.c_str(), L"%f%%,%f%%", &percent[0], &percent[1]) == 2 &&
                 text.back() == L'%')
        {
            // "50%,25%" is stored as the fractions 0.5 and 0.25. The test of the last character is
            // needed because swscanf also returns 2 for "50%,25", where the final sign is missing.
            target->relative_ = true;
            target->size_ = GPU::Vector3DF(percent[0] / 100.0f, percent[1] / 100.0f, 1.0f);
        }
        else
        {
            Trace::UserLog(__FILE_NAME__, __LINE__, L"Render Target size syntax error: \"%ls\"",
                           text.c_str());
            return nullptr;
        }
    }
    // Without the attribute the flag keeps its default; a present attribute must be exactly "true"
    // or "false".
    if (FXText::Attribute(element, "double_buffered", text) &&
        !FXText::ReadBoolean(text, target->doubleBuffered_))
    {
        Trace::UserLog(
            __FILE_NAME__, __LINE__,
            L"Render Target double buffered parameter syntax error: \"%ls\" (should be \"true\" or "
            L"\"false\")",
            text.c_str());
        return nullptr;
    }
    bool requestedPrivate = false;
    if (FXText::Attribute(element, "private", text) && !FXText::ReadBoolean(text, requestedPrivate))
    {
        Trace::UserLog(
            __FILE_NAME__, __LINE__,
            L"Render Target private parameter syntax error: \"%ls\" (should be \"true\" or \"false\")",
            text.c_str());
        return nullptr;
    }
    // This comes last because the decision depends on the size and the double buffering read
    // above.
    target->set_private(requestedPrivate);
    return target.release();
}

// A target may come from the pool only if it has the frame's size, written as "100%,100%" or
// "0,0", and is single-buffered. A target of "64,64" is private even when the file says
// private="false". Double buffering forces it too, since both buffers must survive from one frame
// to the next.
void FXTexture_RenderTarget::set_private(bool requested)
{
    const bool frameSized =
        relative_ ? (size_.x == 1.0f && size_.y == 1.0f) : (size_.x == 0.0f && size_.y == 0.0f);
    private_ = requested || !frameSized || doubleBuffered_;
}

GPU::Vector2DI FXTexture_RenderTarget::get_size(const GPU::Vector2DI& frame) const
{
    // Relative sizes are truncated and never exceed the frame: on a frame 1920 wide, 150% gives
    // 1920 and not 2880, and 25% of a height of 1081 gives 270.
    if (relative_)
        return GPU::Vector2DI(std::min(frame.x, static_cast<int>(size_.x * static_cast<float>(frame.x))),
                              std::min(frame.y, static_cast<int>(size_.y * static_cast<float>(frame.y))));
    // A zero takes the frame's extent on that axis alone: (0, 64) on a 1920 by 1080 frame gives
    // 1920 by 64. Pixel sizes are not limited to the frame.
    return GPU::Vector2DI(size_.x == 0.0f ? frame.x : static_cast<int>(size_.x),
                          size_.y == 0.0f ? frame.y : static_cast<int>(size_.y));
}

int FXTexture_RenderTarget::create_texture(GPU::Renderer& renderer, GPU::Vector2DI frameSize)
{
    // There is nothing to make yet for a pooled target; its texture arrives in pre_process.
    if (!private_)
    {
        created_ = true;
        return 0;
    }
    const GPU::Vector2DI size = get_size(frameSize);
    auto make = [&](const wchar_t* label) -> GPU::RenderTarget2D*
    {
        // Truncation can bring a small percentage down to nothing: 0.1% of 640 is 0.64, which
        // becomes 0 and makes the creation fail.
        if (size.x <= 0 || size.y <= 0)
            return nullptr;
        GPU::RenderTarget2D* target = GPU::RenderTarget2D::Create(renderer, size, GPU::TCF_RGBA32, label);
        if (target && target->GetStatus() != 0)
        {
            delete target;
            target = nullptr;
        }
        return target;
    };
    GPU::RenderTarget2D* front = make(L"FX Render texture");
    // Without double buffering both pointers name the same target, which Free relies on.
    GPU::RenderTarget2D* back = front;
    if (front && doubleBuffered_)
    {
        back = make(L"FX Render Target");
        if (!back)
        {
            // Two buffers are made or none, so a failure of the second gives up the first.
            delete front;
            front = nullptr;
        }
    }
    if (!front)
    {
        failed_ = true;
        return -1;
    }
    // Start from transparent black: a feedback pass reads the target before anything drew there.
    for (GPU::RenderTarget2D* target : {front, back})
        if (!renderer.IsInScene() && renderer.BeginScene(*target) == 0)
        {
            // This runs only when no scene was open and BeginScene succeeded. The target counts as
            // created either way.
            renderer.ClearColorBuffer(GPU::Color(0.0f, 0.0f, 0.0f, 0.0f));
            renderer.EndScene();
        }
    texture_ = front;
    back_ = back;
    created_ = true;
    return 0;
}

void FXTexture_RenderTarget::pre_process(const RenderTargetProperties& properties)
{
    if (!private_)
    {
        // pooled_ holds on to the target until post_process. The next frame may get a different
        // one, so a target that is not private cannot carry a picture over from frame to frame.
        pooled_ = RenderTargetPool::Instance()->Allocate(properties);
        texture_ = pooled_.get();
        back_ = pooled_.get();
        return;
    }
    if (!texture_)
        Trace::UserLog(__FILE_NAME__, __LINE__, L"%ls",
                       L"Invalid state for FXTexture: private FXTexture with NULL texture pointer.");
}

void FXTexture_RenderTarget::post_process()
{
    if (private_)
        return;
    // The plain pointers are cleared along with the hold on the pooled target, so between frames a
    // non-private texture has no texture to offer.
    texture_ = nullptr;
    back_ = nullptr;
    pooled_.reset();
}

// Exchanges the buffer that is read with the one that is drawn: with A in texture_ and B in back_,
// B can be read afterwards and A is the next to be drawn over.
void FXTexture_RenderTarget::swap_if_double_buffered()
{
    if (!doubleBuffered_ || !private_)
        return;
    GPU::Texture* front = texture_;
    texture_ = back_;
    // The cast holds because create_texture stores nothing but RenderTarget2D objects in texture_
    // for a private target.
    back_ = static_cast<GPU::RenderTarget2D*>(front);
}

// Pictures.

std::wstring FXTexture_FromFile::current_file_path_;

// The resource is not copied, so the new picture takes its own reference when its create_texture
// runs.
FXTexture_FromFile::FXTexture_FromFile(const FXTexture_FromFile& other)
    : FXTexture(other), fullPath_(other.fullPath_), file_(other.file_)
{
    created_ = false;
    texture_ = nullptr;
    failed_ = false;
}

FXTexture_FromFile::~FXTexture_FromFile()
{
    // Gives back the reference counted in create_texture. texture_ is not deleted because it was
    // obtained from the resource.
    if (resource_)
        resource_->Release();
}

FXTexture_FromFile* FXTexture_FromFile::parse(const TiXmlElement& element)
{
    std::wstring name;
    if (!FXText::Attribute(element, "name", name))
    {
        Log(L"Picture name not defined");
        return nullptr;
    }
    if (!FXText::CheckLength(L"Picture name", name))
        return nullptr;
    if (IsReservedTextureName(name))
    {
        Trace::UserLog(__FILE_NAME__, __LINE__, L"Picture name \"%ls\" is reserved", name.c_str());
        return nullptr;
    }
    std::unique_ptr<FXTexture_FromFile> picture(new FXTexture_FromFile(name));
    if (!FXText::Attribute(element, "file", picture->file_))
    {
        Log(L"Picture file not defined");
        return nullptr;
    }
    std::wstring text;
    if (FXText::Attribute(element, "type", text))
    {
        if (text == L"1D")
            picture->dimension_ = 1;
        else if (text == L"2D")
            picture->dimension_ = 2;
        else if (text == L"3D")
            picture->dimension_ = 3;
        else
        {
            Trace::UserLog(__FILE_NAME__, __LINE__, L"Unknown picture dimension: \"%ls\"", text.c_str());
            return nullptr;
        }
    }
    if (!FXText::Attribute(element, "size", text))
    {
        Log(L"Picture size not defined");
        return nullptr;
    }
    // One more than the dimension, so that too many numbers are seen.
    int size[4] = {0, 0, 0, 0};
    // The count must match exactly: for "2D", "256" and "64,64,1" are both refused, and "64,64" is
    // accepted.
    if (FXText::ReadIntegers(text, size, 4) != picture->dimension_)
    {
        Trace::UserLog(__FILE_NAME__, __LINE__, L"Picture size syntax error: \"%ls\"", text.c_str());
        return nullptr;
    }
    // Depth is 1 unless the picture is 3D. A 1D size of "256" is stored as (256, 0, 1).
    picture->size_ = GPU::Vector3DF(static_cast<float>(size[0]), static_cast<float>(size[1]),
                                    picture->dimension_ == 3 ? static_cast<float>(size[2]) : 1.0f);
    // Picture files are looked up beside the description, so current_file_path_ must be set before
    // parsing. With "fx/glow.xml" the folder is "fx/" and the file "noise.png" becomes
    // "fx/noise.png"; a path without a slash gives an empty folder.
    const size_t slash = current_file_path_.find_last_of(L"/\\");
    const std::wstring folder =
        slash == std::wstring::npos || slash == 0 ? std::wstring() : current_file_path_.substr(0, slash + 1);
    if (!FXText::CheckLength(L"Picture folder", folder, kMaxFolderLength))
        return nullptr;
    picture->fullPath_ = folder + picture->file_;
    // Checking now makes a missing picture refuse the description while it is being read, instead
    // of failing later in create_texture.
    if (!Path(picture->fullPath_, true).Exists())
    {
        Trace::UserLog(__FILE_NAME__, __LINE__, L"Picture \"%ls\" could not be opened",
                       picture->fullPath_.c_str());
        return nullptr;
    }
    return picture.release();
}

int FXTexture_FromFile::create_texture(GPU::Renderer& renderer, GPU::Vector2DI)
{
    renderer_ = &renderer;
    GPU::Vector3DI size(0, 0, 0);
    // Only 3D pictures pass their size on, with a depth of at least 1; for 1D and 2D the request
    // carries zeros.
    if (dimension_ == 3)
        size = GPU::Vector3DI(static_cast<int>(size_.x), static_cast<int>(size_.y),
                              size_.z <= 0.0f ? 1 : static_cast<int>(size_.z));
    // The resource is fetched and counted once, so calling create_texture again adds no second
    // reference for the destructor to miss.
    if (!resource_)
    {
        resource_ = GPUResourceService::Instance()->GetTextureResourceFromPool(Path(fullPath_, true),
                                                                               dimension_, size);
        if (resource_)
            ++resource_->referenceCount;
    }
    GPU::Texture* texture = resource_ ? resource_->GetTexture(renderer) : nullptr;
    if (!texture || texture->GetStatus() != 0)
    {
        // The resource stays referenced after a failure, and the destructor releases it as usual.
        failed_ = true;
        return -1;
    }
    texture_ = texture;
    created_ = true;
    return 0;
}

// For a started source of type 1 or 3, each call triggers the source at the current time and
// returns the frame it then has. In other cases, or when the source gives no frame, the texture
// from create_texture is returned. renderer_ is set there too, so this path needs an earlier
// create_texture.
GPU::Texture* FXTexture_FromFile::get_texture()
{
    VisualSource* source = resource_ ? resource_->GetSource() : nullptr;
    if (source && renderer_ && (source->GetType() == 1 || source->GetType() == 3) &&
        source->GetStartCount() > 0)
    {
        double now = TimeService::Instance()->GetTime();
        source->Trigger(now, nullptr);
        if (GPU::Texture* frame = source->GetTexture(*renderer_))
            return frame;
    }
    return texture_;
}

// Audio textures.

namespace
{
// The default audio input, which forwards to the AudioAnalyzer. An empty buffer counts as a
// failure, so the update methods leave the texture as it is.
class AnalyzerAudioInput : public FXAudioInput
{
public:
    bool GetInputWaveform(std::vector<std::int16_t>& samples) override
    {
        int bytes = 0, bits = 0;
        return AudioAnalyzer::Instance()->GetInputWaveform(samples, bytes, bits) && !samples.empty();
    }
    bool GetInputSpectrum(std::vector<unsigned char>& bytes) override
    {
        int count = 0;
        return AudioAnalyzer::Instance()->GetInputSpectrum(bytes, count) && !bytes.empty();
    }
};

// Not owned: an installed input must outlive its use here, and installing null brings the analyzer
// back.
FXAudioInput* gInstalledAudioInput = nullptr;
} // namespace

FXAudioInput& FXAudioInput::Get()
{
    static AnalyzerAudioInput analyzer;
    return gInstalledAudioInput ? *gInstalledAudioInput : analyzer;
}

void FXAudioInput::Install(FXAudioInput* input)
{
    gInstalledAudioInput = input;
}

// shared is kept by reference, so every texture built on the same record shows the same bitmap and
// must not outlive that record.
FXTexture_Audio::FXTexture_Audio(const std::wstring& name, Shader_Fx_Texture_Type kind, Shared& shared)
    : FXTexture(name, kind), shared_(shared)
{
    // The reported height is 1 although the bitmap behind it has two rows.
    size_ = GPU::Vector3DF(static_cast<float>(kWidth), 1.0f, 1.0f);
}

FXTexture_Audio::FXTexture_Audio(const FXTexture_Audio& other) : FXTexture(other), shared_(other.shared_)
{
    // The copy is not yet a user of the shared record. With created_ false its destructor leaves
    // the count alone until create_texture has added it.
    created_ = false;
    texture_ = nullptr;
    failed_ = false;
}

FXTexture_Audio::~FXTexture_Audio()
{
    if (!created_)
        return;
    // The last user to go deletes the texture and its bitmap, and the cleared pointers let a later
    // create_texture build them again.
    if (--shared_.users == 0)
    {
        delete shared_.texture;
        delete shared_.bitmap;
        shared_.texture = nullptr;
        shared_.bitmap = nullptr;
    }
}

int FXTexture_Audio::create_texture(GPU::Renderer& renderer, GPU::Vector2DI)
{
    // The first user builds the bitmap and texture; later ones only join the count.
    if (!shared_.texture)
    {
        shared_.bitmap = ZelBitmap::CreateBitmap(kWidth, 2, ZBT_OneByte, true);
        if (shared_.bitmap && shared_.bitmap->GetDataPtr())
        {
            // Fills both rows with 128, the level of silence in the waveform, so the texture has
            // defined contents before the first update. The row length comes from the bitmap, as
            // it may be larger than kWidth.
            std::fill_n(shared_.bitmap->GetDataPtr(), shared_.bitmap->GetRowBytes() * 2, 128);
            shared_.texture =
                GPU::BitmapTexture2D::CreateFromBitmap(renderer, *shared_.bitmap, GPU::TCF_Alpha8, 0);
        }
        if (!shared_.texture || shared_.texture->GetStatus() != 0)
        {
            // Everything partly made is dropped and the user count stays as it was, so the next
            // create_texture starts afresh.
            delete shared_.texture;
            delete shared_.bitmap;
            shared_.texture = nullptr;
            shared_.bitmap = nullptr;
            failed_ = true;
            return -1;
        }
    }
    ++shared_.users;
    texture_ = shared_.texture;
    created_ = true;
    return 0;
}

int FXTexture_Audio::Refresh(Shared& shared, const std::vector<unsigned char>& data)
{
    // Having no users is not an error, whereas empty data is reported as -1 and leaves the old
    // picture in place.
    if (shared.users == 0 || !shared.bitmap || !shared.texture)
        return 0;
    if (data.empty())
        return -1;
    const long n = static_cast<long>(data.size());
    unsigned char* rows = shared.bitmap->GetDataPtr();
    const int stride = shared.bitmap->GetRowBytes();
    for (long i = 0; i < kWidth; ++i)
    {
        // Stretches or shrinks n bytes to kWidth columns without blending. With n = 257, the
        // column halfway across an even width reads byte 128. The index stays below n, and a
        // single byte fills all columns.
        const unsigned char texel = data[static_cast<size_t>((i * (n - 1)) / kWidth)];
        rows[i] = texel;
        // Both rows are equal, so the vertical coordinate a shader samples at makes no difference.
        rows[stride + i] = texel;
    }
    // The loop wrote only to the bitmap; this call brings the texture up to date with it.
    shared.texture->Update();
    return 0;
}

int FXTexture_WaveForm::update_waveform_texture_if_used(GPU::Renderer&)
{
    // With no users the audio input is not asked at all.
    if (shared_.users == 0)
        return 0;
    std::vector<std::int16_t> samples;
    if (!FXAudioInput::Get().GetInputWaveform(samples))
        return -1;
    // Each 16-bit sample becomes one byte: 32767 gives 255, -1 gives 127 and -32768 gives 0. The
    // cast to unsigned keeps the sign from being shifted in.
    std::vector<unsigned char> bytes(samples.size());
    // The high byte with its top bit flipped: silence reads 128.
    for (size_t i = 0; i < samples.size(); ++i)
        bytes[i] = static_cast<unsigned char>((static_cast<std::uint16_t>(samples[i]) >> 8) ^ 0x80);
    return Refresh(shared_, bytes);
}

int FXTexture_Spectrum::update_spectrum_texture_if_used(GPU::Renderer&)
{
    if (shared_.users == 0)
        return 0;
    std::vector<unsigned char> bytes;
    if (!FXAudioInput::Get().GetInputSpectrum(bytes))
        return -1;
    // Spectrum data already comes as bytes and goes in unconverted.
    return Refresh(shared_, bytes);
}

// Texture list.

FXTextureList::FXTextureList()
{
    // These two must stay first, since parse keeps exactly the first two entries.
    textures_.emplace_back(new FXTexture_WaveForm());
    textures_.emplace_back(new FXTexture_Spectrum());
}

FXTextureList::FXTextureList(const FXTextureList& other)
{
    for (const auto& texture : other.textures_)
        textures_.emplace_back(texture->clone());
}

bool FXTextureList::parse(const TiXmlElement& element)
{
    // Removes what an earlier parse added and keeps the two audio textures.
    textures_.resize(2);
    for (const TiXmlElement* item = element.FirstChildElement("render_target"); item;
         item = item->NextSiblingElement("render_target"))
    {
        FXTexture* target = FXTexture_RenderTarget::parse(*item);
        // A failure leaves the entries added so far in the list, so the caller must go by the
        // result.
        if (!target)
            return false;
        add_fx_texture(target);
    }
    for (const TiXmlElement* item = element.FirstChildElement("picture"); item;
         item = item->NextSiblingElement("picture"))
    {
        FXTexture* picture = FXTexture_FromFile::parse(*item);
        if (!picture)
            return false;
        add_fx_texture(picture);
    }
    return true;
}

int FXTextureList::add_fx_texture(FXTexture* texture)
{
    if (!texture)
        return -1;
    // The list takes ownership. The new texture's index is the count before the call, and
    // duplicate names are not refused.
    textures_.emplace_back(texture);
    return 0;
}

FXTexture* FXTextureList::get_fx_texture(int index) const
{
    // An index of -1, or one equal to the count, gives null.
    return index >= 0 && index < get_fx_texture_count() ? textures_[static_cast<size_t>(index)].get()
                                                        : nullptr;
}

FXTexture* FXTextureList::get_fx_texture(const std::wstring& name) const
{
    // The first match wins, so after a parse a render target hides a picture of the same name.
    for (const auto& texture : textures_)
        if (texture->GetName() == name)
            return texture.get();
    return nullptr;
}

// Samplers.

FXSampler* FXSampler::parse(const TiXmlElement& element)
{
    std::wstring name, texture, text;
    if (!FXText::Attribute(element, "name", name))
    {
        Log(L"Sampler name not defined");
        return nullptr;
    }
    if (!FXText::CheckLength(L"Sampler name", name))
        return nullptr;
    if (!FXText::Attribute(element, "texture", texture))
    {
        Log(L"Sampler parameter texture name not defined");
        return nullptr;
    }
    if (!FXText::CheckLength(L"Sampler texture name", texture))
        return nullptr;
    // The texture name is stored without checking that such a texture exists.
    auto sampler = std::make_unique<FXSampler>(name, texture);
    if (FXText::Attribute(element, "type", text))
    {
        if (text == L"1D")
            sampler->type_ = SFST_1D;
        else if (text == L"2D")
            sampler->type_ = SFST_2D;
        else if (text == L"3D")
            sampler->type_ = SFST_3D;
        else if (text == L"cube")
            sampler->type_ = SFST_Cube;
        else
        {
            Trace::UserLog(__FILE_NAME__, __LINE__, L"Unknown sampler type: \"%ls\"", text.c_str());
            return nullptr;
        }
    }
    // Pairs each attribute with the field it sets. The pointers stay valid because the sampler
    // lives on the heap while the loop runs.
    const struct
    {
        const char* attribute;
        GPU::SamplerWrappingParameter* target;
    } wrappings[] = {{"AddressU", &sampler->wrapping_.u},
                     {"AddressV", &sampler->wrapping_.v},
                     {"AddressW", &sampler->wrapping_.w}};
    for (const auto& wrapping : wrappings)
    {
        // An absent attribute leaves that axis at its default, while an unknown value refuses the
        // sampler.
        if (!FXText::Attribute(element, wrapping.attribute, text))
            continue;
        if (text == L"REPEAT")
            *wrapping.target = GPU::SWP_Repeat;
        else if (text == L"CLAMP_TO_EDGE")
            *wrapping.target = GPU::SWP_ClampToEdge;
        else
        {
            Trace::UserLog(__FILE_NAME__, __LINE__, L"Sampler parameter \"%s\" unknown: \"%ls\"",
                           wrapping.attribute, text.c_str());
            return nullptr;
        }
    }
    // Works like the wrapping table, with "point" and "linear" as the accepted values.
    const struct
    {
        const char* attribute;
        GPU::SamplerFilteringParameter* target;
    } filters[] = {{"MinFilter", &sampler->filtering_.min}, {"MagFilter", &sampler->filtering_.mag}};
    for (const auto& filter : filters)
    {
        if (!FXText::Attribute(element, filter.attribute, text))
            continue;
        if (text == L"point")
            *filter.target = GPU::SFP_Point;
        else if (text == L"linear")
            *filter.target = GPU::SFP_Linear;
        else
        {
            Trace::UserLog(__FILE_NAME__, __LINE__, L"Sampler parameter \"%s\" unknown: \"%ls\"",
                           filter.attribute, text.c_str());
            return nullptr;
        }
    }
    return sampler.release();
}

FXSamplerList::FXSamplerList(const FXSamplerList& other)
{
    // Each sampler is duplicated, so changes to a copied list do not reach the original.
    for (const auto& sampler : other.samplers_)
        samplers_.push_back(std::make_unique<FXSampler>(*sampler));
}

bool FXSamplerList::parse(const TiXmlElement& element)
{
    // There are no built-in samplers to keep, so the whole list is emptied.
    samplers_.clear();
    for (const TiXmlElement* item = element.FirstChildElement("sampler"); item;
         item = item->NextSiblingElement("sampler"))
    {
        FXSampler* sampler = FXSampler::parse(*item);
        if (!sampler)
            return false;
        samplers_.emplace_back(sampler);
    }
    return true;
}

int FXSamplerList::add_fx_sampler(FXSampler* sampler)
{
    if (!sampler)
        return -1;
    // Ownership passes to the list, as with textures.
    samplers_.emplace_back(sampler);
    return 0;
}

FXSampler* FXSamplerList::get_fx_sampler(int index) const
{
    return index >= 0 && index < get_fx_sampler_count() ? samplers_[static_cast<size_t>(index)].get()
                                                        : nullptr;
}

FXSampler* FXSamplerList::get_fx_sampler(const std::wstring& name) const
{
    // Among samplers with the same name, the one earliest in the list is returned.
    for (const auto& sampler : samplers_)
        if (sampler->GetName() == name)
            return sampler.get();
    return nullptr;
}
