/*
 * Passes one fixed six-byte message to the concrete device's raw send.
 */
#include "Services/MidiOutDevice.h"

void MidiOutDevice::SendEnquiry()
{
    static const unsigned char request[6] = {0xF0, 0x7E, 0x7F, 0x06, 0x01, 0xF7};
    SendSYSEXBuffer(request, 6);
}
