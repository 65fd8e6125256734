/*
 * Takes two shader sources to one linked program name, stopping at the first step that fails, so
 * the error text describes a single failure. CompileStage handles one stage and returns 0 on
 * failure; LinkProgram goes on to the next step only with a nonzero name, and frees what it has
 * created before each early return.
 */
#include "platform/gl/gl_program.h"

#include <GLES3/gl3.h>

namespace velmo::platform::gl {

namespace {

GLuint CompileStage(GLenum kind, const std::string& source, std::string& error) {
    const GLuint shader = glCreateShader(kind);
    const char* text = source.c_str();
    glShaderSource(shader, 1, &text, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[2048] = {};
        glGetShaderInfoLog(shader, sizeof log, nullptr, log);
        error = std::string(kind == GL_VERTEX_SHADER ? "vertex stage: " : "fragment stage: ") + log;
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

}  // namespace

unsigned LinkProgram(const std::string& vertexSource, const std::string& fragmentSource, std::string& error) {
    const GLuint vs = CompileStage(GL_VERTEX_SHADER, vertexSource, error);
    if (!vs) return 0;
    const GLuint fs = CompileStage(GL_FRAGMENT_SHADER, fragmentSource, error);
    if (!fs) {
        glDeleteShader(vs);
        return 0;
    }
    const GLuint program = glCreateProgram();
    glAttachShader(program, vs);
    glAttachShader(program, fs);
    glLinkProgram(program);
    // GL keeps an attached shader until its program is deleted, so both names can go now, whether
    // or not the link succeeded.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (!ok) {
        char log[2048] = {};
        glGetProgramInfoLog(program, sizeof log, nullptr, log);
        error = std::string("link: ") + log;
        glDeleteProgram(program);
        return 0;
    }
    return program;
}

}  // namespace velmo::platform::gl
