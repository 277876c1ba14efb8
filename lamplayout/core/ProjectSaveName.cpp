#include "ProjectSaveName.h"

#include <QDir>
#include <QFileInfo>

QString projectSavePath(const QString& chosenName)
{
    const QFileInfo info(chosenName);
    return info.absolutePath() + QStringLiteral("/") + info.baseName() + QStringLiteral(".dotj");
}

QString unsavedProjectPath(const QString& folder, const QDateTime& when)
{
    return QDir(folder).filePath(QStringLiteral("unsaved-") + when.toString(QStringLiteral("yyyyMMdd-HHmmss")) +
                                 QStringLiteral(".dotj"));
}
