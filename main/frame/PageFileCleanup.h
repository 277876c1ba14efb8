#pragma once

#include <QSet>
#include <QString>

class CProgramData;

// The close's clean-up of the program folder's ".rtf" files. The pages of the rich-text
// windows live there as ".rtf" files, and any program saved anywhere may name one: only a
// file that surely belongs to no program goes. When in doubt a file stays. Any thread.
namespace PageFileCleanup {

// The names of the files in `folder` that the text windows' pages of `program` may be
// read from: each page's key file and the older file of its position.
QSet<QString> referencedNames(const CProgramData& program, const QString& folder);

// Removes the ".rtf" files (any case) of `folder` whose names are not in `keep` and that no
// program can name: the files of pages made in this run (their keys new, so no program saved
// before names them) and files whose names no page has. The files of pages with older keys
// and the old files of positions stay. Returns how many went.
int removeDropped(const QString& folder, const QSet<QString>& keep);

} // namespace PageFileCleanup
