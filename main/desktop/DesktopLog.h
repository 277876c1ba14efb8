#pragma once

#include <QLoggingCategory>

// "corvane.desktop": the office suite started from the tools menu and its page document.
Q_DECLARE_LOGGING_CATEGORY(lcDesktop)
