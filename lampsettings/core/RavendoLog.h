#pragma once

#include <QLoggingCategory>

// "ravendo.plugin": diagnostics of the lamp-type plug-in.
Q_DECLARE_LOGGING_CATEGORY(lcRavendo)
