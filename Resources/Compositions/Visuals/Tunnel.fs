/*{
    "DESCRIPTION": "Rings flying towards the viewer",
    "CREDIT": "Morvane",
    "CATEGORIES": ["Generator"],
    "INPUTS": [
        {"NAME": "speed", "TYPE": "float", "MIN": 0.0, "MAX": 4.0, "DEFAULT": 1.0},
        {"NAME": "rings", "TYPE": "long", "VALUES": [4, 8, 16, 32], "LABELS": ["4", "8", "16", "32"], "DEFAULT": 8},
        {"NAME": "twist", "TYPE": "bool", "DEFAULT": true}
    ]
}*/
void main()
{
    vec2 p = (isf_FragNormCoord - 0.5) * vec2(RENDERSIZE.x / RENDERSIZE.y, 1.0);
    float r = length(p) + 1e-4;
    float a = atan(p.y, p.x);
    float depth = 1.0 / r + TIME * speed;
    float ring = 0.5 + 0.5 * sin(depth * float(rings));
    float spoke = twist ? 0.5 + 0.5 * sin(a * 6.0 + depth) : 1.0;
    gl_FragColor = vec4(vec3(ring * spoke) * min(r * 3.0, 1.0) * vec3(0.6, 0.8, 1.0), 1.0);
}
