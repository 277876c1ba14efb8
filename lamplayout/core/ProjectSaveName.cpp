#include "ProjectSaveName.h"

#include <QFileInfo>

QString projectSavePath(const QString& chosenName)
{
    const QFileInfo info(chosenName);
    return info.absolutePath() + QStringLiteral("/") + info.baseName() + QStringLiteral(".dotj");
}
