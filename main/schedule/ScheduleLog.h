#pragma once

#include <QLoggingCategory>

// "corvane.schedule": timed play.
Q_DECLARE_LOGGING_CATEGORY(lcSchedule)
