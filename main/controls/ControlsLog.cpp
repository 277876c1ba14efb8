/*
 * Defines both categories; the colour library's logs only warnings and above by default.
 */
#include "ControlsLog.h"

Q_LOGGING_CATEGORY(lcGrid, "corvane.controls.grid")
Q_LOGGING_CATEGORY(lcColorLibrary, "corvane.controls.colorlibrary", QtWarningMsg)
