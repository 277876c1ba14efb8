#include "RichTextPageFiles.h"

#include "AtomicFile.h"
#include "RegularFile.h"

#include <QDir>
#include <QFile>
#include <QUuid>

#include <utility>

namespace {

constexpr int kKeyLength = 32;
// Far beyond any page a window shows; a larger file is not a page.
constexpr qint64 kMaxPageBytes = 64 * 1024 * 1024;

// Only a regular file within the bound: a FIFO in a page's place would hold the thread that
// plays or edits it.
bool readFile(const QString& path, QByteArray& out)
{
    RegularFile::Result file = RegularFile::read(path, kMaxPageBytes);
    if (!file.ok())
        return false;
    out = std::move(file.bytes);
    return true;
}

} // namespace

RichTextPageFiles::RichTextPageFiles(QString folder) : m_folder(QDir::cleanPath(folder)) {}

QString RichTextPageFiles::newKey()
{
    return QUuid::createUuid().toString(QUuid::Id128);
}

bool RichTextPageFiles::isKey(const QString& key)
{
    if (key.size() != kKeyLength)
        return false;
    for (const QChar c : key)
        if (!((c >= QLatin1Char('0') && c <= QLatin1Char('9')) ||
              (c >= QLatin1Char('a') && c <= QLatin1Char('f'))))
            return false;
    return true;
}

QString RichTextPageFiles::pathFor(const QString& key) const
{
    return isKey(key) ? m_folder + QStringLiteral("/_page-") + key + QStringLiteral(".rtf") : QString();
}

QString RichTextPageFiles::legacyPathFor(int position) const
{
    return m_folder + QStringLiteral("/_%1.rtf").arg(position);
}

RichTextPageFiles::Source RichTextPageFiles::load(const QString& key, int position, QByteArray& rtf,
                                                  QString* path) const
{
    const QString keyed = pathFor(key);
    if (!keyed.isEmpty() && QFile::exists(keyed)) {
        if (path)
            *path = keyed;
        return readFile(keyed, rtf) ? Source::Keyed : Source::None;
    }
    const QString legacy = legacyPathFor(position);
    if (position >= 0 && QFile::exists(legacy)) {
        if (path)
            *path = legacy;
        return readFile(legacy, rtf) ? Source::Legacy : Source::None;
    }
    return Source::None;
}

bool RichTextPageFiles::save(const QString& key, const QByteArray& rtf, QString* error) const
{
    const QString path = pathFor(key);
    if (path.isEmpty()) {
        if (error)
            *error = QStringLiteral("malformed page key");
        return false;
    }
    return writeFileAtomically(path, rtf, error);
}

bool RichTextPageFiles::remove(const QString& key) const
{
    const QString path = pathFor(key);
    return path.isEmpty() || !QFile::exists(path) || QFile::remove(path);
}
