/*
 * Creates the ImageSource for PNG pictures and supplies the handler code, space-padded to four
 * characters.
 */
#include "Services/VisualSources/ImageLoaders/PNGLoader.h"

#include "Framework/FourCC.h"
#include "Services/VisualSources/ImageLoaders/ImageSource.h"

VisualSource* PNGLoader::CreateSource(const Path& path) const
{
    return new ImageSource(path, FILETYPE_PNG);
}

int32_t PNGLoader::GetFourCC() const
{
    return MakeFourCC("PNG ");
}
