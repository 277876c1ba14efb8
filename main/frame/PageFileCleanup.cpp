#include "PageFileCleanup.h"

#include "ProgramData.h"
#include "RichTextPageFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace PageFileCleanup {

QSet<QString> referencedNames(const CProgramData& program, const QString& folder)
{
    const RichTextPageFiles files(folder);
    QSet<QString> names;
    for (int page = 0; page < program.GetPageCount(); ++page) {
        for (int window = 0; window < program.GetWindowCount(page); ++window) {
            PLAYWINDOWINFO info;
            program.GetWindow(info, page, window);
            if (info.nKind != KindText)
                continue;
            for (int i = 0; i < int(info.vecItems.size()); ++i) {
                const PlayItemRef& ref = info.vecItems[std::size_t(i)];
                if (!ref)
                    continue;
                const QString keyed = files.pathFor(ref->load()->strReserved);
                if (!keyed.isEmpty())
                    names.insert(QFileInfo(keyed).fileName());
                // A page without its key file is read from the file of its position.
                names.insert(QFileInfo(files.legacyPathFor(i)).fileName());
            }
        }
    }
    return names;
}

int removeDropped(const QString& folder, const QSet<QString>& keep)
{
    int removed = 0;
    const QFileInfoList entries = QDir(folder).entryInfoList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QFileInfo& entry : entries) {
        const QString name = entry.fileName();
        if (entry.suffix().compare(QLatin1String("rtf"), Qt::CaseInsensitive) != 0 || keep.contains(name) ||
            RichTextPageFiles::isPositionFileName(name))
            continue;
        const QString key = RichTextPageFiles::keyOfFileName(name);
        if (!key.isEmpty() && !RichTextPageFiles::madeThisRun(key))
            continue;
        if (QFile::remove(entry.absoluteFilePath()))
            ++removed;
    }
    return removed;
}

} // namespace PageFileCleanup
