#pragma once
// Internal to the GL renderer: the GL headers and small helpers. Included only by .cpp files.

#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>

#include <string>

namespace engine::gl {

/// Compiles and links a program; 0 with `error` set on failure.
GLuint BuildProgram(const char* vertexSource, const char* fragmentSource, std::string& error);

/// An RGBA8 texture from rows top to bottom (flipped on upload so v = 0 is the top row,
/// matching the sheets' own coordinates).
GLuint CreateTexture(int width, int height, const void* rgba, bool linear, bool repeat = false);

}  // namespace engine::gl
