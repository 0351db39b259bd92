/*
 * Parses the text of module parameters into numbers, vectors and colours, and works out animated
 * colours and polar coordinates. InitFromString fills a value while loading, and the getters read
 * it when drawing. A colour given by an animation name has no stored result: GetValue adds the
 * clock and the object's own phase, and GetValueAt computes the colour from that time alone.
 */
#include "Generators/GeneratorParameters.h"

#include <cmath>
#include <cstdlib>
#include <cwchar>

#include "Framework/T_Installable.h"
#include "System/SysTime.h"

bool GeneratorValue::InitFromString(std::wstring value)
{
    return std::swscanf(value.c_str(), L"%f", &value_) == 1;
}

bool GeneratorVector2D::InitFromString(std::wstring value)
{
    // swscanf returns how many numbers it stored, so "0.5" alone gives 1 and fails, with x already
    // replaced and y kept.
    return std::swscanf(value.c_str(), L"%f,%f", &value_.x, &value_.y) == 2;
}

bool GeneratorVector3D::InitFromString(std::wstring value)
{
    return std::swscanf(value.c_str(), L"%f,%f,%f", &value_.x, &value_.y, &value_.z) == 3;
}

bool GeneratorVector4D::InitFromString(std::wstring value)
{
    return std::swscanf(value.c_str(), L"%f,%f,%f,%f", &value_.x, &value_.y, &value_.z, &value_.w) == 4;
}

GeneratorColor::GeneratorColor(const GPU::Color& color)
    : GeneratorParameter(GPT_Color), color_(color),
      phase_(static_cast<float>(-20.0 * std::rand() / 2147483648.0))
{
}

bool GeneratorColor::InitFromString(std::wstring value)
{
    float c[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    // Four numbers are tried before three, because the shorter format would also accept
    // "1,0,0,0.5" and lose the alpha.
    if (std::swscanf(value.c_str(), L"%f,%f,%f,%f", &c[0], &c[1], &c[2], &c[3]) == 4)
    {
        color_ = GPU::Color(c[0], c[1], c[2], c[3]);
        return true;
    }
    if (std::swscanf(value.c_str(), L"%f,%f,%f", &c[0], &c[1], &c[2]) == 3)
    {
        color_ = GPU::Color(c[0], c[1], c[2], 1.0f);
        return true;
    }
    // The width of 63 leaves room for the terminating zero. Reading stops at white space, and the
    // whole word must then equal a name.
    wchar_t word[64] = {};
    if (std::swscanf(value.c_str(), L"%63ls", word) != 1)
        return false;
    static const struct
    {
        const wchar_t* name;
        Animation animation;
    } names[] = {{L"FastRainbow", FastRainbow},
                 {L"Rainbow", Rainbow},
                 {L"Blue", Blue},
                 {L"Red", Red},
                 {L"Green", Green}};
    for (const auto& n : names)
        if (std::wcscmp(word, n.name) == 0)
        {
            animation_ = n.animation;
            return true;
        }
    return false;
}

GPU::Color GeneratorColor::GetValue() const
{
    if (animation_ == Fixed)
        return color_;
    SysTime* clock = T_Installable<SysTime>::Instance();
    // Without a clock the time stays 0 and the colour rests at its phase.
    const float seconds = clock ? static_cast<float>(clock->GetMilliSecs()) / 1000.0f : 0.0f;
    return GetValueAt(static_cast<double>(seconds + phase_));
}

GPU::Color GeneratorColor::GetValueAt(double t) const
{
    auto f = [](double v) { return static_cast<float>(v); };
    switch (animation_)
    {
    case FastRainbow:
        return GPU::Color(f((std::cos(2 * t) + 1) * 0.5), f((std::sin(2 * t) + 1) * 0.5),
                          f((std::cos(t) + 1) * 0.5), 1.0f);
    case Rainbow:
    {
        static const float table[6][3] = {{1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 1, 1}, {0, 0, 1}, {1, 0, 1}};
        // e is the place in a cycle of six seconds. floor rounds down, so it is not negative for
        // negative t either: t = -1.5 gives -0.25 + 1 = 0.75, and i becomes 4.
        const double e = t / 6.0 - std::floor(t / 6.0);
        int i = static_cast<int>(6.0 * e);
        if (i > 5)
            i = 5;
        // The last colour is followed by the first, which closes the cycle.
        const int j = i == 5 ? 0 : i + 1;
        float c[3];
        for (int k = 0; k < 3; ++k)
            c[k] = f(table[i][k] * (1.0 - e) + table[j][k] * e);
        return GPU::Color(c[0], c[1], c[2], 1.0f);
    }
    case Blue:
        // The cosine term runs from 0 to 2, so the red part swings between 0 and 0.4.
        return GPU::Color(f((std::cos(2 * t) + 1) * 0.4 * 0.5), 0.0f, 1.0f, 1.0f);
    case Red:
        return GPU::Color(1.0f, f((std::cos(2 * t) + 1) * 0.3 * 0.5), 0.0f, 1.0f);
    case Green:
        return GPU::Color(0.0f, 1.0f, f((std::cos(1.5 * t) + 1) * 0.5 * 0.5), 1.0f);
    case Fixed:
    default:
        return color_;
    }
}

void GeneratorTools::CartesianToPolar(const GPU::Vector2DF& v, GPU::Polar& p)
{
    const double x = v.x, y = v.y;
    p.angle = static_cast<float>(std::atan2(x, -y));
    // Halving the sum makes the corner (1, 1) come out at radius 1, while (1, 0) has about 0.707.
    p.radius = static_cast<float>(std::sqrt((x * x + y * y) * 0.5));
}

void GeneratorTools::PolarToCartesian(const GPU::Polar& p, GPU::Vector2DF& v)
{
    const double root2 = std::sqrt(2.0);
    // The factor root2 undoes that halving: radius 1 at angle 3π/4 gives back (1, 1).
    v.x = static_cast<float>(root2 * p.radius * std::sin(static_cast<double>(p.angle)));
    v.y = static_cast<float>(-root2 * p.radius * std::cos(static_cast<double>(p.angle)));
}
