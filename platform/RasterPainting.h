#pragma once

// The programs paint with the raster engine only; nothing in them uses OpenGL. On X11,
// Qt's xcb platform would still load its GL integration, and with it the system's GL driver
// (the driver and its compiler: tens of megabytes resident) for nothing. Called in main on
// the main thread, before and after the application object is made.
namespace RasterPainting {

// Before the application object exists: asks for no GL integration, unless the user chose
// one (QT_XCB_GL_INTEGRATION set).
void prepare();

// Once the application object exists: settles the platform's choice, then takes the
// variable out of the environment again if prepare() put it there, so that programs
// started from this one (which may well use OpenGL) do not inherit it.
void settle();

} // namespace RasterPainting
