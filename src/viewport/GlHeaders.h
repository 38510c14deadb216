#pragma once
// The OpenGL headers the viewport uses: the compatibility profile with its
// fixed-function calls, the frame buffer objects of GL 3.0 (exported by the
// system's libGL) and GLU.
#ifndef GL_GLEXT_PROTOTYPES
#define GL_GLEXT_PROTOTYPES 1
#endif
#include <GL/gl.h>
#include <GL/glext.h>
#include <GL/glu.h>
