#define TFP_GL_NO_NAME_MAP
#include "platform/tfp_gl.h"

TfpGlTable g_GL;
