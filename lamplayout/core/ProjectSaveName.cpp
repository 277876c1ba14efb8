/*
 * Builds the paths a save writes, either from a name chosen in the dialog or from a folder and a
 * time.
 */
#include "ProjectSaveName.h"

#include <QDir>
#include <QFileInfo>

QString savePathFor(const QString& chosenName, const QString& extension)
{
    const QFileInfo info(chosenName);
    return info.absolutePath() + QStringLiteral("/") + info.baseName() + extension;
}

QString projectSavePath(const QString& chosenName)
{
    return savePathFor(chosenName, QStringLiteral(".dotj"));
}

QString unsavedProjectPath(const QString& folder, const QDateTime& when)
{
    // The stamp has whole seconds, so two such closes within one second name the same file.
    return QDir(folder).filePath(QStringLiteral("unsaved-") +
                                 when.toString(QStringLiteral("yyyyMMdd-HHmmss")) + QStringLiteral(".dotj"));
}
