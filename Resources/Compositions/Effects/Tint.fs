/*{
    "DESCRIPTION": "Mixes the picture with a colour",
    "CREDIT": "Morvane",
    "CATEGORIES": ["Color Effect"],
    "INPUTS": [
        {"NAME": "inputImage", "TYPE": "image"},
        {"NAME": "amount", "TYPE": "float", "MIN": 0.0, "MAX": 1.0, "DEFAULT": 0.5},
        {"NAME": "tint", "TYPE": "color", "DEFAULT": [1.0, 0.0, 0.0, 1.0]}
    ]
}*/
void main()
{
    vec4 picture = IMG_THIS_PIXEL(inputImage);
    gl_FragColor = vec4(mix(picture.rgb, tint.rgb, amount), picture.a);
}
