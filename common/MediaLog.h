#pragma once

#include <QLoggingCategory>

// Log category of the media helpers (file player, capture devices).
Q_DECLARE_LOGGING_CATEGORY(lcMedia)
