#pragma once

#include <QLoggingCategory>

// Log category of the thread and message layer.
Q_DECLARE_LOGGING_CATEGORY(lcThreads)
