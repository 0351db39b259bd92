/*{
    "DESCRIPTION": "The left half of the picture mirrored onto the right",
    "CREDIT": "Morvane",
    "CATEGORIES": ["Distortion Effect"],
    "INPUTS": [
        {"NAME": "inputImage", "TYPE": "image"},
        {"NAME": "vertical", "TYPE": "bool", "DEFAULT": false}
    ]
}*/
void main()
{
    vec2 at = isf_FragNormCoord;
    if (vertical)
        at.y = at.y > 0.5 ? 1.0 - at.y : at.y;
    else
        at.x = at.x > 0.5 ? 1.0 - at.x : at.x;
    gl_FragColor = IMG_NORM_PIXEL(inputImage, at);
}
