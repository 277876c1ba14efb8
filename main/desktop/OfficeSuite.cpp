/*
 * Looks an office program up on the search path, preferring its own launcher to the suite's.
 */
#include "OfficeSuite.h"

#include <QStandardPaths>

namespace OfficeSuite {

std::optional<Launch> find(Program program)
{
    const bool spreadsheet = program == Program::Spreadsheet;
    const QString own =
        QStandardPaths::findExecutable(spreadsheet ? QStringLiteral("localc") : QStringLiteral("lowriter"));
    if (!own.isEmpty())
        return Launch{own, {}};
    const QString suite = QStandardPaths::findExecutable(QStringLiteral("libreoffice"));
    if (!suite.isEmpty())
        return Launch{suite, {spreadsheet ? QStringLiteral("--calc") : QStringLiteral("--writer")}};
    return std::nullopt;
}

} // namespace OfficeSuite
