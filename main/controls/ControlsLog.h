#pragma once

#include <QLoggingCategory>

// "corvane.controls.<area>": the grid control and the colour library.
Q_DECLARE_LOGGING_CATEGORY(lcGrid)         // "corvane.controls.grid"
Q_DECLARE_LOGGING_CATEGORY(lcColorLibrary) // "corvane.controls.colorlibrary"
