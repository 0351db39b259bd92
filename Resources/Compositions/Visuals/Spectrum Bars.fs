/*{
    "DESCRIPTION": "Sixteen bars following the audio spectrum",
    "CREDIT": "Morvane",
    "CATEGORIES": ["Generator", "Audio"],
    "INPUTS": [
        {"NAME": "spectrum", "TYPE": "audioFFT"},
        {"NAME": "gain", "TYPE": "float", "MIN": 0.0, "MAX": 8.0, "DEFAULT": 2.0},
        {"NAME": "barColor", "TYPE": "color", "DEFAULT": [0.2, 1.0, 0.4, 1.0]}
    ]
}*/
void main()
{
    float bands = 16.0;
    float band = floor(isf_FragNormCoord.x * bands);
    float level = clamp(IMG_NORM_PIXEL(spectrum, vec2((band + 0.5) / bands, 0.5)).r * gain, 0.0, 1.0);
    float inside = step(isf_FragNormCoord.y, level) * step(0.1, fract(isf_FragNormCoord.x * bands));
    gl_FragColor = vec4(barColor.rgb * inside, 1.0);
}
