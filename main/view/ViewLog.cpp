#include "ViewLog.h"

Q_LOGGING_CATEGORY(lcPlayTest, "corvane.playtest")
