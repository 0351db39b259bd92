#pragma once

#include <memory>
#include <string>
#include <vector>

#include "../ShaderFX/ShaderFXTestSupport.h"
#include "Generators/Generator.h"
#include "Graph/Base/GraphInitParams.h"

#include "Services/TempoSource.h"

// A tempo source whose tempo and beat the test sets.
class SteeredTempo : public TempoSource
{
public:
    ~SteeredTempo() = default;
    float GetTempo() override { return tempo; }
    bool IsBeatTime() override { return beat; }
    bool Trigger() override { return beat; }
    float tempo = 120.0f;
    bool beat = false;
};

// The generators' test ground: the effect tests' services, the built-in modules and cameras, a
// still-image loader, descriptions written into the test's folder (the "gen:" folder), a tempo
// source the test beats, and frames drawn with the offscreen renderer.
class GeneratorTest : public ShaderFXTest
{
protected:
    static void SetUpTestSuite();
    void SetUp() override;
    void TearDown() override;

    // Writes "<name>.xml" with the text and loads it as a description (null when the load fails).
    std::unique_ptr<Generator> Load(const std::string& name, const std::string& xml);
    // A description of one pass of a module with parameters (each "name = value").
    static std::string OnePass(const std::string& module, const std::vector<std::string>& parameters,
                               const std::string& textures = "<picture name=\"p\" file=\"p.png\"/>",
                               const std::string& cameras = "", const std::string& passAttributes = "");
    // A picture of the test's folder made by ImageMagick ("-size 8x8 xc:red").
    bool Picture(const std::string& file, const std::string& recipe);
    // Graph-initialised with the test renderer and started; false when either fails.
    bool Run(Generator& generator);
    // One frame at a time, read back from the generator's picture.
    std::vector<uint32_t> Frame(Generator& generator, double time);
    void Beat(bool beat);
    void Tempo(float bpm);

    GraphInitParams params_;
    std::unique_ptr<SteeredTempo> tempo_;
};
