/*{
    "DESCRIPTION": "A field of one colour, brighter towards the top",
    "CREDIT": "Morvane",
    "CATEGORIES": ["Generator"],
    "INPUTS": [
        {"NAME": "color", "TYPE": "color", "DEFAULT": [0.0, 0.4, 1.0, 1.0]},
        {"NAME": "gradient", "TYPE": "float", "MIN": 0.0, "MAX": 1.0, "DEFAULT": 0.0}
    ]
}*/
void main()
{
    float light = mix(1.0, isf_FragNormCoord.y, gradient);
    gl_FragColor = vec4(color.rgb * light, 1.0);
}
