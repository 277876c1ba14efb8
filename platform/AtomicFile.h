#pragma once

#include <QByteArray>
#include <QString>

// Writes `data` to a temporary file beside `path` and renames it over `path`, so
// a crash or a full disk never leaves a half-written file. Returns false (and the
// reason in `error` when given) when any step fails; the old file is then intact.
// May be called from any thread; two writers of one path must not overlap.
bool writeFileAtomically(const QString& path, const QByteArray& data, QString* error = nullptr);
