#pragma once

#include <QSet>
#include <QString>

class CProgramData;

// The close's clean-up of the program folder's ".rtf" files. The pages of the rich-text
// windows live there as ".rtf" files; only files that no page of a kept program refers
// to may go. Any thread.
namespace PageFileCleanup {

// The names of the files in `folder` that the text windows' pages of `program` may be
// read from: each page's key file and the older file of its position.
QSet<QString> referencedNames(const CProgramData& program, const QString& folder);

// Removes every ".rtf" file (any case) of `folder` whose name is not in `keep`; returns how
// many went.
int removeUnreferenced(const QString& folder, const QSet<QString>& keep);

} // namespace PageFileCleanup
