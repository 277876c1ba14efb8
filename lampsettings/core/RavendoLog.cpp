#include "RavendoLog.h"

Q_LOGGING_CATEGORY(lcRavendo, "ravendo.plugin")
