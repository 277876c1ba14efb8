#include "RasterPainting.h"

#include <QOpenGLContext>
#include <QtGlobal>

namespace RasterPainting {

namespace {

constexpr char kVariable[] = "QT_XCB_GL_INTEGRATION";
bool g_setHere = false;

} // namespace

void prepare()
{
    if (qEnvironmentVariableIsSet(kVariable))
        return;
    g_setHere = qputenv(kVariable, "none");
}

void settle()
{
    if (!g_setHere)
        return;
    // The xcb platform reads the variable once, the first time anything asks whether OpenGL
    // is there; asking here makes that happen while the variable still says "none".
    QOpenGLContext::supportsThreadedOpenGL();
    qunsetenv(kVariable);
    g_setHere = false;
}

} // namespace RasterPainting
