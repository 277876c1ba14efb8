#pragma once

#include <QLoggingCategory>

// "common.media": the media helpers (file player, capture devices, desktop capture).
Q_DECLARE_LOGGING_CATEGORY(lcMedia)
