#pragma once

#include <QLoggingCategory>

// The card tool's log categories.
Q_DECLARE_LOGGING_CATEGORY(lcSorbeckClose) // "sorbeck.close": a close by signal and what became of a write
