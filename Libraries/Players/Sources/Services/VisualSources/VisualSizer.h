#pragma once

// The working-size rule of one kind of source, provided by the render graph.
class VisualSizer
{
public:
    virtual ~VisualSizer() = default;
    // Replaces a size by the size a source of this kind should work at.
    virtual void Size(int& width, int& height) = 0;
};
