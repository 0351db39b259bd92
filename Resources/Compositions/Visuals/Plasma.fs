/*{
    "DESCRIPTION": "Moving plasma of three sine fields",
    "CREDIT": "Morvane",
    "CATEGORIES": ["Generator"],
    "INPUTS": [
        {"NAME": "speed", "TYPE": "float", "MIN": 0.0, "MAX": 4.0, "DEFAULT": 1.0},
        {"NAME": "scale", "TYPE": "float", "MIN": 1.0, "MAX": 20.0, "DEFAULT": 6.0},
        {"NAME": "tint", "TYPE": "color", "DEFAULT": [1.0, 0.5, 0.2, 1.0]}
    ]
}*/
void main()
{
    vec2 p = (isf_FragNormCoord - 0.5) * scale;
    float t = TIME * speed;
    float v = sin(p.x + t) + sin(p.y * 0.7 - t * 1.3) + sin(length(p) * 1.5 - t * 0.7);
    vec3 c = 0.5 + 0.5 * cos(vec3(0.0, 2.1, 4.2) + v * 1.6);
    gl_FragColor = vec4(c * tint.rgb + (1.0 - tint.rgb) * c * 0.3, 1.0);
}
