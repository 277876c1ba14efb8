#pragma once

#include <QString>

// The program's settings in config.ini (INI format) in the working directory.
// Plain values; read and written on the GUI thread.
struct PelmarkConfig
{
    enum class Source
    {
        Missing,
        File,
        Incomplete, // read, but for values in Qt's serialised forms, which are left out
        Unreadable
    };

    bool showCursorPos = false;
    bool flashCurrentDot = false;
    QString defaultPath;
    bool sendOneControlData = false;
    int ipIndex = 0;
    // The network adapter the operator chose, by name; empty until one was chosen. The index
    // above is kept for older readers only: a changed adapter list moves it to another one.
    QString adapterName;
    // The SHA-256 digest (hex) of the access code that the DXF export asks for; "639" unless
    // config.ini names another.
    QByteArray exportCodeDigest = codeDigest(QStringLiteral("639"));

    // Whether every setting equals `other`'s.
    bool sameValues(const PelmarkConfig& other) const;

    // The hex SHA-256 digest of a code as entered (UTF-8).
    static QByteArray codeDigest(const QString& code);

    // config.ini in `folder` (the working directory in the program).
    static QString filePath(const QString& folder);
    // A settings file of a few keys; a larger one is not read.
    static constexpr qint64 MaxFileBytes = 1024 * 1024;

    // Missing file or keys give the defaults above; so does a file that cannot be read (also
    // one that is not a regular file, is larger than MaxFileBytes, is not an INI file or is a
    // link that another user made, TrustedLinks), which `source` then reports as Unreadable and
    // `error` explains, naming the file. The file is read by IniFileValues, never by QSettings:
    // a value in one of Qt's serialised forms ("@Variant(...)" and the like, which QSettings
    // would make an object of) is left out and its setting keeps its default; `source` is then
    // Incomplete and `error` names the file and the keys left out.
    static PelmarkConfig read(const QString& file, Source* source = nullptr, QString* error = nullptr);
    // Writes the values through a temporary file that is synced and renamed over `file`;
    // keys of the file that are not the program's stay, but for values in Qt's serialised
    // forms and what would not read back alike within MaxFileBytes. A file there that is not
    // an INI file is not written over. A link at `file` that another user made is replaced,
    // its target left alone. False (and why in `error`) when any step failed; the old file is
    // then as it was.
    bool write(const QString& file, QString* error = nullptr) const;
};
