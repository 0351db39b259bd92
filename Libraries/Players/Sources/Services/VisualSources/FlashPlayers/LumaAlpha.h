#pragma once

// Keys a 32-bit blue, green, red, alpha picture by its brightness: alpha becomes
// (2 × blue + green + red) / 4 for every pixel, the colour stays. Subtitle movies are drawn light on
// dark and shown over other layers this way.
void ApplyLumaAlpha(unsigned char* pixels, int width, int height, int rowBytes);
