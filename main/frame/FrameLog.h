#pragma once

#include <QLoggingCategory>

// "corvane.frame": the main frame, its commands, relayed messages, timed actions and its close.
Q_DECLARE_LOGGING_CATEGORY(lcFrame)
