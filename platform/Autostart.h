#pragma once

#include <QString>

// The desktop's automatic start of a program at log-in: one XDG autostart entry
// ("<name>.desktop" in the user's autostart folder) that runs `executablePath`.
// `name` is a plain file name (no folder separators). `folder` overrides the
// autostart folder (tests); empty means $XDG_CONFIG_HOME/autostart.
// May be called from any thread.
namespace Autostart {

QString entryPath(const QString& name, const QString& folder = QString());
// Writes (enabled) or removes (not enabled) the entry. Removing a missing entry
// succeeds. Returns false with the reason in `error` when it cannot be done.
bool setEnabled(const QString& name, const QString& executablePath, bool enabled,
                const QString& folder = QString(), QString* error = nullptr);
bool isEnabled(const QString& name, const QString& folder = QString());
// The Exec value that runs `program` with no arguments: quoted and escaped so that
// no character of the path is taken as a field code, a separator or an escape.
QString execLine(const QString& program);

} // namespace Autostart
