/*
 * Defines the language-file logging category that the header declares.
 */
#include "ModelLog.h"

Q_LOGGING_CATEGORY(lcLanguage, "corvane.language")
