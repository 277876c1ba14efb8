#pragma once

#include <QLoggingCategory>

// Diagnostics of the lamp-type plug-in.
Q_DECLARE_LOGGING_CATEGORY(lcRavendo)
