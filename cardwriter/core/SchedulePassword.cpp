/*
 * Accepts a password when the hex SHA-256 digest of its UTF-8 text matches one of the
 * ';'-separated digests stored in the option store, ignoring case and surrounding spaces. When
 * nothing is stored, it matches against two built-in digests.
 */
#include "SchedulePassword.h"

#include "OptionStore.h"

#include <QCryptographicHash>

SchedulePassword::SchedulePassword(const OptionStore& store) : m_store(store) {}

QString SchedulePassword::digest(const QString& text)
{
    return QString::fromLatin1(QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Sha256).toHex());
}

QStringList SchedulePassword::defaultDigests()
{
    return {digest(QStringLiteral("639")), digest(QStringLiteral("257"))};
}

bool SchedulePassword::accepts(const QString& text) const
{
    const std::optional<QString> stored = m_store.readString(key(), valueName());
    // A stored value with no digests accepts nothing.
    QStringList digests = stored ? stored->split(QLatin1Char(';'), Qt::SkipEmptyParts) : defaultDigests();
    const QString entered = digest(text);
    for (const QString& d : digests) {
        if (d.trimmed().compare(entered, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}
