/*
 * Opens a MIDI output in two steps, Init then Start, and closes it in reverse; any failure clears
 * output_, so closeInterface then does nothing and another attempt needs SetInterface first.
 */
#include "Application/Feedback/MidiFeedbackDevice.h"

#include "Services/MidiOutDevice.h"

bool MidiFeedbackDevice::initInterface()
{
    if (!output_)
        return false;
    if (output_->Init())
    {
        if (output_->Start())
            return true;
        output_->Close();
    }
    output_ = nullptr;
    return false;
}

void MidiFeedbackDevice::closeInterface()
{
    if (!output_)
        return;
    output_->Stop();
    output_->Close();
    output_ = nullptr;
}
