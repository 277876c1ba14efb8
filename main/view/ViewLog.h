#pragma once

#include <QLoggingCategory>

// "corvane.playtest": the test-run driver's play state.
Q_DECLARE_LOGGING_CATEGORY(lcPlayTest)

// "corvane.view": the program view and the output window: pages' pictures that cannot be shown.
Q_DECLARE_LOGGING_CATEGORY(lcView)
