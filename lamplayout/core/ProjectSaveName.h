#pragma once

#include <QDateTime>
#include <QString>

// A file a save writes for a name chosen in the save dialog: the chosen folder, the name up
// to its first dot, and `extension` ("/p/a.b.dotj" with ".dot" becomes "/p/a.dot").
QString savePathFor(const QString& chosenName, const QString& extension);

// The project file written for a name chosen in the save dialog: the chosen folder, the
// name up to its first dot, and ".dotj" ("/p/a.b.dotj" becomes "/p/a.dotj").
QString projectSavePath(const QString& chosenName);

// Where a layout goes when the program must close without asking (a close request by
// signal): "unsaved-<yyyyMMdd-HHmmss>.dotj" in `folder`.
QString unsavedProjectPath(const QString& folder, const QDateTime& when);
