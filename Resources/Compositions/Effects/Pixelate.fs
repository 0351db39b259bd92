/*{
    "DESCRIPTION": "Large square pixels",
    "CREDIT": "Morvane",
    "CATEGORIES": ["Stylize"],
    "INPUTS": [
        {"NAME": "inputImage", "TYPE": "image"},
        {"NAME": "cells", "TYPE": "float", "MIN": 4.0, "MAX": 128.0, "DEFAULT": 32.0}
    ]
}*/
void main()
{
    vec2 grid = vec2(cells, cells * RENDERSIZE.y / RENDERSIZE.x);
    vec2 at = (floor(isf_FragNormCoord * grid) + 0.5) / grid;
    gl_FragColor = IMG_NORM_PIXEL(inputImage, at);
}
