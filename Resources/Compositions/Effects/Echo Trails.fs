/*{
    "DESCRIPTION": "The picture over a fading copy of the frames before it",
    "CREDIT": "Morvane",
    "CATEGORIES": ["Blur"],
    "INPUTS": [
        {"NAME": "inputImage", "TYPE": "image"},
        {"NAME": "decay", "TYPE": "float", "MIN": 0.0, "MAX": 0.98, "DEFAULT": 0.85},
        {"NAME": "brighten", "TYPE": "bool", "DEFAULT": false}
    ],
    "PASSES": [
        {"TARGET": "trails", "PERSISTENT": true},
        {}
    ]
}*/
void main()
{
    vec4 picture = IMG_THIS_PIXEL(inputImage);
    vec4 before = IMG_THIS_PIXEL(trails);
    vec4 mixed = max(picture, before * decay);
    if (PASSINDEX == 0)
        gl_FragColor = mixed;
    else
        gl_FragColor = brighten ? min(mixed * 1.3, 1.0) : mixed;
}
