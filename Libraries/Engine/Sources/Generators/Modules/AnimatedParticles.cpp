/*
 * Draws a cloud of textured solids that drift, attract or repel one another and spin with the
 * audio pulse. Loading fills the parameters; Start builds one solid per particle on a shared
 * mapping and scatters them, and Stop frees all of it. Process converts the time since the last
 * frame into steps of 25 ms, lets Simulate move the particles by that amount and then draws them.
 * started_ is the number of live entries in particles_, and the loops over the particles go by it.
 */
#include "Generators/Modules/AnimatedParticles.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "Framework/Trace.h"
#include "GPUService/GraphicalObject.h"
#include "GPUService/Mapping.h"
#include "GPUService/Renderer.h"
#include "GPUService/TransformationMatrix.h"
#include "Generators/GeneratorCamera.h"
#include "Generators/GeneratorInputs.h"

namespace
{
float Clamp(float v, float low, float high)
{
    return std::min(std::max(v, low), high);
}
} // namespace

Particle::Particle(int32_t shape_, float size_, int resolution_, int unused_)
    : shape(shape_), size(size_), resolution(resolution_), unused(unused_)
{
}

Particle::~Particle()
{
    delete solid;
}

void Particle::Init(GPU::Renderer& r, GPU::Mapping& mapping)
{
    renderer = &r;
    // Init may be called again, as the former solid is freed first.
    delete solid;
    solid = ModuleDrawing::MakeSolid(r, mapping, shape, size, resolution,
                                     GPU::Vector2DI(resolution, resolution), resolution, false);
}

void Particle::Display()
{
    // Without a solid, either before Init or because none could be made, nothing is drawn.
    if (solid)
        solid->Display();
}

AnimatedParticlesProcessor::~AnimatedParticlesProcessor()
{
    Stop();
}

int AnimatedParticlesProcessor::ParticleCount() const
{
    // More than the table holds is clamped to it.
    int n = 0;
    // Counting up rounds a fraction up: 2.5 gives 3 particles. Zero or a negative count gives
    // none.
    while (n < kMaxParticles && static_cast<float>(n) < count_.Get())
        ++n;
    return n;
}

bool AnimatedParticlesProcessor::LoadParameterRessources(const std::wstring& name, const std::wstring& value)
{
    // Names are resolved right here, so Init must have supplied the lists before.
    if (name == L"texture")
        return findTextureByName(value, texture_);
    if (name == L"camera")
        return findCameraByName(value, camera_);
    if (name == L"shape")
        return ModuleDrawing::ParseVolumeShape(value, shape_);
    if (name == L"face_visibility")
        return ModuleDrawing::ParseFaceVisibility(value, face_);
    if (name == L"mode")
    {
        if (ModuleDrawing::ParseCopyMode(value, mode_))
            return true;
        Trace::UserLog(__FILE_NAME__, __LINE__, L"Error: unknown copy mode %ls", value.c_str());
        return false;
    }
    // Each entry pairs a parameter name with the member it fills, so a further plain number needs
    // only a row here.
    static const struct
    {
        const wchar_t* name;
        GeneratorValue AnimatedParticlesProcessor::*member;
    } values[] = {{L"size", &AnimatedParticlesProcessor::size_},
                  {L"resolution", &AnimatedParticlesProcessor::resolution_},
                  {L"maxRotationSpeed", &AnimatedParticlesProcessor::maxRotationSpeed_},
                  {L"initialRotation", &AnimatedParticlesProcessor::initialRotation_},
                  {L"particles", &AnimatedParticlesProcessor::count_},
                  {L"repulsion", &AnimatedParticlesProcessor::repulsion_},
                  {L"aspectRatio", &AnimatedParticlesProcessor::aspectRatio_},
                  {L"fov", &AnimatedParticlesProcessor::fov_}};
    for (const auto& v : values)
        if (name == v.name)
        {
            (this->*v.member).InitFromString(value);
            return true;
        }
    if (name == L"rotationAxis")
    {
        rotationAxis_.InitFromString(value);
        return true;
    }
    // An unknown name is refused, which ends the loading of the pass's parameters.
    return false;
}

bool AnimatedParticlesProcessor::Start(double time)
{
    if (!camera_ || !texture_ || !renderer_)
        return false;
    // Frees what an earlier run left, since the table and the mapping are filled anew below.
    Stop();
    mapping_ = GPU::Mapping::Create(*renderer_, 1);
    ModuleDrawing::TextureTimesVertex(*mapping_, true);
    started_ = ParticleCount();
    for (int i = 0; i < started_; ++i)
    {
        auto* p = new Particle(shape_, size_.Get(), static_cast<int>(resolution_.Get()), 0);
        p->Init(*renderer_, *mapping_);
        float c[3];
        for (float& component : c)
        {
            // The product is taken in unsigned arithmetic, where overflow wraps; in int it would
            // be undefined.
            const unsigned k = (static_cast<unsigned>(std::rand()) * static_cast<unsigned>(i + 1)) & 0xFF;
            // k is 0 to 255, which maps to -0.5 up to about 0.496; 128 lands on 0. With so few
            // steps two particles can share a coordinate, which Simulate has to handle.
            component = (2.0f * static_cast<float>(k) / 256.0f - 1.0f) * 0.5f;
        }
        p->position = GPU::Vector3DF(c[0], c[1], c[2]);
        p->angle = initialRotation_.Get();
        particles_[static_cast<std::size_t>(i)] = p;
    }
    // The first frame is then measured from the start, not from an older run.
    previousTime_ = time;
    return true;
}

void AnimatedParticlesProcessor::Stop()
{
    for (int i = 0; i < started_; ++i)
    {
        // Particles go before the mapping that their solids were made with. Clearing the pointers
        // and the count makes a second Stop harmless, which the destructor and Start rely on.
        delete particles_[static_cast<std::size_t>(i)];
        particles_[static_cast<std::size_t>(i)] = nullptr;
    }
    started_ = 0;
    delete mapping_;
    mapping_ = nullptr;
}

float AnimatedParticlesProcessor::Pulse()
{
    float pulse = 0.1f;
    if (!GeneratorInputs::ChannelValue(L"audio:0:basspulse", pulse))
        pulse = 0.1f;
    return pulse;
}

// f is the elapsed time in steps of 25 ms. All velocities are worked out first and the particles
// move in a second loop, so the forces do not depend on who has already moved, apart from the
// small nudges.
void AnimatedParticlesProcessor::Simulate(float f, float pulse, bool beat)
{
    const int n = started_;
    if (n <= 0)
        return;
    // At least one particle means the count was above zero at Start, so the division holds. A
    // pulse of 0.1 with 10 particles and a repulsion of 1 gives k = 0.0033.
    const float k = pulse / (count_.Get() * 3.0f) * repulsion_.Get();
    const float friction = 0.01f * f;
    // Adding 1 keeps the result above zero, at most scale, so a nudge is never nothing.
    auto nudge = [](float scale) { return static_cast<float>((std::rand() + 1.0) * scale / 2147483648.0); };
    for (int i = 0; i < n; ++i)
    {
        Particle& p = *particles_[static_cast<std::size_t>(i)];
        GPU::Vector3DF& v = p.velocity;
        const float s =
            static_cast<float>(std::sqrt(static_cast<double>(v.x) * v.x + static_cast<double>(v.y) * v.y +
                                         static_cast<double>(v.z) * v.z));
        // A resting particle has no direction to slow down in, and dividing by its speed would
        // fail.
        if (s != 0.0f)
        {
            // Friction takes a fixed amount off the speed: at 0.05 with f = 1 the factor is 0.04 /
            // 0.05 = 0.8. The lower bound of 0 stops a slow particle instead of reversing it.
            const float factor = std::max(s - friction, 0.0f) / s;
            v = GPU::Vector3DF(v.x * factor, v.y * factor, v.z * factor);
        }
        // A weak pull back to the origin that grows with the distance.
        GPU::Vector3DF a(p.position.x * -0.01f, p.position.y * -0.01f, p.position.z * -0.01f);
        // A particle exactly at the centre of an axis gets a tiny push, so that it does not stay
        // balanced there.
        for (float* c : {&a.x, &a.y, &a.z})
            if (*c == 0.0f)
                *c += nudge(0.0001);
        v = GPU::Vector3DF(v.x + a.x * f, v.y + a.y * f, v.z + a.z * f);
        for (int j = 0; j < n; ++j)
        {
            if (j == i)
                continue;
            Particle& q = *particles_[static_cast<std::size_t>(j)];
            // Equal coordinates would divide by zero below, and particles held at the same limit
            // of 10 do have them. It is a loop because a very small nudge can vanish in float
            // rounding.
            while (q.position.x == p.position.x)
                q.position.x += nudge(0.01);
            while (q.position.y == p.position.y)
                q.position.y += nudge(0.01);
            while (q.position.z == p.position.z)
                q.position.z += nudge(0.01);
            const GPU::Vector3DF d(q.position.x - p.position.x, q.position.y - p.position.y,
                                   q.position.z - p.position.z);
            // Each axis counts by itself, without the true distance. The result has the sign of d,
            // so a positive k draws p towards q and a negative one drives it away. With k =
            // 0.0033, a gap of 0.5 gives 0.0067, while a gap of 0.0001 would give 33 and is cut to
            // 10.
            const GPU::Vector3DF g(Clamp(k * (1.0f / d.x), -10.0f, 10.0f),
                                   Clamp(k * (1.0f / d.y), -10.0f, 10.0f),
                                   Clamp(k * (1.0f / d.z), -10.0f, 10.0f));
            v = GPU::Vector3DF(v.x + g.x * 0.1f * f, v.y + g.y * 0.1f * f, v.z + g.z * 0.1f * f);
            // The spin is driven by the z part alone.
            p.angularSpeed += g.z * 3.0f * f;
        }
        v = GPU::Vector3DF(Clamp(v.x, -5.0f, 5.0f), Clamp(v.y, -5.0f, 5.0f), Clamp(v.z, -5.0f, 5.0f));
        // This comes after the forces, so on a beat the frame's acceleration is dropped too and
        // the particles stand still, though they go on spinning.
        if (beat)
            v = GPU::Vector3DF(0.0f, 0.0f, 0.0f);
    }
    for (int i = 0; i < n; ++i)
    {
        Particle& p = *particles_[static_cast<std::size_t>(i)];
        p.position = GPU::Vector3DF(Clamp(p.position.x + p.velocity.x * f, -10.0f, 10.0f),
                                    Clamp(p.position.y + p.velocity.y * f, -10.0f, 10.0f),
                                    Clamp(p.position.z + p.velocity.z * f, -10.0f, 10.0f));
        // Spin decays by 0.05 per step without changing direction and is capped at 40: -0.12 with
        // f = 1 becomes -0.07.
        const float magnitude = std::min(std::max(std::abs(p.angularSpeed) - 0.05f * f, 0.0f), 40.0f);
        p.angularSpeed = p.angularSpeed < 0.0f ? -magnitude : magnitude;
        // maxRotationSpeed_ is a factor on the spin, not a limit.
        p.angle += p.angularSpeed * maxRotationSpeed_.Get() * f;
    }
}

void AnimatedParticlesProcessor::Process(double time, GPU::RenderTarget2D*, const RenderTargetProperties&)
{
    // There is no mapping before Start or after Stop, so there is nothing to draw.
    if (!mapping_)
        return;
    // A frame of 50 ms gives 2, so the motion follows the clock rather than the frame rate.
    const double dt = (time - previousTime_) / static_cast<double>(0.025f);
    previousTime_ = time;
    const float f = static_cast<float>(dt);
    // The beat holds for the whole frame: asked once, it is the answer every particle would get.
    Simulate(f, Pulse(), GeneratorInputs::IsBeatTime());
    // Bound anew each frame, because a pooled render target can have a different GPU texture every
    // time.
    ModuleDrawing::BindTexture(*mapping_, texture_);
    // Only depth is cleared, so what earlier passes drew stays behind the particles.
    renderer_->ClearDepthBuffer(1.0f);
    renderer_->SetRenderState(GPU::RST_DepthTest, true);
    renderer_->SetRenderState(GPU::RST_Lighting, false);
    renderer_->SetFaceVisibility(static_cast<GPU::Face>(face_));
    GPU::TransformationMatrix* projection = renderer_->GetProjectionMatrix();
    projection->LoadIdentity();
    projection->Perspective(fov_.Get(), aspectRatio_.Get(), 0.01f, 100.0f);
    GPU::TransformationMatrix* modelview = renderer_->GetModelviewMatrix();
    modelview->LoadIdentity();
    ModuleDrawing::SetCopyMode(*renderer_, mode_);
    // The camera runs after both matrices were reset, as a reset afterwards would discard what it
    // set in them.
    camera_->Process(time);
    const GPU::Vector3DF& axis = rotationAxis_.Get();
    for (int i = 0; i < started_; ++i)
    {
        Particle& p = *particles_[static_cast<std::size_t>(i)];
        modelview->Translate(p.position);
        modelview->Rotate(p.angle, axis);
        p.Display();
        // The moves are undone in reverse order, which brings the matrix back to the camera's view
        // for the next particle. Rounding left over from this cannot build up beyond a frame,
        // since the matrix is reset each time.
        modelview->Rotate(-p.angle, axis);
        modelview->Translate(GPU::Vector3DF(-p.position.x, -p.position.y, -p.position.z));
    }
}
