/*
 * Creates the ImageSource for GIF pictures and supplies the handler code, space-padded to four
 * characters.
 */
#include "Services/VisualSources/ImageLoaders/GIFLoader.h"

#include "Framework/FourCC.h"
#include "Services/VisualSources/ImageLoaders/ImageSource.h"

VisualSource* GIFLoader::CreateSource(const Path& path) const
{
    return new ImageSource(path, FILETYPE_GIF);
}

int32_t GIFLoader::GetFourCC() const
{
    return MakeFourCC("GIF ");
}
