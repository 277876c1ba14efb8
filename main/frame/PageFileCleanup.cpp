/*
 * Finds which page and table files in the program folder a program can name, and deletes those
 * that no program can. keysOf and referencedNames both walk the program's text and grid windows
 * through one shared visitor. removeDropped then lists the folder and removes a file only when it
 * is not in the keep set and belongsToNoProgram agrees.
 */
#include "PageFileCleanup.h"

#include "ProgramData.h"
#include "RichTextPageFiles.h"
#include "TableItemFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <functional>

namespace {

// Calls `visit` with the window kind, the position and the key of every text page and table
// of `program`.
void forEachPageAndTable(const CProgramData& program,
                         const std::function<void(int kind, int position, const QString& key)>& visit)
{
    // The position given to visit is the entry's index in vecItems, counting null entries, which
    // are skipped.
    for (int page = 0; page < program.GetPageCount(); ++page) {
        for (int window = 0; window < program.GetWindowCount(page); ++window) {
            PLAYWINDOWINFO info;
            program.GetWindow(info, page, window);
            if (info.nKind != KindText && info.nKind != KindGrid)
                continue;
            for (int i = 0; i < int(info.vecItems.size()); ++i) {
                const PlayItemRef& ref = info.vecItems[std::size_t(i)];
                if (ref)
                    visit(info.nKind, i, ref->load()->strReserved);
            }
        }
    }
}

bool isPageFile(const QFileInfo& entry)
{
    // The comparison ignores case, so page.RTF counts as a page file.
    return entry.suffix().compare(QLatin1String("rtf"), Qt::CaseInsensitive) == 0;
}

// Whether the page or table file `entry` surely belongs to no program.
bool belongsToNoProgram(const QFileInfo& entry)
{
    const QString name = entry.fileName();
    // A page file of a position is never removed, while a page file whose name yields no key, or
    // whose key was made this run, is removed. Any other file goes only when it parses as a table
    // file made this run.
    if (isPageFile(entry)) {
        if (RichTextPageFiles::isPositionFileName(name))
            return false;
        const QString key = RichTextPageFiles::keyOfFileName(name);
        return key.isEmpty() || RichTextPageFiles::madeThisRun(key);
    }
    const QString key = TableItemFile::keyOfFileName(name);
    return !key.isEmpty() && RichTextPageFiles::madeThisRun(key);
}

} // namespace

namespace PageFileCleanup {

QSet<QString> keysOf(const CProgramData& program)
{
    QSet<QString> keys;
    forEachPageAndTable(program, [&keys](int, int, const QString& key) {
        if (RichTextPageFiles::isKey(key))
            keys.insert(key);
    });
    return keys;
}

QSet<QString> referencedNames(const CProgramData& program, const QString& folder)
{
    const RichTextPageFiles files(folder);
    QSet<QString> names;
    forEachPageAndTable(program, [&](int kind, int position, const QString& key) {
        // A table gives only its key file; a page gives its key file when pathFor finds one, and
        // always gives its position's older file as well.
        if (kind == KindGrid) {
            const QString table = TableItemFile::pathFor(folder, key);
            if (!table.isEmpty())
                names.insert(QFileInfo(table).fileName());
            return;
        }
        const QString keyed = files.pathFor(key);
        if (!keyed.isEmpty())
            names.insert(QFileInfo(keyed).fileName());
        // A page without its key file is read from the file of its position.
        names.insert(QFileInfo(files.legacyPathFor(position)).fileName());
    });
    return names;
}

int removeDropped(const QString& folder, const QSet<QString>& keep)
{
    int removed = 0;
    // Hidden and system files are listed too, so a page file carrying those attributes is still
    // considered.
    const QFileInfoList entries = QDir(folder).entryInfoList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QFileInfo& entry : entries) {
        if (keep.contains(entry.fileName()) || !belongsToNoProgram(entry))
            continue;
        // A file that cannot be removed stays where it is and is not counted.
        if (QFile::remove(entry.absoluteFilePath()))
            ++removed;
    }
    return removed;
}

} // namespace PageFileCleanup
