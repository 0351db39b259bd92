#pragma once

// The kind a source reports; also the index of the registry's frame sizers (slot 4 is the
// generator textures' and is never reported by a source).
enum VisualSourceType
{
    VST_Image = 0,
    VST_Movie = 1,
    VST_Live = 2,
    VST_Flash = 3,
    VST_GeneratorTexture = 4
};
