#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

// The desktop's office suite (LibreOffice), found on the search path, which the tools
// menu's spreadsheet and word-processor commands start.
namespace OfficeSuite {

enum class Program
{
    Spreadsheet,
    WordProcessor
};

// A program by absolute path with the arguments that open the wanted part of the suite.
struct Launch
{
    QString program;
    QStringList arguments;
};

// "localc" / "lowriter" when on the search path, else "libreoffice" with "--calc" /
// "--writer"; nothing when neither is installed.
std::optional<Launch> find(Program program);

// Starts `program` (absolute path) with `arguments`, shown, without a shell; false with the
// reason in `error` when it could not start. Tests give a recorder.
using Start = std::function<bool(const QString& program, const QStringList& arguments, QString* error)>;

} // namespace OfficeSuite
