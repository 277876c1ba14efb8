/*
 * Creates, removes and checks a desktop autostart entry, a "<name>.desktop" file in the user's
 * autostart folder or in a given one. setEnabled checks the name, then either removes the file or
 * builds its text and saves it whole through writeFileAtomically; isEnabled only asks whether the
 * file exists. execLine and escapeValue together turn a program path into the Exec value.
 */
#include "Autostart.h"

#include "AtomicFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace Autostart {
namespace {

bool validName(const QString& name)
{
    // Keeps the name a single entry inside the folder: a slash, "." or ".." would reach another
    // folder.
    return !name.isEmpty() && !name.contains(QLatin1Char('/')) && name != QLatin1String(".") &&
           name != QLatin1String("..");
}

QString autostartFolder(const QString& folder)
{
    // An empty folder means the user's configuration folder plus "/autostart".
    if (!folder.isEmpty())
        return folder;
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/autostart");
}

// Escapes of the desktop file's string values.
QString escapeValue(const QString& text)
{
    QString out;
    for (const QChar c : text) {
        switch (c.unicode()) {
        case '\\':
            out += QLatin1String("\\\\");
            break;
        case '\n':
            out += QLatin1String("\\n");
            break;
        case '\t':
            out += QLatin1String("\\t");
            break;
        case '\r':
            out += QLatin1String("\\r");
            break;
        default:
            out += c;
        }
    }
    return out;
}

} // namespace

QString entryPath(const QString& name, const QString& folder)
{
    return autostartFolder(folder) + QLatin1Char('/') + name + QStringLiteral(".desktop");
}

QString execLine(const QString& program)
{
    // The argument is always quoted; inside quotes ", `, $ and \ take a backslash,
    // and % is doubled so it is never a field code.
    QString quoted = QStringLiteral("\"");
    for (const QChar c : program) {
        if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') || c == QLatin1Char('\\'))
            quoted += QLatin1Char('\\');
        if (c == QLatin1Char('%'))
            quoted += QLatin1Char('%');
        quoted += c;
    }
    quoted += QLatin1Char('"');
    // Quoting comes first and value escaping second, so the backslashes quoting adds are doubled
    // too: /opt/a"b becomes "/opt/a\"b", then "/opt/a\\"b".
    return escapeValue(quoted);
}

bool setEnabled(const QString& name, const QString& executablePath, bool enabled, const QString& folder,
                QString* error)
{
    if (!validName(name)) {
        if (error)
            *error = QStringLiteral("invalid autostart entry name \"%1\"").arg(name);
        return false;
    }
    const QString path = entryPath(name, folder);
    if (!enabled) {
        // Disabling an entry that does not exist counts as success.
        if (!QFile::exists(path) || QFile::remove(path))
            return true;
        if (error)
            *error = QStringLiteral("cannot remove %1").arg(path);
        return false;
    }
    // A relative path is refused, since the entry is read without this program's working folder.
    if (!QFileInfo(executablePath).isAbsolute()) {
        if (error)
            *error =
                QStringLiteral("autostart needs an absolute program path, not \"%1\"").arg(executablePath);
        return false;
    }
    if (!QDir().mkpath(autostartFolder(folder))) {
        if (error)
            *error = QStringLiteral("cannot create %1").arg(autostartFolder(folder));
        return false;
    }
    const QString entry = QStringLiteral("[Desktop Entry]\n"
                                         "Type=Application\n"
                                         "Name=%1\n"
                                         "Exec=%2\n"
                                         "X-GNOME-Autostart-enabled=true\n")
                              .arg(escapeValue(name), execLine(executablePath));
    // Saved with shared access, so the entry is readable as far as the umask allows.
    return writeFileAtomically(path, entry.toUtf8(), error);
}

bool isEnabled(const QString& name, const QString& folder)
{
    // An invalid name reports disabled without touching the disk.
    return validName(name) && QFile::exists(entryPath(name, folder));
}

} // namespace Autostart
