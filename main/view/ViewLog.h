#pragma once

#include <QLoggingCategory>

// "corvane.playtest": the test-run driver's play state.
Q_DECLARE_LOGGING_CATEGORY(lcPlayTest)
