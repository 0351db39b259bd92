#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// What the command loop needs of a composition player: the real one draws with OpenGL into shared
// surfaces, tests hand the loop a substitute.
class I_CompositionPlayer
{
public:
    virtual ~I_CompositionPlayer() = default;
    virtual void setInputImage(uint32_t surfaceId) = 0;
    virtual void renderForTime(double time) = 0;
    // The surface of the slot the last render landed on, drawn into or not; 0 when the slot has none.
    virtual uint32_t currentSurfaceID() = 0;
    virtual int hasInput() = 0;
    virtual int numInputs() = 0;
    // Fills the zeroed buffers (each `length` bytes) for the input at `index`.
    virtual void getInputNameAndType(int index, char* name, char* type, char* minimum, char* maximum,
                                     int length) = 0;
    virtual void setInput(const std::string& key, double value) = 0;
    // Null: the text could not be decoded, the input gets no value.
    virtual void setInput(const std::string& key, const std::string* text) = 0;
    virtual void setInputColor(const std::string& key, double red, double green, double blue,
                               double alpha) = 0;
    virtual void setInput(const std::string& key, const std::vector<double>& values) = 0;
    // A structure with the one member "name".
    virtual void setInputDictionary(const std::string& key, const std::string& name) = 0;
};

using CompositionPlayerFactory = std::function<std::unique_ptr<I_CompositionPlayer>(
    const std::string& path, uint64_t width, uint64_t height)>;
