#pragma once

#include <QLoggingCategory>

// "corvane.engine": the play engine's workers and the items they play.
Q_DECLARE_LOGGING_CATEGORY(lcEngine)
