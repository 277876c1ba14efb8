#pragma once

#include <QLoggingCategory>

// "corvane.tables": the table files of table windows.
Q_DECLARE_LOGGING_CATEGORY(lcTables)
