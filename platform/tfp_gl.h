// Run-time OpenGL, GLX and GLU loader: the libraries are opened with dlopen and
// every entry point the program uses lives in the table g_GL. Include this header
// instead of <GL/gl.h> or <SDL/SDL_opengl.h>: it maps each gl/glu name onto the
// table, so glBegin(GL_QUADS) calls g_GL.glBegin and "if (glBindFramebufferEXT)"
// tests that entry point (write the plain name; g_GL.glBegin does not expand).
// The GLX names are typed only where <GL/glx.h> was included first; otherwise
// reach them as g_GL.glXName.
#pragma once

#include <GL/gl.h>
#include <GL/glu.h>

// OpenGL entry points, in lookup order.
#define TFP_GL_FUNCS(X)                                                                            \
    X(void, glActiveTexture, (GLenum texture))                                                     \
    X(void, glAlphaFunc, (GLenum func, GLclampf ref))                                              \
    X(void, glAttachObjectARB, (GLhandleARB containerObj, GLhandleARB obj))                        \
    X(void, glBegin, (GLenum mode))                                                                \
    X(void, glBindBufferARB, (GLenum target, GLuint buffer))                                       \
    X(void, glBindFramebufferEXT, (GLenum target, GLuint framebuffer))                             \
    X(void, glBindProgramARB, (GLenum target, GLuint program))                                     \
    X(void, glBindTexture, (GLenum target, GLuint texture))                                        \
    X(void, glBlendEquation, (GLenum mode))                                                        \
    X(void, glBlendFunc, (GLenum sfactor, GLenum dfactor))                                         \
    X(void, glBufferDataARB, (GLenum target, GLsizeiptrARB size, const void* data, GLenum usage))  \
    X(GLenum, glCheckFramebufferStatusEXT, (GLenum target))                                        \
    X(void, glClear, (GLbitfield mask))                                                            \
    X(void, glClearColor, (GLclampf red, GLclampf green, GLclampf blue, GLclampf alpha))           \
    X(void, glClearDepth, (GLclampd depth))                                                        \
    X(void, glClearStencil, (GLint s))                                                             \
    X(void, glClientActiveTexture, (GLenum texture))                                               \
    X(void, glColor3f, (GLfloat red, GLfloat green, GLfloat blue))                                 \
    X(void, glColor4f, (GLfloat red, GLfloat green, GLfloat blue, GLfloat alpha))                  \
    X(void, glColor4fv, (const GLfloat* v))                                                        \
    X(void, glColor4ub, (GLubyte red, GLubyte green, GLubyte blue, GLubyte alpha))                 \
    X(void, glColor4ubv, (const GLubyte* v))                                                       \
    X(void, glColorMask, (GLboolean red, GLboolean green, GLboolean blue, GLboolean alpha))        \
    X(void, glColorMaterial, (GLenum face, GLenum mode))                                           \
    X(void, glColorPointer, (GLint size, GLenum type, GLsizei stride, const GLvoid* ptr))          \
    X(void, glCompileShaderARB, (GLhandleARB shaderObj))                                           \
    X(void, glCompressedTexImage2DARB,                                                             \
      (GLenum target, GLint level, GLenum internalformat, GLsizei width, GLsizei height,           \
       GLint border, GLsizei imageSize, const void* data))                                         \
    X(void, glCopyTexSubImage2D,                                                                   \
      (GLenum target, GLint level, GLint xoffset, GLint yoffset, GLint x, GLint y, GLsizei width,  \
       GLsizei height))                                                                            \
    X(GLhandleARB, glCreateProgramObjectARB, (void))                                               \
    X(GLhandleARB, glCreateShaderObjectARB, (GLenum shaderType))                                   \
    X(void, glCullFace, (GLenum mode))                                                             \
    X(void, glDeleteBuffersARB, (GLsizei n, const GLuint* buffers))                                \
    X(void, glDeleteFramebuffersEXT, (GLsizei n, const GLuint* framebuffers))                      \
    X(void, glDeleteTextures, (GLsizei n, const GLuint* textures))                                 \
    X(void, glDepthFunc, (GLenum func))                                                            \
    X(void, glDepthMask, (GLboolean flag))                                                         \
    X(void, glDisable, (GLenum cap))                                                               \
    X(void, glDisableClientState, (GLenum cap))                                                    \
    X(void, glDisableVertexAttribArrayARB, (GLuint index))                                         \
    X(void, glDrawArrays, (GLenum mode, GLint first, GLsizei count))                               \
    X(void, glDrawBuffer, (GLenum mode))                                                           \
    X(void, glDrawElements, (GLenum mode, GLsizei count, GLenum type, const GLvoid* indices))      \
    X(void, glDrawPixels,                                                                          \
      (GLsizei width, GLsizei height, GLenum format, GLenum type, const GLvoid* pixels))           \
    X(void, glDrawRangeElements,                                                                   \
      (GLenum mode, GLuint start, GLuint end, GLsizei count, GLenum type, const GLvoid* indices))  \
    X(void, glEnable, (GLenum cap))                                                                \
    X(void, glEnableClientState, (GLenum cap))                                                     \
    X(void, glEnableVertexAttribArrayARB, (GLuint index))                                          \
    X(void, glEnd, (void))                                                                         \
    X(void, glFinish, (void))                                                                      \
    X(void, glFlush, (void))                                                                       \
    X(void, glFogf, (GLenum pname, GLfloat param))                                                 \
    X(void, glFogfv, (GLenum pname, const GLfloat* params))                                        \
    X(void, glFogi, (GLenum pname, GLint param))                                                   \
    X(void, glFogiv, (GLenum pname, const GLint* params))                                          \
    X(void, glFramebufferTexture2DEXT,                                                             \
      (GLenum target, GLenum attachment, GLenum textarget, GLuint texture, GLint level))           \
    X(void, glFrontFace, (GLenum mode))                                                            \
    X(void, glFrustum,                                                                             \
      (GLdouble left, GLdouble right, GLdouble bottom, GLdouble top, GLdouble near_val,            \
       GLdouble far_val))                                                                          \
    X(void, glGenerateMipmapEXT, (GLenum target))                                                  \
    X(GLenum, glGetError, (void))                                                                  \
    X(void, glGetFloatv, (GLenum pname, GLfloat * params))                                         \
    X(void, glGetLightfv, (GLenum light, GLenum pname, GLfloat * params))                          \
    X(void, glGetMaterialfv, (GLenum face, GLenum pname, GLfloat * params))                        \
    X(const GLubyte*, glGetString, (GLenum name))                                                  \
    X(void, glGetTexImage,                                                                         \
      (GLenum target, GLint level, GLenum format, GLenum type, GLvoid * pixels))                   \
    X(void, glGetTexParameteriv, (GLenum target, GLenum pname, GLint * params))                    \
    X(void, glGetTexEnviv, (GLenum target, GLenum pname, GLint * params))                          \
    X(void, glGenBuffersARB, (GLsizei n, GLuint * buffers))                                        \
    X(void, glGenFramebuffersEXT, (GLsizei n, GLuint * framebuffers))                              \
    X(void, glGenProgramsARB, (GLsizei n, GLuint * programs))                                      \
    X(void, glGenTextures, (GLsizei n, GLuint * textures))                                         \
    X(void, glGetBooleanv, (GLenum pname, GLboolean * params))                                     \
    X(void, glGetBufferParameterivARB, (GLenum target, GLenum pname, GLint * params))              \
    X(void, glGetInfoLogARB,                                                                       \
      (GLhandleARB obj, GLsizei maxLength, GLsizei * length, GLcharARB * infoLog))                 \
    X(void, glGetIntegerv, (GLenum pname, GLint * params))                                         \
    X(GLint, glGetUniformLocationARB, (GLhandleARB programObj, const GLcharARB* name))             \
    X(void, glGetVertexAttribivARB, (GLuint index, GLenum pname, GLint * params))                  \
    X(void, glHint, (GLenum target, GLenum mode))                                                  \
    X(void, glInterleavedArrays, (GLenum format, GLsizei stride, const GLvoid* pointer))           \
    X(GLboolean, glIsTexture, (GLuint texture))                                                    \
    X(void, glLightf, (GLenum light, GLenum pname, GLfloat param))                                 \
    X(void, glLightfv, (GLenum light, GLenum pname, const GLfloat* params))                        \
    X(void, glLightModeli, (GLenum pname, GLint param))                                            \
    X(void, glLightModelfv, (GLenum pname, const GLfloat* params))                                 \
    X(void, glLinkProgramARB, (GLhandleARB programObj))                                            \
    X(void, glLoadIdentity, (void))                                                                \
    X(void, glLoadMatrixf, (const GLfloat* m))                                                     \
    X(void, glLoadTransposeMatrixf, (const GLfloat m[16]))                                         \
    X(void*, glMapBufferARB, (GLenum target, GLenum access))                                       \
    X(void, glMaterialf, (GLenum face, GLenum pname, GLfloat param))                               \
    X(void, glMaterialfv, (GLenum face, GLenum pname, const GLfloat* params))                      \
    X(void, glMatrixMode, (GLenum mode))                                                           \
    X(void, glMultiTexCoord2f, (GLenum target, GLfloat s, GLfloat t))                              \
    X(void, glMultMatrixf, (const GLfloat* m))                                                     \
    X(void, glMultTransposeMatrixf, (const GLfloat m[16]))                                         \
    X(void, glNormalPointer, (GLenum type, GLsizei stride, const GLvoid* ptr))                     \
    X(void, glOrtho,                                                                               \
      (GLdouble left, GLdouble right, GLdouble bottom, GLdouble top, GLdouble near_val,            \
       GLdouble far_val))                                                                          \
    X(void, glPixelStorei, (GLenum pname, GLint param))                                            \
    X(void, glPixelTransferi, (GLenum pname, GLint param))                                         \
    X(void, glPixelZoom, (GLfloat xfactor, GLfloat yfactor))                                       \
    X(void, glPointSize, (GLfloat size))                                                           \
    X(void, glPolygonMode, (GLenum face, GLenum mode))                                             \
    X(void, glPolygonOffset, (GLfloat factor, GLfloat units))                                      \
    X(void, glPopAttrib, (void))                                                                   \
    X(void, glPopClientAttrib, (void))                                                             \
    X(void, glPopMatrix, (void))                                                                   \
    X(void, glProgramLocalParameter4fARB,                                                          \
      (GLenum target, GLuint index, GLfloat x, GLfloat y, GLfloat z, GLfloat w))                   \
    X(void, glProgramLocalParameter4fvARB, (GLenum target, GLuint index, const GLfloat* params))   \
    X(void, glProgramStringARB, (GLenum target, GLenum format, GLsizei len, const void* string))   \
    X(void, glPushAttrib, (GLbitfield mask))                                                       \
    X(void, glPushClientAttrib, (GLbitfield mask))                                                 \
    X(void, glPushMatrix, (void))                                                                  \
    X(void, glRasterPos2i, (GLint x, GLint y))                                                     \
    X(void, glReadPixels,                                                                          \
      (GLint x, GLint y, GLsizei width, GLsizei height, GLenum format, GLenum type,                \
       GLvoid * pixels))                                                                           \
    X(void, glRectf, (GLfloat x1, GLfloat y1, GLfloat x2, GLfloat y2))                             \
    X(void, glRecti, (GLint x1, GLint y1, GLint x2, GLint y2))                                     \
    X(void, glRotatef, (GLfloat angle, GLfloat x, GLfloat y, GLfloat z))                           \
    X(void, glScalef, (GLfloat x, GLfloat y, GLfloat z))                                           \
    X(void, glScissor, (GLint x, GLint y, GLsizei width, GLsizei height))                          \
    X(void, glSecondaryColor3ubv, (const GLubyte* v))                                              \
    X(void, glSecondaryColorPointer,                                                               \
      (GLint size, GLenum type, GLsizei stride, const void* pointer))                              \
    X(void, glShadeModel, (GLenum mode))                                                           \
    X(void, glShaderSourceARB,                                                                     \
      (GLhandleARB shaderObj, GLsizei count, const GLcharARB** string, const GLint* length))       \
    X(void, glStencilFunc, (GLenum func, GLint ref, GLuint mask))                                  \
    X(void, glStencilMask, (GLuint mask))                                                          \
    X(void, glStencilOp, (GLenum fail, GLenum zfail, GLenum zpass))                                \
    X(void, glTexCoord2f, (GLfloat s, GLfloat t))                                                  \
    X(void, glTexCoord4f, (GLfloat s, GLfloat t, GLfloat r, GLfloat q))                            \
    X(void, glTexCoordPointer, (GLint size, GLenum type, GLsizei stride, const GLvoid* ptr))       \
    X(void, glTexEnvf, (GLenum target, GLenum pname, GLfloat param))                               \
    X(void, glTexEnvfv, (GLenum target, GLenum pname, const GLfloat* params))                      \
    X(void, glTexEnvi, (GLenum target, GLenum pname, GLint param))                                 \
    X(void, glTexEnviv, (GLenum target, GLenum pname, const GLint* params))                        \
    X(void, glTexGeni, (GLenum coord, GLenum pname, GLint param))                                  \
    X(void, glTexImage2D,                                                                          \
      (GLenum target, GLint level, GLint internalFormat, GLsizei width, GLsizei height,            \
       GLint border, GLenum format, GLenum type, const GLvoid* pixels))                            \
    X(void, glTexParameteri, (GLenum target, GLenum pname, GLint param))                           \
    X(void, glTexParameterf, (GLenum target, GLenum pname, GLfloat param))                         \
    X(void, glTexSubImage2D,                                                                       \
      (GLenum target, GLint level, GLint xoffset, GLint yoffset, GLsizei width, GLsizei height,    \
       GLenum format, GLenum type, const GLvoid* pixels))                                          \
    X(void, glTranslatef, (GLfloat x, GLfloat y, GLfloat z))                                       \
    X(GLboolean, glUnmapBufferARB, (GLenum target))                                                \
    X(void, glUseProgramObjectARB, (GLhandleARB programObj))                                       \
    X(void, glVertex2f, (GLfloat x, GLfloat y))                                                    \
    X(void, glVertex3f, (GLfloat x, GLfloat y, GLfloat z))                                         \
    X(void, glVertexAttribPointerARB,                                                              \
      (GLuint index, GLint size, GLenum type, GLboolean normalized, GLsizei stride,                \
       const void* pointer))                                                                       \
    X(void, glVertexPointer, (GLint size, GLenum type, GLsizei stride, const GLvoid* ptr))         \
    X(void, glViewport, (GLint x, GLint y, GLsizei width, GLsizei height))                         \
    X(void, glUniform1iARB, (GLint location, GLint v0))                                            \
    X(void, glBindAttribLocationARB,                                                               \
      (GLhandleARB programObj, GLuint index, const GLcharARB* name))                               \
    X(void, glLoadMatrixd, (const GLdouble* m))                                                    \
    X(void, glMultMatrixd, (const GLdouble* m))                                                    \
    X(void, glTranslated, (GLdouble x, GLdouble y, GLdouble z))

// GLX entry points (typed with the Xlib types of <GL/glx.h>).
#define TFP_GLX_FUNCS(X)                                                                           \
    X(GLXFBConfig*, glXChooseFBConfig,                                                             \
      (Display * dpy, int screen, const int* attribList, int* nitems))                             \
    X(XVisualInfo*, glXChooseVisual, (Display * dpy, int screen, int* attribList))                 \
    X(GLXContext, glXCreateContext,                                                                \
      (Display * dpy, XVisualInfo * vis, GLXContext shareList, Bool direct))                       \
    X(GLXContext, glXCreateNewContext,                                                             \
      (Display * dpy, GLXFBConfig config, int renderType, GLXContext shareList, Bool direct))      \
    X(GLXWindow, glXCreateWindow,                                                                  \
      (Display * dpy, GLXFBConfig config, Window win, const int* attribList))                      \
    X(void, glXDestroyContext, (Display * dpy, GLXContext ctx))                                    \
    X(GLXContext, glXGetCurrentContext, (void))                                                    \
    X(Display*, glXGetCurrentDisplay, (void))                                                      \
    X(GLXDrawable, glXGetCurrentDrawable, (void))                                                  \
    X(int, glXGetFBConfigAttrib, (Display * dpy, GLXFBConfig config, int attribute, int* value))   \
    X(GLXFBConfig*, glXGetFBConfigs, (Display * dpy, int screen, int* nelements))                  \
    X(Bool, glXMakeContextCurrent,                                                                 \
      (Display * dpy, GLXDrawable draw, GLXDrawable read, GLXContext ctx))                         \
    X(Bool, glXMakeCurrent, (Display * dpy, GLXDrawable drawable, GLXContext ctx))                 \
    X(int, glXQueryContext, (Display * dpy, GLXContext ctx, int attribute, int* value))            \
    X(void, glXSwapBuffers, (Display * dpy, GLXDrawable drawable))

// Entry points of the GLU library.
#define TFP_GLU_FUNCS(X)                                                                           \
    X(GLint, gluScaleImage,                                                                        \
      (GLenum format, GLsizei wIn, GLsizei hIn, GLenum typeIn, const void* dataIn, GLsizei wOut,   \
       GLsizei hOut, GLenum typeOut, GLvoid* dataOut))                                             \
    X(const GLubyte*, gluErrorString, (GLenum error))

typedef void (*tfp_gl_proc)(void);

// The table of entry points; a missing function stays null. glBegin being set
// marks a resolved table.
struct TfpGlTable {
// X(void, glBegin, (GLenum mode)) becomes the member void(APIENTRY* glBegin)(GLenum mode), so
// calls through the table are checked like calls to the real function.
#define TFP_GL_MEMBER(ret, name, params) ret(APIENTRY* name) params;
// Drops the return type and parameters, so the Xlib types in the GLX list need not be declared
// where this header is included.
#define TFP_GLX_MEMBER(ret, name, params) tfp_gl_proc name;
    // Members have no initialisers: g_GL starts out null because it has static storage, and
    // TfpGlTable() gives a zeroed table, but a plain local variable would hold garbage. The
    // members must also be declared before the name map below, which would otherwise rewrite their
    // names.
    TFP_GL_FUNCS(TFP_GL_MEMBER)
    TFP_GLX_FUNCS(TFP_GLX_MEMBER)
    TFP_GLU_FUNCS(TFP_GL_MEMBER)
#undef TFP_GL_MEMBER
#undef TFP_GLX_MEMBER
};

// One table shared by the whole program. Until a load has filled it, calling any entry is a call
// through a null pointer.
extern TfpGlTable g_GL;

// Stores a copy of the --withgl path (a directory, or a library file whose name
// contains "libGL"); null clears it.
void tfp_gl_set_library(const char* path);
// The returned text belongs to the loader and is valid until the next tfp_gl_set_library; null
// when no path was set.
const char* tfp_gl_get_library();
// Opens OpenGL and GLU and resolves the table; the GL handle, or null. Later
// calls return the first handle.
void* tfp_gl_load();
// Lets SDL load OpenGL instead: 1 loaded, -1 failed (kept once tried).
int tfp_gl_load_sdl();
// Fills the table (through SDL_GL_GetProcAddress or dlsym) and, when it holds
// the GL calls, probes the capabilities through a hidden window and context
// of their own, which it leaves with no context current. Start-up calls it
// before any window exists. 1 when the probe read them, 0 otherwise.
int tfp_gl_resolve(int throughSDL, void* glHandle, void* gluHandle);
// Closes what tfp_gl_load opened, nulls the whole table and frees the probed texts, so pointers
// from the text getters end here. Without such a handle it does nothing, so OpenGL loaded through
// SDL stays. The library path and the video memory result are kept.
void tfp_gl_unload();
// The handle from tfp_gl_load; it stays null when only SDL loaded the library.
void* tfp_gl_get_handle();
// 0 not tried, 1 loaded through SDL, -1 SDL loading failed.
int tfp_gl_get_sdl_state();
// Looks in the probed extension text, so it answers false before a successful probe, after
// tfp_gl_unload and for a null name.
bool tfp_gl_has_extension(const char* name);
// Probed texts, null before a successful probe or when it failed.
const char* tfp_gl_get_renderer();
// Owned by the loader like the renderer text: copy it if it must outlive an unload or another
// probe.
const char* tfp_gl_get_vendor();
// The driver's whole extension list as one text. Prefer tfp_gl_has_extension to a plain substring
// search, which would also hit names that merely begin alike.
const char* tfp_gl_get_extensions();
// The largest sample count among the framebuffer configurations that have sample buffers, 0 when
// there is none or the GLX calls to ask are missing. It does not promise that every visual can
// reach that count.
int tfp_gl_get_max_samples();
// 0 when the driver lacks GL_EXT_texture_filter_anisotropic; otherwise its limit cut to a whole
// number, 16.0 giving 16.
int tfp_gl_get_max_anisotropy();
// Megabytes of video memory from the X server log, 0 when it does not tell.
int tfp_detect_video_ram();
// Kilobytes named by one X server log line, 0 when it names none.
int tfp_video_ram_from_line(const char* line);

#ifndef TFP_GL_NO_NAME_MAP
// Each name maps to a parenthesised table member without taking arguments, so it can be called,
// tested or copied like a function pointer. glActiveTexture(GL_TEXTURE0) becomes
// (g_GL.glActiveTexture)(GL_TEXTURE0); the inner name is not expanded again, as a macro never
// expands inside itself. Headers that declare these functions must be included before this point,
// or their prototypes are rewritten as well.
#define glActiveTexture (g_GL.glActiveTexture)
#define glAlphaFunc (g_GL.glAlphaFunc)
// The ARB shader object calls come from an extension and may be null; test them before the shader
// path is chosen, not at each call.
#define glAttachObjectARB (g_GL.glAttachObjectARB)
// Doubles as the mark of a resolved table: tfp_gl_resolve returns 0 without probing when this
// entry is missing.
#define glBegin (g_GL.glBegin)
// While a buffer other than 0 is bound, the pointer arguments of the array and index calls are
// read as byte offsets into it. Bind 0 again before passing client memory.
#define glBindBufferARB (g_GL.glBindBufferARB)
// A filled entry shows that the library exports the function, not that the current driver supports
// it; ask tfp_gl_has_extension as well.
#define glBindFramebufferEXT (g_GL.glBindFramebufferEXT)
#define glBindProgramARB (g_GL.glBindProgramARB)
#define glBindTexture (g_GL.glBindTexture)
#define glBlendEquation (g_GL.glBlendEquation)
#define glBlendFunc (g_GL.glBlendFunc)
// Replaces the whole store of the bound buffer. A null data pointer reserves the size and leaves
// the contents undefined.
#define glBufferDataARB (g_GL.glBufferDataARB)
// Ask after the attachments have changed and before drawing: an incomplete framebuffer makes draw
// calls fail with an error.
#define glCheckFramebufferStatusEXT (g_GL.glCheckFramebufferStatusEXT)
// Obeys the scissor box and the write masks, so a depth clear does nothing while glDepthMask is
// off.
#define glClear (g_GL.glClear)
#define glClearColor (g_GL.glClearColor)
#define glClearDepth (g_GL.glClearDepth)
#define glClearStencil (g_GL.glClearStencil)
// Selects the unit for the texture coordinate arrays only; glActiveTexture selects it for binding
// and environment calls. Code that sets up several units has to switch both.
#define glClientActiveTexture (g_GL.glClientActiveTexture)
#define glColor3f (g_GL.glColor3f)
#define glColor4f (g_GL.glColor4f)
#define glColor4fv (g_GL.glColor4fv)
// Bytes are scaled to the range 0 to 1: 255 gives 1.0 and 128 gives about 0.502.
#define glColor4ub (g_GL.glColor4ub)
#define glColor4ubv (g_GL.glColor4ubv)
#define glColorMask (g_GL.glColorMask)
#define glColorMaterial (g_GL.glColorMaterial)
// The pointer is kept, not copied: client memory must stay valid until the last draw call that
// reads it. The same holds for the other array pointer calls.
#define glColorPointer (g_GL.glColorPointer)
// Compiling reports no failure by itself; the compile status and glGetInfoLogARB tell.
#define glCompileShaderARB (g_GL.glCompileShaderARB)
// imageSize must match the format exactly. A 64 x 64 image at 8 bytes per 4 x 4 block takes 16 *
// 16 * 8 = 2048 bytes.
#define glCompressedTexImage2DARB (g_GL.glCompressedTexImage2DARB)
// Reads from the current read buffer into storage that must already exist, so a glTexImage2D for
// that level comes first.
#define glCopyTexSubImage2D (g_GL.glCopyTexSubImage2D)
#define glCreateProgramObjectARB (g_GL.glCreateProgramObjectARB)
#define glCreateShaderObjectARB (g_GL.glCreateShaderObjectARB)
#define glCullFace (g_GL.glCullFace)
// Deleting a bound buffer puts the binding back to 0, after which array pointers mean client
// memory again.
#define glDeleteBuffersARB (g_GL.glDeleteBuffersARB)
#define glDeleteFramebuffersEXT (g_GL.glDeleteFramebuffersEXT)
// Names that are 0 or not in use are ignored, so a partly filled list can be passed.
#define glDeleteTextures (g_GL.glDeleteTextures)
#define glDepthFunc (g_GL.glDepthFunc)
#define glDepthMask (g_GL.glDepthMask)
#define glDisable (g_GL.glDisable)
// Client array state is kept apart from glEnable's, and the texture coordinate array has one
// switch for each client unit.
#define glDisableClientState (g_GL.glDisableClientState)
#define glDisableVertexAttribArrayARB (g_GL.glDisableVertexAttribArrayARB)
// count is a number of vertices, not of primitives: two separate triangles need 6.
#define glDrawArrays (g_GL.glDrawArrays)
#define glDrawBuffer (g_GL.glDrawBuffer)
// type gives the width of one index and must fit the data; with an element buffer bound, indices
// is an offset into it.
#define glDrawElements (g_GL.glDrawElements)
#define glDrawPixels (g_GL.glDrawPixels)
// end is inclusive: a mesh of 100 vertices starting at 0 passes 0 and 99. An index outside the
// range gives undefined results.
#define glDrawRangeElements (g_GL.glDrawRangeElements)
#define glEnable (g_GL.glEnable)
#define glEnableClientState (g_GL.glEnableClientState)
#define glEnableVertexAttribArrayARB (g_GL.glEnableVertexAttribArrayARB)
// Closes glBegin. Between the two only vertex data calls are allowed; even glGetError is an error
// there.
#define glEnd (g_GL.glEnd)
// Waits until all earlier commands are complete, which glFlush does not, so it stalls the caller.
#define glFinish (g_GL.glFinish)
#define glFlush (g_GL.glFlush)
#define glFogf (g_GL.glFogf)
#define glFogfv (g_GL.glFogfv)
#define glFogi (g_GL.glFogi)
#define glFogiv (g_GL.glFogiv)
// Changes the framebuffer bound at the time, so glBindFramebufferEXT comes first; framebuffer 0
// takes no attachments.
#define glFramebufferTexture2DEXT (g_GL.glFramebufferTexture2DEXT)
#define glFrontFace (g_GL.glFrontFace)
// Multiplies onto the current matrix, so a projection is normally set after glLoadIdentity. Both
// depth distances must be positive.
#define glFrustum (g_GL.glFrustum)
// Rebuilds the smaller levels from the base level, so it belongs after the base image has been
// changed.
#define glGenerateMipmapEXT (g_GL.glGenerateMipmapEXT)
// Reading an error clears it. Several may be waiting, so call it until it returns GL_NO_ERROR, and
// only with a context current, or such a loop may not end.
#define glGetError (g_GL.glGetError)
#define glGetFloatv (g_GL.glGetFloatv)
#define glGetLightfv (g_GL.glGetLightfv)
#define glGetMaterialfv (g_GL.glGetMaterialfv)
// Returns null when no context is current; the text belongs to the driver and must not be freed.
#define glGetString (g_GL.glGetString)
// Writes a whole level into pixels. The buffer must allow for the row padding set with
// glPixelStorei.
#define glGetTexImage (g_GL.glGetTexImage)
#define glGetTexParameteriv (g_GL.glGetTexParameteriv)
#define glGetTexEnviv (g_GL.glGetTexEnviv)
#define glGenBuffersARB (g_GL.glGenBuffersARB)
#define glGenFramebuffersEXT (g_GL.glGenFramebuffersEXT)
// These names belong to the assembly programs of glBindProgramARB, not to the objects of
// glCreateProgramObjectARB.
#define glGenProgramsARB (g_GL.glGenProgramsARB)
#define glGenTextures (g_GL.glGenTextures)
#define glGetBooleanv (g_GL.glGetBooleanv)
#define glGetBufferParameterivARB (g_GL.glGetBufferParameterivARB)
// maxLength counts the terminating null, so the buffer's full size is the right value.
#define glGetInfoLogARB (g_GL.glGetInfoLogARB)
// Some queries write several values: GL_VIEWPORT fills 4, so params must have room for them.
#define glGetIntegerv (g_GL.glGetIntegerv)
// Valid only after the program was linked. It returns -1 for a name that is not an active uniform,
// and setting location -1 is silently ignored.
#define glGetUniformLocationARB (g_GL.glGetUniformLocationARB)
#define glGetVertexAttribivARB (g_GL.glGetVertexAttribivARB)
#define glHint (g_GL.glHint)
// Sets and enables several client arrays at once and disables those the format lacks, so array
// state set earlier does not survive it.
#define glInterleavedArrays (g_GL.glInterleavedArrays)
#define glIsTexture (g_GL.glIsTexture)
#define glLightf (g_GL.glLightf)
// A light position is transformed by the modelview matrix current at this call, so it must be set
// again when the camera moves.
#define glLightfv (g_GL.glLightfv)
#define glLightModeli (g_GL.glLightModeli)
#define glLightModelfv (g_GL.glLightModelfv)
// Linking again resets the program's uniforms and may change their locations; look them up
// afterwards.
#define glLinkProgramARB (g_GL.glLinkProgramARB)
#define glLoadIdentity (g_GL.glLoadIdentity)
#define glLoadMatrixf (g_GL.glLoadMatrixf)
// Takes the matrix by rows where glLoadMatrixf takes it by columns: a translation lies in elements
// 3, 7 and 11 here, in 12, 13 and 14 there.
#define glLoadTransposeMatrixf (g_GL.glLoadTransposeMatrixf)
// Returns null on failure. The pointer is valid until glUnmapBufferARB, and the buffer must not be
// used for drawing before that.
#define glMapBufferARB (g_GL.glMapBufferARB)
#define glMaterialf (g_GL.glMaterialf)
#define glMaterialfv (g_GL.glMaterialfv)
// The mode stays selected for all later matrix calls, so code that switches to the projection
// should switch back.
#define glMatrixMode (g_GL.glMatrixMode)
#define glMultiTexCoord2f (g_GL.glMultiTexCoord2f)
// The new matrix is applied to vertices before those already on the stack's top: the last one
// multiplied acts first.
#define glMultMatrixf (g_GL.glMultMatrixf)
#define glMultTransposeMatrixf (g_GL.glMultTransposeMatrixf)
#define glNormalPointer (g_GL.glNormalPointer)
#define glOrtho (g_GL.glOrtho)
// Rows are aligned to 4 bytes by default: a 3 pixel wide RGB image has 9 bytes a row but is read
// as 12. Tightly packed data needs an alignment of 1.
#define glPixelStorei (g_GL.glPixelStorei)
#define glPixelTransferi (g_GL.glPixelTransferi)
#define glPixelZoom (g_GL.glPixelZoom)
#define glPointSize (g_GL.glPointSize)
#define glPolygonMode (g_GL.glPolygonMode)
// Works only while the matching polygon offset mode is enabled.
#define glPolygonOffset (g_GL.glPolygonOffset)
// Each pop must match one glPushAttrib; popping an empty stack raises an error and changes
// nothing.
#define glPopAttrib (g_GL.glPopAttrib)
#define glPopClientAttrib (g_GL.glPopClientAttrib)
// Acts on the stack of the current matrix mode, so the mode must be the one that was current at
// the push.
#define glPopMatrix (g_GL.glPopMatrix)
#define glProgramLocalParameter4fARB (g_GL.glProgramLocalParameter4fARB)
#define glProgramLocalParameter4fvARB (g_GL.glProgramLocalParameter4fvARB)
// len is the length of the text without a terminating null. A rejected program raises an error and
// leaves its place in the text in GL_PROGRAM_ERROR_POSITION_ARB.
#define glProgramStringARB (g_GL.glProgramStringARB)
#define glPushAttrib (g_GL.glPushAttrib)
// Saves client state such as array pointers and pixel storage, which glPushAttrib does not cover.
#define glPushClientAttrib (g_GL.glPushClientAttrib)
#define glPushMatrix (g_GL.glPushMatrix)
// The position is transformed like a vertex; if it is clipped, it becomes invalid and following
// glDrawPixels calls draw nothing.
#define glRasterPos2i (g_GL.glRasterPos2i)
// The first row returned is the bottom one, so an image stored from the top down has to be
// flipped.
#define glReadPixels (g_GL.glReadPixels)
#define glRectf (g_GL.glRectf)
#define glRecti (g_GL.glRecti)
#define glRotatef (g_GL.glRotatef)
#define glScalef (g_GL.glScalef)
// x and y count from the lower left corner of the window. With height 600, a box 100 high whose
// top is 50 below the window's top has y = 600 - 50 - 100 = 450.
#define glScissor (g_GL.glScissor)
#define glSecondaryColor3ubv (g_GL.glSecondaryColor3ubv)
#define glSecondaryColorPointer (g_GL.glSecondaryColorPointer)
#define glShadeModel (g_GL.glShadeModel)
// Replaces the source text and needs a compile to take effect. A null length array means that each
// string ends with a null character.
#define glShaderSourceARB (g_GL.glShaderSourceARB)
#define glStencilFunc (g_GL.glStencilFunc)
// Limits which bits are written, by glClear too, so a stencil clear needs the mask opened first.
#define glStencilMask (g_GL.glStencilMask)
#define glStencilOp (g_GL.glStencilOp)
#define glTexCoord2f (g_GL.glTexCoord2f)
#define glTexCoord4f (g_GL.glTexCoord4f)
// Applies to the unit chosen with glClientActiveTexture, not glActiveTexture.
#define glTexCoordPointer (g_GL.glTexCoordPointer)
#define glTexEnvf (g_GL.glTexEnvf)
#define glTexEnvfv (g_GL.glTexEnvfv)
#define glTexEnvi (g_GL.glTexEnvi)
#define glTexEnviv (g_GL.glTexEnviv)
#define glTexGeni (g_GL.glTexGeni)
// Null pixels reserve the level without filling it. With the default minifying filter a texture
// lacking its smaller levels is incomplete and is not applied.
#define glTexImage2D (g_GL.glTexImage2D)
// Settings belong to the texture bound at the time, not to the unit, so they follow it wherever it
// is bound.
#define glTexParameteri (g_GL.glTexParameteri)
#define glTexParameterf (g_GL.glTexParameterf)
// The area must lie within a level that already exists; storage and internal format stay as they
// are.
#define glTexSubImage2D (g_GL.glTexSubImage2D)
#define glTranslatef (g_GL.glTranslatef)
// GL_FALSE means the contents were lost while mapped and must be written again.
#define glUnmapBufferARB (g_GL.glUnmapBufferARB)
// 0 returns to the fixed functions. The program must have been linked successfully.
#define glUseProgramObjectARB (g_GL.glUseProgramObjectARB)
#define glVertex2f (g_GL.glVertex2f)
#define glVertex3f (g_GL.glVertex3f)
// With normalized set, integer data is scaled as colours are, an unsigned byte of 255 giving 1.0;
// otherwise it arrives as 255.0.
#define glVertexAttribPointerARB (g_GL.glVertexAttribPointerARB)
#define glVertexPointer (g_GL.glVertexPointer)
#define glViewport (g_GL.glViewport)
// Writes to the program in use, so glUseProgramObjectARB comes first. A sampler takes the unit's
// number, 0 for GL_TEXTURE0, not the enum.
#define glUniform1iARB (g_GL.glUniform1iARB)
// Takes effect at the next link, so it has to come before glLinkProgramARB.
#define glBindAttribLocationARB (g_GL.glBindAttribLocationARB)
#define glLoadMatrixd (g_GL.glLoadMatrixd)
#define glMultMatrixd (g_GL.glMultMatrixd)
#define glTranslated (g_GL.glTranslated)
// The GLU names are filled only by a load that opened the GLU library, and are null if that was
// not found. Test them apart from glBegin, which says nothing about them.
#define gluScaleImage (g_GL.gluScaleImage)
#define gluErrorString (g_GL.gluErrorString)
#ifdef GLX_H
// The GLX slots are untyped, so each of these names casts its slot back to the signature in
// TFP_GLX_FUNCS; the two must agree, as the compiler cannot compare them. A null slot stays null
// through the cast and can be tested. Since the header is read once per source file, <GL/glx.h>
// has to precede its first inclusion for these names to exist.
#define glXChooseFBConfig                                                                          \
    (reinterpret_cast<GLXFBConfig* (*)(Display * dpy, int screen, const int* attribList,           \
                                       int* nitems)>(g_GL.glXChooseFBConfig))
// The result is allocated for the caller and released with XFree, as Probe does; null means that
// no visual fits.
#define glXChooseVisual                                                                            \
    (reinterpret_cast<XVisualInfo* (*)(Display * dpy, int screen, int* attribList)>(               \
        g_GL.glXChooseVisual))
// A refusal can come as an X error as well as a null result, so a caller that must survive it
// installs an error handler and calls XSync, as Probe does.
#define glXCreateContext                                                                           \
    (reinterpret_cast<GLXContext (*)(Display * dpy, XVisualInfo * vis, GLXContext shareList,       \
                                     Bool direct)>(g_GL.glXCreateContext))
// Takes a framebuffer configuration where glXCreateContext takes a visual; the drawable used with
// the context must be compatible with it.
#define glXCreateNewContext                                                                        \
    (reinterpret_cast<GLXContext (*)(Display * dpy, GLXFBConfig config, int renderType,            \
                                     GLXContext shareList, Bool direct)>(                          \
        g_GL.glXCreateNewContext))
#define glXCreateWindow                                                                            \
    (reinterpret_cast<GLXWindow (*)(Display * dpy, GLXFBConfig config, Window win,                 \
                                    const int* attribList)>(g_GL.glXCreateWindow))
// A context that is still current is destroyed only once it is released, so release it first.
#define glXDestroyContext                                                                          \
    (reinterpret_cast<void (*)(Display * dpy, GLXContext ctx)>(g_GL.glXDestroyContext))
// Null when the calling thread has no current context, which is how the probe leaves it.
#define glXGetCurrentContext (reinterpret_cast<GLXContext (*)(void)>(g_GL.glXGetCurrentContext))
#define glXGetCurrentDisplay (reinterpret_cast<Display* (*)(void)>(g_GL.glXGetCurrentDisplay))
#define glXGetCurrentDrawable (reinterpret_cast<GLXDrawable (*)(void)>(g_GL.glXGetCurrentDrawable))
// Returns 0 on success and an error code otherwise, so the result must not be read as a truth
// value.
#define glXGetFBConfigAttrib                                                                       \
    (reinterpret_cast<int (*)(Display * dpy, GLXFBConfig config, int attribute, int* value)>(      \
        g_GL.glXGetFBConfigAttrib))
// The array is released with one XFree; its elements are not freed one by one.
#define glXGetFBConfigs                                                                            \
    (reinterpret_cast<GLXFBConfig* (*)(Display * dpy, int screen, int* nelements)>(                \
        g_GL.glXGetFBConfigs))
#define glXMakeContextCurrent                                                                      \
    (reinterpret_cast<Bool (*)(Display * dpy, GLXDrawable draw, GLXDrawable read,                  \
                               GLXContext ctx)>(g_GL.glXMakeContextCurrent))
// Passing None and a null context releases the current one. The binding holds for the calling
// thread only.
#define glXMakeCurrent                                                                             \
    (reinterpret_cast<Bool (*)(Display * dpy, GLXDrawable drawable, GLXContext ctx)>(              \
        g_GL.glXMakeCurrent))
#define glXQueryContext                                                                            \
    (reinterpret_cast<int (*)(Display * dpy, GLXContext ctx, int attribute, int* value)>(          \
        g_GL.glXQueryContext))
// The back buffer's contents are undefined after the swap, so each frame has to be drawn in full.
#define glXSwapBuffers                                                                             \
    (reinterpret_cast<void (*)(Display * dpy, GLXDrawable drawable)>(g_GL.glXSwapBuffers))
#endif
#endif
