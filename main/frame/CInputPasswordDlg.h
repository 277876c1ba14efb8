#pragma once

#include <QString>

class OptionStore;
class Prompter;

// The settings lock: a modal password prompt before a protected action (one-key backup and
// restore, two actions of the software settings). A wrong entry keeps the prompt open with
// "IS_PASSWORDERROR" as its caption; there is no limit on attempts. The prompt runs through
// the prompter, so tests script it. Its caption is translated by its dialog id (216). GUI thread.
//
// The access password is kept in the option store as a SHA-256 digest (hex) under
// "Software\Tavisco\Option\", value "SettingsPassword"; without that value the long-standing
// password "639" is the one accepted. The entered text is never logged or stored.
class CInputPasswordDlg
{
public:
    static constexpr int DialogId = 216;
    static constexpr int IDOK = 1;
    static constexpr int IDCANCEL = 2;

    CInputPasswordDlg(Prompter& prompter, const OptionStore& store);

    // IDOK once the access password was entered, IDCANCEL when the prompt was cancelled.
    int DoModal();

    // True when `text` is exactly the access password (case and length count).
    bool accepts(const QString& text) const;

    static QString digest(const QString& text);
    static QString key() { return QStringLiteral("Software\\Tavisco\\Option\\"); }
    static QString valueName() { return QStringLiteral("SettingsPassword"); }

    // The entered text of the last attempt (empty after a cancel).
    QString m_strPassword;

private:
    Prompter& m_prompter;
    const OptionStore& m_store;
};
