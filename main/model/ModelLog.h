#pragma once

#include <QLoggingCategory>

// "corvane.language": the language files.
Q_DECLARE_LOGGING_CATEGORY(lcLanguage)
