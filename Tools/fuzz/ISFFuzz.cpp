// Whatever a composition file holds, the ISF reader parses it or refuses it with a reason, and the
// pass size expressions evaluate or are refused.
#include "ISF/ISFComposition.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::string error;
    std::unique_ptr<ISF::Composition> composition = ISF::Composition::Parse(text, error);
    if (!composition && error.empty())
        std::abort(); // a refusal always says why
    if (composition)
        for (const ISF::Pass& pass : composition->GetPasses())
        {
            double value = 0;
            ISF::EvaluateExpression(pass.width, 640, 480, {{"amount", 0.5}}, value);
            ISF::EvaluateExpression(pass.height, 640, 480, {}, value);
        }
    return 0;
}
