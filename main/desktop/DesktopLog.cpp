/*
 * Defines the lcDesktop logging category the desktop code logs to.
 */
#include "DesktopLog.h"

Q_LOGGING_CATEGORY(lcDesktop, "corvane.desktop")
