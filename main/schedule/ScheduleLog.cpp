/*
 * Defines the timed-play logging category that the header declares.
 */
#include "ScheduleLog.h"

Q_LOGGING_CATEGORY(lcSchedule, "corvane.schedule")
