#pragma once

#include <QLoggingCategory>

// The platform layer's log categories.
Q_DECLARE_LOGGING_CATEGORY(lcThreads)      // "platform.threads": worker threads and the reaper
Q_DECLARE_LOGGING_CATEGORY(lcInstance)     // "platform.instance": the single-instance socket
Q_DECLARE_LOGGING_CATEGORY(lcModules)      // "platform.modules": libraries of the program folder
Q_DECLARE_LOGGING_CATEGORY(lcPrompts)      // "platform.prompts": messages nobody could be shown
Q_DECLARE_LOGGING_CATEGORY(lcOptions)      // "platform.options": the option store's file
Q_DECLARE_LOGGING_CATEGORY(lcSignals)      // "platform.signals": close requests by signal
Q_DECLARE_LOGGING_CATEGORY(lcTranslations) // "platform.translations": Qt's own texts
