/*
 * Reads shader compositions that carry a JSON header in their first comment, and draws them with
 * OpenGL into an offscreen texture. Parse turns the header into inputs and passes and keeps the
 * rest as shader text; Renderer::Create declares a uniform for each input of a known type, puts
 * those declarations before that text and builds the program. SetValue and SetImage store what the
 * next Render uses, and Render runs the passes in order, working out the size of target buffers
 * from small arithmetic expressions. ReadPixels then fetches the output. The renderer's methods
 * that touch OpenGL need its context current on the calling thread.
 */
#include "ISF/ISFComposition.h"

// Must come before the GL headers, or glext.h does not declare functions such as glCreateShader.
#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>

namespace ISF
{
namespace
{
using Json = nlohmann::json;

// The match is exact and case-sensitive, so "Float" gives Unknown. An Unknown input is kept in the
// list but gets no uniform.
InputType TypeOf(const std::string& word)
{
    static const std::map<std::string, InputType> kTypes = {
        {"event", InputType::Event}, {"bool", InputType::Bool},       {"long", InputType::Long},
        {"float", InputType::Float}, {"point2D", InputType::Point2D}, {"color", InputType::Color},
        {"image", InputType::Image}, {"audio", InputType::Audio},     {"audioFFT", InputType::AudioFFT}};
    auto found = kTypes.find(word);
    return found == kTypes.end() ? InputType::Unknown : found->second;
}

// These types reach the shader as a 2D texture with a companion size uniform, not as plain
// numbers.
bool IsSampler(InputType type)
{
    return type == InputType::Image || type == InputType::Audio || type == InputType::AudioFFT;
}

// Flattens a number, a boolean or a flat list of numbers, so 3 gives {3} and [1, 2] gives {1, 2}.
// A string, a nested list or a boolean inside a list gives false, and out then holds just the
// items before it.
bool ReadNumbers(const Json& value, std::vector<double>& out)
{
    out.clear();
    if (value.is_number())
        out.push_back(value.get<double>());
    else if (value.is_boolean())
        out.push_back(value.get<bool>() ? 1.0 : 0.0);
    else if (value.is_array())
    {
        for (const Json& item : value)
            if (item.is_number())
                out.push_back(item.get<double>());
            else
                return false;
    }
    else
        return false;
    return true;
}

// A small recursive-descent reader of pass size expressions.
class Expression
{
public:
    // Keeps references, so the text and the values must outlive the object.
    Expression(const std::string& text, const std::vector<std::pair<std::string, double>>& values)
        : text_(text), values_(values)
    {
    }
    // The whole text must be used up: "2 3" reads 2, stops at the 3 and fails. The position is not
    // reset, so one object evaluates once.
    bool Evaluate(double& result)
    {
        if (!sum(result))
            return false;
        skip();
        return at_ == text_.size();
    }

private:
    void skip()
    {
        while (at_ < text_.size() && std::isspace(static_cast<unsigned char>(text_[at_])))
            ++at_;
    }
    bool take(char c)
    {
        skip();
        if (at_ < text_.size() && text_[at_] == c)
        {
            ++at_;
            return true;
        }
        return false;
    }
    // Adds up products from left to right: 10 - 3 - 2 goes 10, 7, 5. Each operand is read by
    // product, which makes * and / bind tighter, so 1 + 2 * 3 is 7.
    bool sum(double& v)
    {
        if (!product(v))
            return false;
        for (;;)
        {
            double r = 0;
            if (take('+'))
            {
                if (!product(r))
                    return false;
                v += r;
            }
            else if (take('-'))
            {
                if (!product(r))
                    return false;
                v -= r;
            }
            else
                return true;
        }
    }
    bool product(double& v)
    {
        if (!unary(v))
            return false;
        for (;;)
        {
            double r = 0;
            if (take('*'))
            {
                if (!unary(r))
                    return false;
                v *= r;
            }
            else if (take('/'))
            {
                // A zero divisor fails the whole expression, so no infinity comes out of a
                // division by zero.
                if (!unary(r) || r == 0.0)
                    return false;
                v /= r;
            }
            else
                return true;
        }
    }
    // Calls itself for repeated signs, so --4 is 4 and 2 * -3 is -6. There is no unary plus.
    bool unary(double& v)
    {
        if (take('-'))
        {
            if (!unary(v))
                return false;
            v = -v;
            return true;
        }
        return primary(v);
    }
    // Reads a bracketed sum, a number, a function call or a name, tried in that order.
    bool primary(double& v)
    {
        skip();
        if (take('('))
            return sum(v) && take(')');
        if (at_ >= text_.size())
            return false;
        const char c = text_[at_];
        if (std::isdigit(static_cast<unsigned char>(c)) || c == '.')
        {
            size_t used = 0;
            try
            {
                // stod reports how many characters it took, which moves the position on. It throws
                // on text such as a lone "." and on values out of range, hence the catch.
                v = std::stod(text_.substr(at_), &used);
            }
            catch (...)
            {
                return false;
            }
            at_ += used;
            return true;
        }
        std::string word;
        // The $ is optional: $WIDTH and WIDTH find the same value.
        if (c == '$')
            word += text_[at_++];
        while (at_ < text_.size() &&
               (std::isalnum(static_cast<unsigned char>(text_[at_])) || text_[at_] == '_'))
            word += text_[at_++];
        if (word.empty())
            return false;
        // A bracket after a word makes it a call. The number of arguments is part of the match, so
        // max(1) and floor(1, 2) both fail, as does an unknown function.
        if (take('('))
        {
            double a = 0, b = 0;
            if (!sum(a))
                return false;
            const bool two = take(',');
            if (two && !sum(b))
                return false;
            if (!take(')'))
                return false;
            if (word == "floor" && !two)
                v = std::floor(a);
            else if (word == "ceil" && !two)
                v = std::ceil(a);
            else if (word == "round" && !two)
                v = std::round(a);
            else if (word == "max" && two)
                v = std::max(a, b);
            else if (word == "min" && two)
                v = std::min(a, b);
            else
                return false;
            return true;
        }
        const std::string key = word[0] == '$' ? word.substr(1) : word;
        // The first entry of that name wins, so the order of the list matters. An unknown name
        // fails the expression rather than counting as 0.
        for (const auto& [name, value] : values_)
            if (name == key)
            {
                v = value;
                return true;
            }
        return false;
    }

    const std::string& text_;
    const std::vector<std::pair<std::string, double>>& values_;
    size_t at_ = 0;
};

// Returns a shader that the caller must delete, or 0 with the driver's log in error. The log is
// cut to fit the buffer.
GLuint Compile(GLenum kind, const std::string& source, std::string& error)
{
    GLuint shader = glCreateShader(kind);
    const char* text = source.c_str();
    glShaderSource(shader, 1, &text, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok)
    {
        char log[2048] = {};
        glGetShaderInfoLog(shader, sizeof log - 1, nullptr, log);
        error = log;
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

// The corners come in clip space already and pass through unchanged. The varying turns -1..1 into
// 0..1, so the left edge is 0 and the right edge 1; its name must match the one in the fragment
// preamble.
const char* const kVertexShader = "#version 130\n"
                                  "varying vec2 isf_FragNormCoord;\n"
                                  "void main()\n"
                                  "{\n"
                                  "    gl_Position = gl_Vertex;\n"
                                  "    isf_FragNormCoord = gl_Vertex.xy * 0.5 + 0.5;\n"
                                  "}\n";

// Drops "#version" lines of the composition's own: the preamble gives the version.
std::string WithoutVersion(const std::string& shader)
{
    std::istringstream in(shader);
    std::string line, out;
    while (std::getline(in, line))
    {
        size_t first = line.find_first_not_of(" \t");
        // The line is emptied, not removed, so the lines after it keep their numbers in compile
        // errors.
        if (first != std::string::npos && line.compare(first, 8, "#version") == 0)
            line = "";
        out += line + "\n";
    }
    return out;
}

// Plain data that does not free its texture; the Renderer destructor does. Name 0 means that
// nothing has been created yet.
struct Texture
{
    GLuint name = 0;
    int width = 0;
    int height = 0;
};

// Creates the texture on first use and later gives the same name new storage, so a resize needs no
// new name. With null data the content is undefined. It binds on the active texture unit and
// leaves that unit with no 2D texture bound.
void MakeTexture(Texture& texture, int width, int height, GLenum internal, GLenum format, GLenum type,
                 const void* data)
{
    if (!texture.name)
        glGenTextures(1, &texture.name);
    glBindTexture(GL_TEXTURE_2D, texture.name);
    // The default minifying filter needs mipmaps, and with just level 0 uploaded the texture would
    // be incomplete and could not be sampled.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(internal), width, height, 0, format, type, data);
    glBindTexture(GL_TEXTURE_2D, 0);
    texture.width = width;
    texture.height = height;
}
} // namespace

// Reads the file as raw bytes and leaves all checking of its content to Parse.
std::unique_ptr<Composition> Composition::Load(const std::string& path, std::string& error)
{
    std::ifstream file(path, std::ios::binary);
    if (!file)
    {
        error = "cannot open " + path;
        return nullptr;
    }
    std::ostringstream text;
    text << file.rdbuf();
    return Parse(text.str(), error);
}

// Returns null with a reason in error when the header is missing or broken, or an input is
// malformed. Most optional fields of the wrong type are passed over instead.
std::unique_ptr<Composition> Composition::Parse(const std::string& text, std::string& error)
{
    const size_t open = text.find("/*");
    const size_t close = open == std::string::npos ? open : text.find("*/", open + 2);
    if (open == std::string::npos || close == std::string::npos || text.find_first_not_of(" \t\r\n") != open)
    {
        error = "no ISF header";
        return nullptr;
    }
    Json header;
    try
    {
        // With the marks at 0 and 10 this takes the 8 characters from 2 to 9, without the marks
        // themselves.
        header = Json::parse(text.substr(open + 2, close - open - 2));
    }
    catch (const std::exception& e)
    {
        error = std::string("header is no JSON: ") + e.what();
        return nullptr;
    }
    if (!header.is_object())
    {
        error = "header is no JSON object";
        return nullptr;
    }
    std::unique_ptr<Composition> composition(new Composition);
    composition->shader_ = text.substr(close + 2);
    if (header.contains("DESCRIPTION") && header["DESCRIPTION"].is_string())
        composition->description_ = header["DESCRIPTION"].get<std::string>();
    if (header.contains("INPUTS"))
    {
        if (!header["INPUTS"].is_array())
        {
            error = "INPUTS is no list";
            return nullptr;
        }
        for (const Json& item : header["INPUTS"])
        {
            if (!item.is_object() || !item.contains("NAME") || !item["NAME"].is_string() ||
                !item.contains("TYPE") || !item["TYPE"].is_string())
            {
                error = "an input without NAME or TYPE";
                return nullptr;
            }
            Input input;
            input.name = item["NAME"].get<std::string>();
            // The name becomes a GLSL identifier.
            const bool identifier =
                !input.name.empty() && !std::isdigit(static_cast<unsigned char>(input.name[0])) &&
                std::all_of(input.name.begin(), input.name.end(),
                            [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; });
            if (!identifier)
            {
                error = "input name is no identifier: " + input.name;
                return nullptr;
            }
            input.type = TypeOf(item["TYPE"].get<std::string>());
            if (item.contains("LABEL") && item["LABEL"].is_string())
                input.label = item["LABEL"].get<std::string>();
            std::vector<double> numbers;
            // Just a single number counts as a limit. A list, such as [0, 0] for a point, leaves
            // hasMinimum false.
            if (item.contains("MIN") && ReadNumbers(item["MIN"], numbers) && numbers.size() == 1)
                input.minimum = numbers[0], input.hasMinimum = true;
            if (item.contains("MAX") && ReadNumbers(item["MAX"], numbers) && numbers.size() == 1)
                input.maximum = numbers[0], input.hasMaximum = true;
            // For a long with a list of choices the range comes from the list and replaces MIN and
            // MAX: [0, 2, 5] gives 0 to 5.
            if (input.type == InputType::Long && item.contains("VALUES") && item["VALUES"].is_array() &&
                ReadNumbers(item["VALUES"], numbers) && !numbers.empty())
            {
                input.minimum = *std::min_element(numbers.begin(), numbers.end());
                input.maximum = *std::max_element(numbers.begin(), numbers.end());
                input.hasMinimum = input.hasMaximum = true;
            }
            // Without a DEFAULT the list stays empty, and Render then sends zeros, with an alpha
            // of 1 for colours.
            if (item.contains("DEFAULT"))
                ReadNumbers(item["DEFAULT"], input.defaultValue);
            composition->inputs_.push_back(input);
        }
    }
    if (header.contains("PASSES") && header["PASSES"].is_array())
        for (const Json& item : header["PASSES"])
        {
            // An entry that is no object still adds a pass with empty fields, so the passes after
            // it keep their PASSINDEX.
            Pass pass;
            if (item.is_object())
            {
                if (item.contains("TARGET") && item["TARGET"].is_string())
                    pass.target = item["TARGET"].get<std::string>();
                // Headers may write the flag as true or as the number 1; other values count as
                // false.
                if (item.contains("PERSISTENT"))
                    pass.persistent = item["PERSISTENT"].is_boolean() ? item["PERSISTENT"].get<bool>()
                                                                      : item["PERSISTENT"] == 1;
                // Sizes are kept as text in either case: the number 640 becomes "640", which the
                // expression reader takes like any other expression.
                for (auto [key, field] : {std::pair{"WIDTH", &pass.width}, std::pair{"HEIGHT", &pass.height}})
                    if (item.contains(key))
                        *field = item[key].is_string() ? item[key].get<std::string>() : item[key].dump();
            }
            composition->passes_.push_back(pass);
        }
    // A composition without passes gets one with no target, which draws straight to the output.
    if (composition->passes_.empty())
        composition->passes_.push_back(Pass{});
    return composition;
}

// The pointer goes into this composition's own list, so it must not be used after the composition
// is gone. Null when no input has the name.
const Input* Composition::FindInput(const std::string& name) const
{
    for (const Input& input : inputs_)
        if (input.name == name)
            return &input;
    return nullptr;
}

bool EvaluateExpression(const std::string& text, double width, double height,
                        const std::vector<std::pair<std::string, double>>& values, double& result)
{
    // WIDTH and HEIGHT go behind the caller's values, so a value of the same name takes precedence
    // over them. With a width of 1920, "$WIDTH / 2" gives 960.
    std::vector<std::pair<std::string, double>> all = values;
    all.emplace_back("WIDTH", width);
    all.emplace_back("HEIGHT", height);
    Expression expression(text, all);
    // A failing expression may already have written to result: "WIDTH +" stores the width and then
    // fails. Use result only after true.
    return expression.Evaluate(result);
}

struct Renderer::Impl
{
    // One input with what it holds now: numbers for plain types, a texture for image and audio
    // types.
    struct Value
    {
        Input input;
        std::vector<double> numbers; // current value
        Texture texture;             // samplers
        bool bottomUp = true;
    };
    // A buffer that a pass draws into and shaders read. There are two textures because OpenGL
    // leaves sampling the texture being drawn to undefined: front is read, the other is written,
    // and they change places after the draw.
    struct Target
    {
        std::string name;
        bool persistent = false;
        Texture texture[2];
        int front = 0; // what shaders read
    };
    GLuint program = 0;
    GLuint frameBuffer = 0;
    Texture output;
    std::vector<Value> values;
    std::vector<Target> targets;
    std::vector<Pass> passes;
    // Time of the last Render, from which the next TIMEDELTA is taken. It has no meaning while
    // frameIndex is 0.
    double lastTime = 0.0;
    int frameIndex = 0;

    Value* find(const std::string& name)
    {
        for (Value& value : values)
            if (value.input.name == name)
                return &value;
        return nullptr;
    }
    Target* findTarget(const std::string& name)
    {
        for (Target& target : targets)
            if (target.name == name)
                return &target;
        return nullptr;
    }
};

// Builds everything but the target buffers, whose size depends on values known at Render. From the
// first GL object stored in impl on, an early return leaves the clean-up to the Renderer
// destructor.
std::unique_ptr<Renderer> Renderer::Create(const Composition& composition, int width, int height,
                                           std::string& error)
{
    if (width < 1 || height < 1)
    {
        error = "no size";
        return nullptr;
    }
    std::unique_ptr<Renderer> renderer(new Renderer);
    renderer->width_ = width;
    renderer->height_ = height;
    renderer->impl_ = std::make_unique<Impl>();
    Impl& impl = *renderer->impl_;
    impl.passes = composition.GetPasses();

    // The IMG macros build the size uniform's name by token pasting: IMG_PIXEL(photo, c) divides c
    // by _photo_imgSize to turn pixels into 0..1 coordinates. The sampler lambda below must
    // therefore declare names of just that form.
    std::string preamble = "#version 130\n"
                           "uniform int PASSINDEX;\n"
                           "uniform vec2 RENDERSIZE;\n"
                           "uniform float TIME;\n"
                           "uniform float TIMEDELTA;\n"
                           "uniform vec4 DATE;\n"
                           "uniform int FRAMEINDEX;\n"
                           "varying vec2 isf_FragNormCoord;\n"
                           "#define IMG_SIZE(img) _##img##_imgSize\n"
                           "#define IMG_NORM_PIXEL(img, c) texture2D(img, c)\n"
                           "#define IMG_PIXEL(img, c) texture2D(img, (c) / _##img##_imgSize)\n"
                           "#define IMG_THIS_PIXEL(img) texture2D(img, isf_FragNormCoord)\n"
                           "#define IMG_THIS_NORM_PIXEL(img) texture2D(img, isf_FragNormCoord)\n";
    auto sampler = [&preamble](const std::string& name)
    { preamble += "uniform sampler2D " + name + ";\nuniform vec2 _" + name + "_imgSize;\n"; };
    for (const Input& input : composition.GetInputs())
    {
        Impl::Value value;
        value.input = input;
        // The defaults count as current values until SetValue replaces them.
        value.numbers = input.defaultValue;
        switch (input.type)
        {
        case InputType::Event:
        case InputType::Bool:
            preamble += "uniform bool " + input.name + ";\n";
            break;
        case InputType::Long:
            preamble += "uniform int " + input.name + ";\n";
            break;
        case InputType::Float:
            preamble += "uniform float " + input.name + ";\n";
            break;
        case InputType::Point2D:
            preamble += "uniform vec2 " + input.name + ";\n";
            break;
        case InputType::Color:
            preamble += "uniform vec4 " + input.name + ";\n";
            break;
        case InputType::Image:
        case InputType::Audio:
        case InputType::AudioFFT:
            sampler(input.name);
            break;
        case InputType::Unknown:
            break;
        }
        impl.values.push_back(value);
    }
    // Passes that share a target share one buffer and one declaration: two passes to "blur" add a
    // single sampler2D. The flag is taken from the first of them.
    for (const Pass& pass : impl.passes)
        if (!pass.target.empty() && !impl.findTarget(pass.target))
        {
            Impl::Target target;
            target.name = pass.target;
            target.persistent = pass.persistent;
            impl.targets.push_back(target);
            sampler(pass.target);
        }
    GLuint vertex = Compile(GL_VERTEX_SHADER, kVertexShader, error);
    if (!vertex)
        return nullptr;
    // The #line directive restarts the numbering behind the preamble, so errors point into the
    // composition's text and not into the generated declarations.
    GLuint fragment =
        Compile(GL_FRAGMENT_SHADER, preamble + "#line 1\n" + WithoutVersion(composition.GetShader()), error);
    if (!fragment)
    {
        glDeleteShader(vertex);
        return nullptr;
    }
    impl.program = glCreateProgram();
    glAttachShader(impl.program, vertex);
    glAttachShader(impl.program, fragment);
    glLinkProgram(impl.program);
    // An attached shader is just marked for deletion here and goes with the program.
    glDeleteShader(vertex);
    glDeleteShader(fragment);
    GLint linked = 0;
    glGetProgramiv(impl.program, GL_LINK_STATUS, &linked);
    if (!linked)
    {
        char log[2048] = {};
        glGetProgramInfoLog(impl.program, sizeof log - 1, nullptr, log);
        error = log;
        return nullptr;
    }
    // Images start as one transparent pixel, audio as one silent sample.
    const uint8_t clear[4] = {0, 0, 0, 0};
    const float silence = 0.0f;
    // Gives each sampler a complete texture, so that a Render before the first SetImage or
    // SetValue has something to read.
    for (Impl::Value& value : impl.values)
        if (value.input.type == InputType::Image)
            MakeTexture(value.texture, 1, 1, GL_RGBA, GL_BGRA, GL_UNSIGNED_BYTE, clear);
        else if (IsSampler(value.input.type))
            MakeTexture(value.texture, 1, 1, GL_R32F, GL_RED, GL_FLOAT, &silence);
    // No data is given, so the content is undefined until the first Render.
    MakeTexture(impl.output, width, height, GL_RGBA, GL_BGRA, GL_UNSIGNED_BYTE, nullptr);
    glGenFramebuffers(1, &impl.frameBuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, impl.frameBuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, impl.output.name, 0);
    // Checked once here for the output's format and size. Frame buffer 0 is left bound afterwards,
    // whatever was bound before.
    const GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (status != GL_FRAMEBUFFER_COMPLETE)
    {
        error = "output frame buffer incomplete";
        return nullptr;
    }
    return renderer;
}

// Copes with a renderer that Create gave up halfway, since names still 0 are skipped.
Renderer::~Renderer()
{
    if (!impl_)
        return;
    for (Impl::Value& value : impl_->values)
        if (value.texture.name)
            glDeleteTextures(1, &value.texture.name);
    for (Impl::Target& target : impl_->targets)
        for (Texture& texture : target.texture)
            if (texture.name)
                glDeleteTextures(1, &texture.name);
    if (impl_->output.name)
        glDeleteTextures(1, &impl_->output.name);
    if (impl_->frameBuffer)
        glDeleteFramebuffers(1, &impl_->frameBuffer);
    if (impl_->program)
        glDeleteProgram(impl_->program);
}

// Takes effect at the next Render. False, with the old value kept, for an unknown name, a count
// that does not fit the type, or an image input, which goes through SetImage.
bool Renderer::SetValue(const std::string& name, const double* values, int count)
{
    Impl::Value* value = impl_->find(name);
    if (!value || count < 0 || (count > 0 && !values))
        return false;
    switch (value->input.type)
    {
    case InputType::Event:
    case InputType::Bool:
    case InputType::Long:
    case InputType::Float:
        if (count != 1)
            return false;
        break;
    case InputType::Point2D:
        if (count != 2)
            return false;
        break;
    case InputType::Color:
        if (count != 3 && count != 4)
            return false;
        break;
    case InputType::Audio:
    case InputType::AudioFFT:
    {
        if (count < 1)
            return false;
        // Samples become a texture of count x 1 floats right away, so the shader sees the number
        // of samples as the width in the size uniform. numbers is not touched.
        std::vector<float> samples(values, values + count);
        MakeTexture(value->texture, count, 1, GL_R32F, GL_RED, GL_FLOAT, samples.data());
        return true;
    }
    default:
        return false;
    }
    value->numbers.assign(values, values + count);
    // Three components get an opaque alpha: 0.2, 0.4, 0.6 is stored as 0.2, 0.4, 0.6, 1.
    if (value->input.type == InputType::Color && count == 3)
        value->numbers.push_back(1.0);
    return true;
}

bool Renderer::SetImage(const std::string& name, const uint8_t* pixels, int width, int height, int stride,
                        bool bottomUp)
{
    Impl::Value* value = impl_->find(name);
    if (!value || value->input.type != InputType::Image || !pixels || width < 1 || height < 1 ||
        stride < width * 4)
        return false;
    // OpenGL wants the row length in pixels: a stride of 7680 bytes is 1920. The stride must thus
    // be a whole number of 4-byte pixels.
    glPixelStorei(GL_UNPACK_ROW_LENGTH, stride / 4);
    if (!bottomUp)
    {
        // Rows given top first are turned over so that texture row 0 is the picture's bottom.
        std::vector<uint8_t> turned(static_cast<size_t>(width) * 4 * static_cast<size_t>(height));
        // With a height of 3 the source rows are taken in the order 2, 1, 0. The copy drops the
        // padding at the row ends.
        for (int y = 0; y < height; ++y)
            std::memcpy(&turned[static_cast<size_t>(y) * width * 4],
                        pixels + static_cast<size_t>(height - 1 - y) * stride,
                        static_cast<size_t>(width) * 4);
        // The turned rows are packed tightly, so the caller's stride must not apply to this
        // upload.
        glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
        MakeTexture(value->texture, width, height, GL_RGBA, GL_BGRA, GL_UNSIGNED_BYTE, turned.data());
    }
    else
        MakeTexture(value->texture, width, height, GL_RGBA, GL_BGRA, GL_UNSIGNED_BYTE, pixels);
    // The setting belongs to the context and would skew later uploads, such as those of SetValue.
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    return true;
}

bool Renderer::Render(double time)
{
    Impl& impl = *impl_;
    std::vector<std::pair<std::string, double>> numbers;
    // Size expressions see one number for each input, its first: the x of a point, the red of a
    // colour. Inputs without numbers are unknown names there.
    for (const Impl::Value& value : impl.values)
        if (!value.numbers.empty())
            numbers.emplace_back(value.input.name, value.numbers[0]);
    // The frame buffer and the viewport are put back at the end. The tests and blending switched
    // off below stay off, and no program is left in use.
    GLint previousFrameBuffer = 0, viewport[4] = {};
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previousFrameBuffer);
    glGetIntegerv(GL_VIEWPORT, viewport);
    glUseProgram(impl.program);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    glDisable(GL_SCISSOR_TEST);
    // A uniform that the shader does not use has location -1, which the glUniform calls ignore, so
    // no caller needs to check.
    auto uniform = [&impl](const std::string& name)
    { return glGetUniformLocation(impl.program, name.c_str()); };
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    glUniform1f(uniform("TIME"), static_cast<float>(time));
    // 0 on the first frame, then the step since the last one: 2.0 followed by 2.5 gives 0.5.
    glUniform1f(uniform("TIMEDELTA"), static_cast<float>(impl.frameIndex == 0 ? 0.0 : time - impl.lastTime));
    glUniform1i(uniform("FRAMEINDEX"), impl.frameIndex);
    // Year, month from 1, day, and seconds since local midnight: 13:30:05 gives 48605.
    glUniform4f(uniform("DATE"), static_cast<float>(local.tm_year + 1900),
                static_cast<float>(local.tm_mon + 1), static_cast<float>(local.tm_mday),
                static_cast<float>(local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec));
    int unit = 0;
    // Gives the texture the next free unit and sets both uniforms that the sampler declaration in
    // Create made.
    auto bindSampler = [&](const std::string& name, const Texture& texture)
    {
        glActiveTexture(GL_TEXTURE0 + unit);
        glBindTexture(GL_TEXTURE_2D, texture.name);
        glUniform1i(uniform(name), unit);
        glUniform2f(uniform("_" + name + "_imgSize"), static_cast<float>(texture.width),
                    static_cast<float>(texture.height));
        ++unit;
    };
    // Set once for all passes, as uniforms keep their value while the program stays the same.
    // Nothing here resets an event, so it stays on until SetValue turns it off.
    for (const Impl::Value& value : impl.values)
    {
        const GLint at = uniform(value.input.name);
        const std::vector<double>& v = value.numbers;
        switch (value.input.type)
        {
        case InputType::Event:
        case InputType::Bool:
            glUniform1i(at, !v.empty() && v[0] != 0.0 ? 1 : 0);
            break;
        case InputType::Long:
            // Rounded to the nearest whole number, so 2.6 is sent as 3.
            glUniform1i(at, v.empty() ? 0 : static_cast<int>(std::lround(v[0])));
            break;
        case InputType::Float:
            glUniform1f(at, v.empty() ? 0.0f : static_cast<float>(v[0]));
            break;
        case InputType::Point2D:
            glUniform2f(at, v.size() > 0 ? static_cast<float>(v[0]) : 0.0f,
                        v.size() > 1 ? static_cast<float>(v[1]) : 0.0f);
            break;
        case InputType::Color:
            glUniform4f(at, v.size() > 0 ? static_cast<float>(v[0]) : 0.0f,
                        v.size() > 1 ? static_cast<float>(v[1]) : 0.0f,
                        v.size() > 2 ? static_cast<float>(v[2]) : 0.0f,
                        v.size() > 3 ? static_cast<float>(v[3]) : 1.0f);
            break;
        case InputType::Image:
        case InputType::Audio:
        case InputType::AudioFFT:
            bindSampler(value.input.name, value.texture);
            break;
        case InputType::Unknown:
            break;
        }
    }
    // Input textures keep their units for the whole frame, while targets are bound anew for each
    // pass because their front texture changes. With two images and one target, the images hold
    // units 0 and 1 and the target unit 2.
    const int firstTargetUnit = unit;
    bool ok = true;
    for (size_t p = 0; p < impl.passes.size(); ++p)
    {
        const Pass& pass = impl.passes[p];
        unit = firstTargetUnit;
        // All targets are bound in each pass, so a later pass reads what an earlier one has just
        // drawn.
        for (const Impl::Target& target : impl.targets)
            bindSampler(target.name, target.texture[target.front]);
        glUniform1i(uniform("PASSINDEX"), static_cast<int>(p));
        Impl::Target* target = pass.target.empty() ? nullptr : impl.findTarget(pass.target);
        int w = width_, h = height_;
        if (target)
        {
            // Both expressions start from the output's size, not from that of the pass before. One
            // that is empty or fails leaves the output's size. Fractions are cut: WIDTH / 3 at
            // 1280 gives 426, and a result under 1 becomes 1.
            double value = 0;
            if (!pass.width.empty() && EvaluateExpression(pass.width, width_, height_, numbers, value))
                w = std::clamp(static_cast<int>(value), 1, 16384);
            if (!pass.height.empty() && EvaluateExpression(pass.height, width_, height_, numbers, value))
                h = std::clamp(static_cast<int>(value), 1, 16384);
            // A reference, because the loop below may still create this texture; its name is read
            // after that.
            Texture& write = target->texture[1 - target->front];
            for (Texture& texture : target->texture)
                if (texture.width != w || texture.height != h)
                {
                    // Persistent buffers start cleared; a new size starts them again.
                    std::vector<float> zeros(static_cast<size_t>(w) * static_cast<size_t>(h) * 4, 0.0f);
                    // Floating-point storage lets passes keep negative values and values above 1
                    // from frame to frame, which the output's format would clamp.
                    MakeTexture(texture, w, h, GL_RGBA32F, GL_RGBA, GL_FLOAT, zeros.data());
                }
            glBindFramebuffer(GL_FRAMEBUFFER, impl.frameBuffer);
            glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, write.name, 0);
        }
        else
        {
            glBindFramebuffer(GL_FRAMEBUFFER, impl.frameBuffer);
            glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, impl.output.name, 0);
        }
        glViewport(0, 0, w, h);
        // The size of this pass's buffer, which differs from the output's when the target has a
        // size of its own.
        glUniform2f(uniform("RENDERSIZE"), static_cast<float>(w), static_cast<float>(h));
        // Two triangles that cover the whole viewport, so the fragment shader runs for each pixel.
        glBegin(GL_TRIANGLE_STRIP);
        glVertex2f(-1.0f, -1.0f);
        glVertex2f(1.0f, -1.0f);
        glVertex2f(-1.0f, 1.0f);
        glVertex2f(1.0f, 1.0f);
        glEnd();
        if (target)
            target->front = 1 - target->front;
    }
    // The output stays attached for the read-back.
    glBindFramebuffer(GL_FRAMEBUFFER, impl.frameBuffer);
    // The last pass may have left a target attached. ReadPixels and users of GetOutputFrameBuffer
    // expect the output here.
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, impl.output.name, 0);
    // unit still counts all samplers bound in the last pass. Going downwards leaves texture unit 0
    // active, the OpenGL default.
    for (int u = unit - 1; u >= 0; --u)
    {
        glActiveTexture(GL_TEXTURE0 + u);
        glBindTexture(GL_TEXTURE_2D, 0);
    }
    glUseProgram(0);
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previousFrameBuffer));
    glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
    impl.lastTime = time;
    ++impl.frameIndex;
    // The error flag belongs to the context, so an error left over from an earlier GL call makes
    // this false as well.
    ok = glGetError() == GL_NO_ERROR && ok;
    return ok;
}

// Writes BGRA rows with the bottom row first, as OpenGL stores them. Bytes between the end of a
// row and the stride are not written.
bool Renderer::ReadPixels(uint8_t* pixels, int stride) const
{
    if (!pixels || stride < width_ * 4)
        return false;
    GLint previous = 0;
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &previous);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, impl_->frameBuffer);
    // Counted in pixels, as in SetImage, and put back to 0 below so that other read-backs do not
    // inherit it.
    glPixelStorei(GL_PACK_ROW_LENGTH, stride / 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glReadPixels(0, 0, width_, height_, GL_BGRA, GL_UNSIGNED_BYTE, pixels);
    glPixelStorei(GL_PACK_ROW_LENGTH, 0);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(previous));
    return glGetError() == GL_NO_ERROR;
}

// The name stays the same for the renderer's whole life, which also owns it, so the caller must
// not delete it.
unsigned int Renderer::GetOutputTexture() const
{
    return impl_->output.name;
}

// The output texture is attached to it after Create and again after each Render. It belongs to the
// renderer.
unsigned int Renderer::GetOutputFrameBuffer() const
{
    return impl_->frameBuffer;
}

} // namespace ISF
