#pragma once
// The GL the renderer draws with: libepoxy's loader on the desktop; in the
// browser build WebGL 2, which is OpenGL ES 3.0 through Emscripten's headers.
#ifdef __EMSCRIPTEN__
#include <GLES3/gl3.h>
#else
#include <epoxy/gl.h>
#endif

namespace engine::gl {

// Desktop OpenGL (else OpenGL ES) and its version as major * 10 + minor.
#ifdef __EMSCRIPTEN__
inline bool IsDesktop() {
    return false;
}
inline int Version() {
    return 30;
}
#else
inline bool IsDesktop() {
    return epoxy_is_desktop_gl();
}
inline int Version() {
    return epoxy_gl_version();
}
#endif

}  // namespace engine::gl
