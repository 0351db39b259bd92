/*
 * Declares the SysImage that works on wxImage; it adds no fields, and an image from NewImage is
 * given back through DeleteImage.
 */
#pragma once

#include "System/SysImage.h"

class WXWSysImage : public SysImage
{
public:
    wxImage* NewImage() override;
    void DeleteImage(wxImage* image) override;
    bool Create(wxImage& image, int width, int height) override;
    bool IsOk(const wxImage& image) override;
    int GetWidth(const wxImage& image) override;
    int GetHeight(const wxImage& image) override;
    unsigned char* GetData(wxImage& image) override;
    const unsigned char* GetData(const wxImage& image) override;
};
