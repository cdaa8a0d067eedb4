#pragma once

// The browser build's stand-in for the GL loader: WebGL 2 is OpenGL ES 3.0, whose functions the page's
// runtime provides directly, so the renderers include this in place of the loader and take the GLES paths.
#include <GLES3/gl3.h>

inline bool epoxy_is_desktop_gl() { return false; }
inline int epoxy_gl_version() { return 30; }
// Asked only of desktop contexts; WebGL's extensions are not the loader's.
inline bool epoxy_has_gl_extension(const char*) { return false; }

// Desktop-only state, named in code that runs only on a desktop context.
#ifndef GL_MULTISAMPLE
#define GL_MULTISAMPLE 0x809D
#endif
