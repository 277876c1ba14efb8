/*
 * Defines the logging category that messages about table windows' table files are written under.
 */
#include "TablesLog.h"

Q_LOGGING_CATEGORY(lcTables, "corvane.tables")
