#pragma once

#include <QString>
#include <QStringList>

class OptionStore;

// The password before the schedule dialog. The accepted passwords are kept in the
// option store as SHA-256 digests (hex, separated by ';') under "Software\Tavisco\Sorbeck",
// value "SchedulePasswords"; without that value the tool's two long-standing passwords
// are accepted. Any thread.
class SchedulePassword
{
public:
    explicit SchedulePassword(const OptionStore& store);

    // True when the whole text is one of the accepted passwords.
    bool accepts(const QString& text) const;

    static QString digest(const QString& text);
    static QStringList defaultDigests();

    static QString key() { return QStringLiteral("Software\\Tavisco\\Sorbeck"); }
    static QString valueName() { return QStringLiteral("SchedulePasswords"); }

private:
    const OptionStore& m_store;
};
