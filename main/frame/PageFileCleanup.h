#pragma once

#include <QSet>
#include <QString>

class CProgramData;

// The files of the text pages and tables of the programs in the program folder, and the
// close's clean-up of them. The pages of the rich-text windows live there as ".rtf" files and
// the tables of table windows as "_table-<key>.json" files; any program saved anywhere may
// name one: only a file that surely belongs to no program goes. When in doubt a file stays.
// Any thread.
namespace PageFileCleanup {

// The keys of the text pages and tables of `program`.
QSet<QString> keysOf(const CProgramData& program);

// The names of the files in `folder` that the text pages and tables of `program` may be read
// from: each page's and table's key file and the older file of a page's position.
QSet<QString> referencedNames(const CProgramData& program, const QString& folder);

// Removes the files of `folder` whose names are not in `keep` and that no program can name:
// ".rtf" files (any case) of pages made in this run (their keys new, so no program saved
// before names them) and ".rtf" files whose names no page has, and the table files of tables
// made in this run. The files of pages and tables with older keys and the old files of
// positions stay. Returns how many went.
int removeDropped(const QString& folder, const QSet<QString>& keep);

} // namespace PageFileCleanup
