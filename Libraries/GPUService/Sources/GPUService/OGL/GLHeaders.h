#pragma once

// The OpenGL declarations of the back-end (core and extension entry points are exported by the
// GL dispatch library).
#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>
