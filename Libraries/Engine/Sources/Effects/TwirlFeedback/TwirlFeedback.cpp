/*
 * Names the effect and makes its processor, or null while no renderer is set.
 */
#include "Effects/TwirlFeedback/TwirlFeedback.h"

#include "Effects/TwirlFeedback/TwirlFeedbackProcessor.h"

TwirlFeedback::TwirlFeedback() : BuiltInEffect(L"Twirl Feedback")
{
    requiredGPULevel_ = 0;
}

Processor* TwirlFeedback::CreateProcessor()
{
    return renderer_ ? new TwirlFeedbackProcessor(*renderer_) : nullptr;
}
