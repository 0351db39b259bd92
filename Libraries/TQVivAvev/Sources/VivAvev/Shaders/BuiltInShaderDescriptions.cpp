/*
 * Holds two XML documents as raw string constants, each pairing a set of named shader sources with
 * a set of passes; nothing is executed here. A pass picks one vertex and one pixel shader by their
 * name attributes, so renaming a shader means changing each pass that refers to it. Where a pass
 * carries a comma-separated defines list, the names match #ifdef branches in the sources, which
 * lets one source such as ps_masked serve many passes. The two shaders of a pass meet through
 * their varyings, whose names and types must agree for the GLSL program to link. Positions are row
 * vectors multiplied from the left wherever a matrix is used.
 */
#include "VivAvev/Shaders/ShaderProgramPool.h"

// The descriptions compiled into the program: the default programs and the bitmap font's program.
namespace VivAvev
{

// In ps_masked the mask's level m is the mean of its red, green and blue, and the steps run as
// mask, checker, flash, so a flash value of 1 hides the checker too. With m = 0.25 and an opaque
// texel, PS_TRANSMASK scales all four channels and leaves alpha 0.25, while PS_BLACKMASK darkens
// the colour to a quarter but keeps alpha at max(1, 0.75) = 1. The #ifdef tests are resolved when
// the GLSL is compiled, so each combination of defines needs its own pass. Sources sit in CDATA so
// that < and & need no escaping; a source must not contain the CDATA end marker.
const char* const kDefaultShaderDescription = R"SHADERFX(
<?xml version="1.0" encoding="UTF-8"?>
<shader_fx>
  <shaders>
    <vertex_shader name="vs_positiononly">
      <HLSL_code profile="vs_3_0"><![CDATA[// compiled by the Direct3D renderer only]]></HLSL_code>
      <GLSL_code profile="GLSL110"><![CDATA[
uniform mat4 g_mWorldViewProjection;
attribute vec4 POSITION;
void main() { gl_Position = POSITION * g_mWorldViewProjection; }
]]></GLSL_code>
    </vertex_shader>
    <vertex_shader name="vs_ide_positiononly">
      <HLSL_code profile="vs_3_0"><![CDATA[// compiled by the Direct3D renderer only]]></HLSL_code>
      <GLSL_code profile="GLSL110"><![CDATA[
attribute vec4 POSITION;
void main() { gl_Position = POSITION; }
]]></GLSL_code>
    </vertex_shader>
    <vertex_shader name="vs_textured">
      <HLSL_code profile="vs_3_0"><![CDATA[// compiled by the Direct3D renderer only]]></HLSL_code>
      <GLSL_code profile="GLSL110"><![CDATA[
uniform mat4 g_mWorldViewProjection;
uniform mat4 g_mTexcoords;
attribute vec4 POSITION;
attribute vec2 TEXCOORD;
varying vec2 vVaryingTexcoords;
void main()
{
    gl_Position = POSITION * g_mWorldViewProjection;
#ifdef VS_TEXCOORDCORRECTION
    vVaryingTexcoords = (vec4(TEXCOORD.x, 1.0 - TEXCOORD.y, 0.0, 1.0) * g_mTexcoords).xy;
#else
    vVaryingTexcoords = vec2(TEXCOORD.x, 1.0 - TEXCOORD.y);
#endif
}
]]></GLSL_code>
    </vertex_shader>
    <vertex_shader name="vs_textured_rect">
      <HLSL_code profile="vs_3_0"><![CDATA[// compiled by the Direct3D renderer only]]></HLSL_code>
      <GLSL_code profile="GLSL110"><![CDATA[
uniform mat4 g_mWorldViewProjection;
uniform mat4 g_mTexcoords;
uniform vec2 g_mTexSize0;
attribute vec4 POSITION;
attribute vec2 TEXCOORD;
varying vec2 vVaryingTexcoords;
void main()
{
    gl_Position = POSITION * g_mWorldViewProjection;
#ifdef VS_TEXCOORDCORRECTION
    vec2 u = (vec4(TEXCOORD.x, TEXCOORD.y, 0.0, 1.0) * g_mTexcoords).xy;
    u.y = 1.0 - u.y;
    vVaryingTexcoords = u * g_mTexSize0;
#else
    vVaryingTexcoords = vec2(TEXCOORD.x, 1.0 - TEXCOORD.y) * g_mTexSize0;
#endif
}
]]></GLSL_code>
    </vertex_shader>
    <vertex_shader name="vs_doubletextured">
      <HLSL_code profile="vs_3_0"><![CDATA[// compiled by the Direct3D renderer only]]></HLSL_code>
      <GLSL_code profile="GLSL110"><![CDATA[
uniform mat4 g_mWorldViewProjection;
uniform mat4 g_mTexcoords;
attribute vec4 POSITION;
attribute vec2 TEXCOORD;
attribute vec2 TEXCOORD1;
varying vec2 vVaryingTexcoords;
varying vec2 vVaryingTexcoords1;
void main()
{
    gl_Position = POSITION * g_mWorldViewProjection;
#ifdef VS_TEXCOORDCORRECTION
    vVaryingTexcoords = (vec4(TEXCOORD.x, 1.0 - TEXCOORD.y, 0.0, 1.0) * g_mTexcoords).xy;
#else
    vVaryingTexcoords = vec2(TEXCOORD.x, 1.0 - TEXCOORD.y);
#endif
    vVaryingTexcoords1 = vec2(TEXCOORD1.x, 1.0 - TEXCOORD1.y);
}
]]></GLSL_code>
    </vertex_shader>
    <vertex_shader name="vs_doubletextured_rect">
      <HLSL_code profile="vs_3_0"><![CDATA[// compiled by the Direct3D renderer only]]></HLSL_code>
      <GLSL_code profile="GLSL110"><![CDATA[
uniform mat4 g_mWorldViewProjection;
uniform mat4 g_mTexcoords;
uniform vec2 g_mTexSize0;
attribute vec4 POSITION;
attribute vec2 TEXCOORD;
attribute vec2 TEXCOORD1;
varying vec2 vVaryingTexcoords;
varying vec2 vVaryingTexcoords1;
void main()
{
    gl_Position = POSITION * g_mWorldViewProjection;
#ifdef VS_TEXCOORDCORRECTION
    vec2 u = (vec4(TEXCOORD.x, TEXCOORD.y, 0.0, 1.0) * g_mTexcoords).xy;
    u.y = 1.0 - u.y;
    vVaryingTexcoords = u * g_mTexSize0;
#else
    vVaryingTexcoords = vec2(TEXCOORD.x, 1.0 - TEXCOORD.y) * g_mTexSize0;
#endif
    vVaryingTexcoords1 = TEXCOORD1;
}
]]></GLSL_code>
    </vertex_shader>
    <vertex_shader name="vs_ide_textured">
      <HLSL_code profile="vs_3_0"><![CDATA[// compiled by the Direct3D renderer only]]></HLSL_code>
      <GLSL_code profile="GLSL110"><![CDATA[
attribute vec4 POSITION;
attribute vec2 TEXCOORD;
varying vec2 vVaryingTexcoords;
void main() { gl_Position = POSITION; vVaryingTexcoords = vec2(TEXCOORD.x, 1.0 - TEXCOORD.y); }
]]></GLSL_code>
    </vertex_shader>
    <vertex_shader name="vs_ide_textured_rect">
      <HLSL_code profile="vs_3_0"><![CDATA[// compiled by the Direct3D renderer only]]></HLSL_code>
      <GLSL_code profile="GLSL110"><![CDATA[
uniform vec2 TEXSIZE;
attribute vec4 POSITION;
attribute vec2 TEXCOORD;
varying vec2 vVaryingTexcoords;
void main() { gl_Position = POSITION; vVaryingTexcoords = vec2(TEXCOORD.x, TEXSIZE.y - TEXCOORD.y); }
]]></GLSL_code>
    </vertex_shader>
    <vertex_shader name="vs_colored">
      <HLSL_code profile="vs_3_0"><![CDATA[// compiled by the Direct3D renderer only]]></HLSL_code>
      <GLSL_code profile="GLSL110"><![CDATA[
uniform mat4 g_mWorldViewProjection;
attribute vec4 POSITION;
attribute vec4 COLOR;
varying vec4 vVaryingColors;
void main() { gl_Position = POSITION * g_mWorldViewProjection; vVaryingColors = COLOR; }
]]></GLSL_code>
    </vertex_shader>
    <vertex_shader name="vs_ide_colored">
      <HLSL_code profile="vs_3_0"><![CDATA[// compiled by the Direct3D renderer only]]></HLSL_code>
      <GLSL_code profile="GLSL110"><![CDATA[
attribute vec4 POSITION;
attribute vec4 COLOR;
varying vec4 vVaryingColors;
void main() { gl_Position = POSITION; vVaryingColors = COLOR; }
]]></GLSL_code>
    </vertex_shader>
    <vertex_shader name="vs_texcolored">
      <HLSL_code profile="vs_3_0"><![CDATA[// compiled by the Direct3D renderer only]]></HLSL_code>
      <GLSL_code profile="GLSL110"><![CDATA[
uniform mat4 g_mWorldViewProjection;
attribute vec4 POSITION;
attribute vec4 COLOR;
attribute vec2 TEXCOORD;
varying vec4 vVaryingColors;
varying vec2 vVaryingTexcoords;
void main()
{
    gl_Position = POSITION * g_mWorldViewProjection;
    vVaryingColors = COLOR;
    vVaryingTexcoords = vec2(TEXCOORD.x, 1.0 - TEXCOORD.y);
}
]]></GLSL_code>
    </vertex_shader>
    <vertex_shader name="vs_ide_texcolored">
      <HLSL_code profile="vs_3_0"><![CDATA[// compiled by the Direct3D renderer only]]></HLSL_code>
      <GLSL_code profile="GLSL110"><![CDATA[
attribute vec4 POSITION;
attribute vec4 COLOR;
attribute vec2 TEXCOORD;
varying vec4 vVaryingColors;
varying vec2 vVaryingTexcoords;
void main() { gl_Position = POSITION; vVaryingColors = COLOR; vVaryingTexcoords = vec2(TEXCOORD.x, 1.0 - TEXCOORD.y); }
]]></GLSL_code>
    </vertex_shader>
    <pixel_shader name="ps_textured">
      <HLSL_code profile="ps_3_0"><![CDATA[// compiled by the Direct3D renderer only]]></HLSL_code>
      <GLSL_code profile="GLSL110"><![CDATA[
uniform sampler2D Tex0S;
varying vec2 vVaryingTexcoords;
void main() { gl_FragColor = texture2D(Tex0S, vVaryingTexcoords); }
]]></GLSL_code>
    </pixel_shader>
    <pixel_shader name="ps_textured_rect">
      <HLSL_code profile="ps_3_0"><![CDATA[// compiled by the Direct3D renderer only]]></HLSL_code>
      <GLSL_code profile="GLSL110"><![CDATA[
#extension GL_ARB_texture_rectangle : enable
uniform sampler2DRect Tex0S;
varying vec2 vVaryingTexcoords;
void main() { gl_FragColor = texture2DRect(Tex0S, vVaryingTexcoords); }
]]></GLSL_code>
    </pixel_shader>
    <pixel_shader name="ps_colored">
      <HLSL_code profile="ps_3_0"><![CDATA[// compiled by the Direct3D renderer only]]></HLSL_code>
      <GLSL_code profile="GLSL110"><![CDATA[
varying vec4 vVaryingColors;
void main() { gl_FragColor = vVaryingColors; }
]]></GLSL_code>
    </pixel_shader>
    <pixel_shader name="ps_coloredflash">
      <HLSL_code profile="ps_3_0"><![CDATA[// compiled by the Direct3D renderer only]]></HLSL_code>
      <GLSL_code profile="GLSL110"><![CDATA[
uniform vec4 g_vColor;
uniform float g_vFlashValue;
varying vec4 vVaryingColors;
void main() { gl_FragColor = mix(vVaryingColors, g_vColor, g_vFlashValue); }
]]></GLSL_code>
    </pixel_shader>
    <pixel_shader name="ps_coloredarg">
      <HLSL_code profile="ps_3_0"><![CDATA[// compiled by the Direct3D renderer only]]></HLSL_code>
      <GLSL_code profile="GLSL110"><![CDATA[
uniform vec4 g_vColor;
void main() { gl_FragColor = g_vColor; }
]]></GLSL_code>
    </pixel_shader>
    <pixel_shader name="ps_texcolored">
      <HLSL_code profile="ps_3_0"><![CDATA[// compiled by the Direct3D renderer only]]></HLSL_code>
      <GLSL_code profile="GLSL110"><![CDATA[
uniform sampler2D Tex0S;
varying vec4 vVaryingColors;
varying vec2 vVaryingTexcoords;
void main() { gl_FragColor = texture2D(Tex0S, vVaryingTexcoords) * vVaryingColors; }
]]></GLSL_code>
    </pixel_shader>
    <pixel_shader name="ps_texcoloredarg">
      <HLSL_code profile="ps_3_0"><![CDATA[// compiled by the Direct3D renderer only]]></HLSL_code>
      <GLSL_code profile="GLSL110"><![CDATA[
uniform sampler2D Tex0S;
uniform vec4 g_vColor;
varying vec2 vVaryingTexcoords;
void main() { gl_FragColor = texture2D(Tex0S, vVaryingTexcoords) * g_vColor; }
]]></GLSL_code>
    </pixel_shader>
    <pixel_shader name="ps_texflashcoloredarg">
      <HLSL_code profile="ps_3_0"><![CDATA[// compiled by the Direct3D renderer only]]></HLSL_code>
      <GLSL_code profile="GLSL110"><![CDATA[
uniform sampler2D Tex0S;
uniform vec4 g_vColor;
uniform float g_vFlashValue;
varying vec2 vVaryingTexcoords;
void main() { gl_FragColor = mix(texture2D(Tex0S, vVaryingTexcoords), g_vColor, g_vFlashValue); }
]]></GLSL_code>
    </pixel_shader>
    <pixel_shader name="ps_texturedchkboard">
      <HLSL_code profile="ps_3_0"><![CDATA[// compiled by the Direct3D renderer only]]></HLSL_code>
      <GLSL_code profile="GLSL110"><![CDATA[
uniform sampler2D Tex0S;
uniform vec4 g_vColor;
uniform float g_vFlashValue;
uniform vec4 g_vViewportDim;
varying vec2 vVaryingTexcoords;
uniform float g_checkerSizeValue;
uniform vec2 g_checkerDimensionsValue;
// An anti-aliased black-and-white checkerboard as a grey level.
float checker(vec2 uv)
{
    uv = uv * vec2(g_checkerDimensionsValue.x * g_checkerSizeValue, g_checkerDimensionsValue.y * g_checkerSizeValue);
    vec2 d = max(abs(dFdx(uv)), abs(dFdy(uv)));
    d = smoothstep(vec2(0.25) - d, vec2(0.25) + d, abs(fract(uv) - vec2(0.5)));
    return mix(d.x, 1.0 - d.x, d.y);
}
void main()
{
    vec4 c = texture2D(Tex0S, vVaryingTexcoords);
    c.rgb = c.rgb * 0.8 + vec3(checker(vVaryingTexcoords)) * 0.2;
#ifdef PS_FLASH
    c = mix(c, g_vColor, g_vFlashValue);
#endif
    gl_FragColor = c;
}
]]></GLSL_code>
    </pixel_shader>
    <pixel_shader name="ps_masked">
      <HLSL_code profile="ps_3_0"><![CDATA[// compiled by the Direct3D renderer only]]></HLSL_code>
      <GLSL_code profile="GLSL110"><![CDATA[
#ifdef PS_RECTANGLERECT
#extension GL_ARB_texture_rectangle : enable
uniform sampler2DRect Tex0S;
#define READ_TEX0(uv) texture2DRect(Tex0S, uv)
#else
uniform sampler2D Tex0S;
#define READ_TEX0(uv) texture2D(Tex0S, uv)
#endif
uniform sampler2D Tex1S;
uniform float g_invertMask;
uniform vec4 g_vColor;
uniform float g_vFlashValue;
uniform vec4 g_vViewportDim;
varying vec2 vVaryingTexcoords;
varying vec2 vVaryingTexcoords1;
uniform float g_checkerSizeValue;
uniform vec2 g_checkerDimensionsValue;
// An anti-aliased black-and-white checkerboard as a grey level.
float checker(vec2 uv)
{
    uv = uv * vec2(g_checkerDimensionsValue.x * g_checkerSizeValue, g_checkerDimensionsValue.y * g_checkerSizeValue);
    vec2 d = max(abs(dFdx(uv)), abs(dFdy(uv)));
    d = smoothstep(vec2(0.25) - d, vec2(0.25) + d, abs(fract(uv) - vec2(0.5)));
    return mix(d.x, 1.0 - d.x, d.y);
}
void main()
{
    vec4 c = READ_TEX0(vVaryingTexcoords);
    vec4 mask = texture2D(Tex1S, vVaryingTexcoords1);
    float m = (mask.r + mask.g + mask.b) * 0.33333333;
    if (g_invertMask > 0.5)
        m = 1.0 - m;
#ifdef PS_TRANSMASK
    c = c * m;
#endif
#ifdef PS_BLACKMASK
    c = vec4(c.rgb * m, max(c.a, 1.0 - m));
#endif
#ifdef PS_CHECKER
    c.rgb = c.rgb * 0.8 + vec3(checker(vVaryingTexcoords1)) * 0.2;
#endif
#ifdef PS_FLASH
    c = mix(c, g_vColor, g_vFlashValue);
#endif
    gl_FragColor = c;
}
]]></GLSL_code>
    </pixel_shader>
    <pixel_shader name="ps_test">
      <HLSL_code profile="ps_3_0"><![CDATA[// compiled by the Direct3D renderer only]]></HLSL_code>
      <GLSL_code profile="GLSL110"><![CDATA[   ]]></GLSL_code>
    </pixel_shader>
  </shaders>
  <passes>
    <pass name="shader_textured" vertex_shader="vs_textured" pixel_shader="ps_textured"/>
    <pass name="shader_textured_texcoparams" vertex_shader="vs_textured" pixel_shader="ps_textured" defines="VS_TEXCOORDCORRECTION"/>
    <pass name="shader_textured_texcoparams_rect" vertex_shader="vs_textured_rect" pixel_shader="ps_textured_rect" defines="VS_TEXCOORDCORRECTION"/>
    <pass name="shader_colored" vertex_shader="vs_colored" pixel_shader="ps_colored"/>
    <pass name="shader_colored_flash" vertex_shader="vs_colored" pixel_shader="ps_coloredflash"/>
    <pass name="shader_coloredarg" vertex_shader="vs_positiononly" pixel_shader="ps_coloredarg"/>
    <pass name="shader_texcol" vertex_shader="vs_texcolored" pixel_shader="ps_texcolored"/>
    <pass name="shader_texcolarg" vertex_shader="vs_textured" pixel_shader="ps_texcoloredarg"/>
    <pass name="shader_texflashcolarg" vertex_shader="vs_textured" pixel_shader="ps_texflashcoloredarg" defines="VS_TEXCOORDCORRECTION"/>
    <pass name="shader_texturedchecker" vertex_shader="vs_textured" pixel_shader="ps_texturedchkboard" defines="VS_TEXCOORDCORRECTION,PS_CHECKER"/>
    <pass name="shader_texflashcolargchecker" vertex_shader="vs_textured" pixel_shader="ps_texturedchkboard" defines="VS_TEXCOORDCORRECTION,PS_CHECKER,PS_FLASH"/>
    <pass name="shader_test" vertex_shader="vs_doubletextured" pixel_shader="ps_test"/>
    <pass name="shader_transmasktextured" vertex_shader="vs_doubletextured" pixel_shader="ps_masked" defines="VS_TEXCOORDCORRECTION,PS_TRANSMASK"/>
    <pass name="shader_transmasktextured_rect" vertex_shader="vs_doubletextured_rect" pixel_shader="ps_masked" defines="VS_TEXCOORDCORRECTION,PS_TRANSMASK,PS_RECTANGLERECT"/>
    <pass name="shader_transmasktexturedflash" vertex_shader="vs_doubletextured" pixel_shader="ps_masked" defines="VS_TEXCOORDCORRECTION,PS_TRANSMASK,PS_FLASH"/>
    <pass name="shader_transmasktexturedcheck" vertex_shader="vs_doubletextured" pixel_shader="ps_masked" defines="VS_TEXCOORDCORRECTION,PS_TRANSMASK,PS_CHECKER"/>
    <pass name="shader_transmasktexturedcheckflash" vertex_shader="vs_doubletextured" pixel_shader="ps_masked" defines="VS_TEXCOORDCORRECTION,PS_TRANSMASK,PS_CHECKER,PS_FLASH"/>
    <pass name="shader_blackmasktextured" vertex_shader="vs_doubletextured" pixel_shader="ps_masked" defines="VS_TEXCOORDCORRECTION,PS_BLACKMASK"/>
    <pass name="shader_blackmasktextured_rect" vertex_shader="vs_doubletextured_rect" pixel_shader="ps_masked" defines="VS_TEXCOORDCORRECTION,PS_BLACKMASK,PS_RECTANGLERECT"/>
    <pass name="shader_blackmasktexturedflash" vertex_shader="vs_doubletextured" pixel_shader="ps_masked" defines="VS_TEXCOORDCORRECTION,PS_BLACKMASK,PS_FLASH"/>
    <pass name="shader_blackmasktexturedcheck" vertex_shader="vs_doubletextured" pixel_shader="ps_masked" defines="VS_TEXCOORDCORRECTION,PS_BLACKMASK,PS_CHECKER"/>
    <pass name="shader_blackmasktexturedflashcheck" vertex_shader="vs_doubletextured" pixel_shader="ps_masked" defines="VS_TEXCOORDCORRECTION,PS_BLACKMASK,PS_CHECKER,PS_FLASH"/>
    <pass name="shader_ide_textured" vertex_shader="vs_ide_textured" pixel_shader="ps_textured"/>
    <pass name="shader_ide_textured_rect" vertex_shader="vs_ide_textured_rect" pixel_shader="ps_textured_rect"/>
    <pass name="shader_ide_colored" vertex_shader="vs_ide_colored" pixel_shader="ps_colored"/>
    <pass name="shader_ide_colored_flash" vertex_shader="vs_ide_colored" pixel_shader="ps_coloredflash"/>
    <pass name="shader_ide_coloredarg" vertex_shader="vs_ide_positiononly" pixel_shader="ps_coloredarg"/>
    <pass name="shader_ide_texcol" vertex_shader="vs_ide_texcolored" pixel_shader="ps_texcolored"/>
    <pass name="shader_ide_texcolarg" vertex_shader="vs_ide_textured" pixel_shader="ps_texcoloredarg"/>
  </passes>
</shader_fx>
)SHADERFX";

const char* const kFontShaderDescription = R"SHADERFX(
<?xml version="1.0" encoding="UTF-8"?>
<shader_fx>
  <shaders>
    <vertex_shader name="vs_color">
      <HLSL_code profile="vs_3_0"><![CDATA[// compiled by the Direct3D renderer only]]></HLSL_code>
      <GLSL_code profile="GLSL110"><![CDATA[
uniform vec4 g_vViewportDim;
attribute vec4 POSITION;
attribute vec4 COLOR;
attribute vec2 TEXCOORD;
varying vec4 vVaryingColors;
varying vec2 vVaryingTexcoords;
// Positions in pixels of the viewport, origin at the bottom-left corner.
void main()
{
    gl_Position = vec4(POSITION.x * g_vViewportDim.z * 2.0 - 1.0, POSITION.y * g_vViewportDim.w * 2.0 - 1.0,
                       POSITION.z, POSITION.w);
    vVaryingTexcoords = vec2(TEXCOORD.x, 1.0 - TEXCOORD.y);
    vVaryingColors = COLOR;
}
]]></GLSL_code>
    </vertex_shader>
    <pixel_shader name="ps_color">
      <HLSL_code profile="ps_3_0"><![CDATA[// compiled by the Direct3D renderer only]]></HLSL_code>
      <GLSL_code profile="GLSL110"><![CDATA[
uniform sampler2D Tex0S;
varying vec2 vVaryingTexcoords;
void main() { gl_FragColor = clamp(vec4(texture2D(Tex0S, vVaryingTexcoords).a), 0.0, 1.0); }
]]></GLSL_code>
    </pixel_shader>
  </shaders>
  <passes>
    <pass name="shader_color_pass" vertex_shader="vs_color" pixel_shader="ps_color"/>
  </passes>
</shader_fx>
)SHADERFX";

} // namespace VivAvev
