#pragma once

#include <QPair>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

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
    // The adapter's place in the adapter list; -1 where the file holds none. It is written for
    // older readers, and chooses the adapter only where the file names none (choosesByIndex).
    int ipIndex = -1;
    // The network adapter the operator chose, by name; empty until one was chosen.
    QString adapterName;
    // Whether the file names the adapter ("main/adapterName", empty where none was chosen). One
    // that an older Pelmark wrote does not, and is written so again while no name is known.
    bool namesAdapter = true;
    // The SHA-256 digest (hex) of the access code that the DXF export asks for; "639" unless
    // config.ini names another.
    QByteArray exportCodeDigest = codeDigest(QStringLiteral("639"));

    // The keys of the file that are not the program's (another tool's section, say), as read.
    // write() keeps these where the file at the name gives none (it was kept aside as not read
    // whole, say); sameValues() does not compare them.
    using OtherKeys = QVector<QPair<QString, QVariant>>;
    OtherKeys otherKeys;

    // Whether the adapter is chosen by its index alone: the file names none, as one that an
    // older Pelmark wrote, and holds an index.
    bool choosesByIndex() const { return !namesAdapter && adapterName.isEmpty() && ipIndex >= 0; }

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
    // Writes the values through a temporary file that is synced and renamed over `file`. The
    // keys of the file there that are not the program's stay (otherKeys where no file there
    // reads as an INI file), each that reads back alike, as long as the file stays within
    // MaxFileBytes: the keys that would take it beyond, the largest first, and those that do not
    // read back alike are left out, as are values in Qt's serialised forms; `leftOut` gets each
    // such key and why. A file there that is not an INI file is not written over. A link at
    // `file` that another user made is replaced, its target left alone. False (and why in
    // `error`) when any step failed; the old file is then as it was.
    bool write(const QString& file, QString* error = nullptr, QStringList* leftOut = nullptr) const;
};
