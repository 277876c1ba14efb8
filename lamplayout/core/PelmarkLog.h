#pragma once

#include <QLoggingCategory>

// Diagnostics of the lamp layout program, one category per area. Only warnings show by
// default; QT_LOGGING_RULES (for example "pelmark.*.debug=true") switches an area on.
Q_DECLARE_LOGGING_CATEGORY(lcPelmarkOutput)    // "pelmark.output": adapters, addresses, raw frames
Q_DECLARE_LOGGING_CATEGORY(lcPelmarkLive)      // "pelmark.live": send timer, flashing, test colour
Q_DECLARE_LOGGING_CATEGORY(lcPelmarkLampTypes) // "pelmark.lamptypes": lamp types from the plug-in
Q_DECLARE_LOGGING_CATEGORY(lcPelmarkWindow)    // "pelmark.window": tree selection, settings, closing
Q_DECLARE_LOGGING_CATEGORY(lcPelmarkScene)     // "pelmark.scene": drawing and editing the layout
Q_DECLARE_LOGGING_CATEGORY(lcPelmarkView)      // "pelmark.view": zoom of the views
