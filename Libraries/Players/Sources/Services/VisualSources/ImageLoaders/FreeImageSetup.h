#pragma once

// FreeImage, set up once per process for the still pictures the program reads: JPEG, BMP, GIF and
// PNG. Every other FreeImage decoder (camera raw, PSD, EXR, JPEG 2000 …) is switched off, so a
// file of another kind, whatever its name, is refused rather than handed to a decoder nobody
// asked for; it also spares every load the format probes of those decoders.
namespace FreeImageSetup
{
void Initialise();
} // namespace FreeImageSetup
