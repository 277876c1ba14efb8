#include "PlatformLog.h"

Q_LOGGING_CATEGORY(lcThreads, "platform.threads")
Q_LOGGING_CATEGORY(lcInstance, "platform.instance")
Q_LOGGING_CATEGORY(lcModules, "platform.modules")
Q_LOGGING_CATEGORY(lcPrompts, "platform.prompts")
Q_LOGGING_CATEGORY(lcOptions, "platform.options")
Q_LOGGING_CATEGORY(lcSignals, "platform.signals")
// The catalogue taken is a debug line: every start takes one.
Q_LOGGING_CATEGORY(lcTranslations, "platform.translations", QtInfoMsg)
