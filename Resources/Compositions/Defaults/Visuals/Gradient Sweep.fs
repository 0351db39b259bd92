/*{
    "DESCRIPTION": "Two colours sweeping across the picture",
    "CREDIT": "Morvane",
    "CATEGORIES": ["Generator"],
    "INPUTS": [
        {"NAME": "first", "TYPE": "color", "DEFAULT": [1.0, 0.1, 0.5, 1.0]},
        {"NAME": "second", "TYPE": "color", "DEFAULT": [0.1, 0.3, 1.0, 1.0]},
        {"NAME": "speed", "TYPE": "float", "MIN": 0.0, "MAX": 4.0, "DEFAULT": 0.5},
        {"NAME": "angle", "TYPE": "point2D", "DEFAULT": [1.0, 0.3]}
    ]
}*/
void main()
{
    vec2 direction = normalize(angle + vec2(1e-4));
    float along = dot(isf_FragNormCoord - 0.5, direction);
    float wave = 0.5 + 0.5 * sin(along * 6.2832 + TIME * speed * 3.0);
    gl_FragColor = vec4(mix(first.rgb, second.rgb, wave), 1.0);
}
