/*
 * Builds a play-list export from one window of the program. itemPaths collects each item's path in
 * play order. playList writes those paths as numbered "file" elements under the size of page 0.
 * filesToCopy reduces them to each distinct path once.
 */
#include "PlayListExport.h"

#include "FilePresence.h"
#include "ProgramData.h"

namespace PlayListExport {

namespace {

QStringList itemPaths(const CProgramData& program, int page, int window)
{
    QStringList paths;
    const int count = program.GetItemCount(page, window);
    for (int i = 0; i < count; ++i) {
        PlayItemRef item;
        program.GetItem(item, page, window, i);
        // When GetItem gives no item, an empty path keeps its place, so the positions still follow
        // play order.
        paths << (item ? item->value().strPath : QString());
    }
    return paths;
}

} // namespace

QString exportFolder(const QString& chosen)
{
    return chosen + QStringLiteral("Movies");
}

CXmlDocument playList(const CProgramData& program, int page, int window)
{
    CXmlDocument document;
    document.InitDocument();
    const CXmlDocument::Element root = document.root();
    PAGEINFO first;
    // The size always comes from page 0, whatever `page` is. The width is right minus left, so a
    // page from 0 to 1920 gives 1920.
    program.GetPage(first, 0);
    const CXmlDocument::Element size = document.AppendElement(QStringLiteral("Size"), QString(), root);
    document.AppendElement(QStringLiteral("width"), QString::number(first.rcPage.right - first.rcPage.left),
                           size);
    document.AppendElement(QStringLiteral("height"), QString::number(first.rcPage.bottom - first.rcPage.top),
                           size);
    const CXmlDocument::Element files = document.AppendElement(QStringLiteral("Program"), QString(), root);
    int id = 0;
    for (const QString& path : itemPaths(program, page, window)) {
        const CXmlDocument::Element file = document.AppendElement(QStringLiteral("file"), QString(), files);
        // The pre-increment numbers the first file 1.
        document.AppendElement(QStringLiteral("id"), QString::number(++id), file);
        document.AppendElement(QStringLiteral("name"), path.mid(FilePresence::nameStart(path)), file);
    }
    return document;
}

QStringList filesToCopy(const CProgramData& program, int page, int window)
{
    QStringList files;
    // Each path keeps the position where it first appears, so the order a, b, a gives a, b.
    for (const QString& path : itemPaths(program, page, window))
        if (!files.contains(path, Qt::CaseSensitive))
            files << path;
    return files;
}

} // namespace PlayListExport
