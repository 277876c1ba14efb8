#pragma once

#include <QString>

// The project file written for a name chosen in the save dialog: the chosen folder, the
// name up to its first dot, and ".dotj" ("/p/a.b.dotj" becomes "/p/a.dotj").
QString projectSavePath(const QString& chosenName);
