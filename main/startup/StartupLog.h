#pragma once

#include <QLoggingCategory>

// "corvane.startup": start-up, the single instance, restarts; ".companion": the companion program.
Q_DECLARE_LOGGING_CATEGORY(lcStartup)
Q_DECLARE_LOGGING_CATEGORY(lcCompanion)
