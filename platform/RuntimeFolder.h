#pragma once

#include <QString>

// A folder only this user can enter, for sockets and lock files: $XDG_RUNTIME_DIR
// when it is set, else "led-display" in the user's cache folder ($XDG_CACHE_HOME or
// ~/.cache), made with mode 0700. A folder that another user owns, or that others may
// enter, or that is a symbolic link, is refused: nothing is returned and `error` says why.
// May be called from any thread.
QString privateRuntimeFolder(QString* error = nullptr);
// Checks that `folder` is a real folder of this user that nobody else may enter.
bool isPrivateFolder(const QString& folder, QString* error = nullptr);
