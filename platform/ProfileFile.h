#pragma once

#include <QString>
#include <QStringList>

// An ini profile file (setting.ini, Language\*.ini) with the lookup rules the
// programs relied on: "[section]" lines, "key=value" lines, section and key names
// compared without regard to case, surrounding blanks and one pair of enclosing
// quotes taken off values, the first of duplicate sections or keys winning.
// The file is UTF-16LE when it starts with the byte-order mark FF FE, otherwise
// 8-bit text of the code page (GBK). Saving keeps the file's encoding and every
// line it did not change, byte for byte; a new file is 8-bit. A value the code page
// cannot hold turns the file into UTF-16LE with its mark rather than losing
// characters. Not thread-safe: one object belongs to one thread at a time.
class ProfileFile
{
public:
    enum class Encoding
    {
        CodePage,
        Utf16Le
    };

    // Profile files are a few pages of text; anything larger is not one.
    static constexpr qint64 MaxFileBytes = 4 * 1024 * 1024;

    // The file's contents; a missing or unreadable file is an empty profile. Only a regular
    // file of at most MaxFileBytes is read; `error` says why another was not (it stays empty
    // for a missing file).
    static ProfileFile load(const QString& path, QString* error = nullptr);
    // A profile read from the bytes of a file.
    static ProfileFile fromBytes(const QByteArray& bytes);

    bool existed() const { return m_existed; }
    Encoding encoding() const { return m_encoding; }

    // The value of `key` in `section`, or `defaultValue` when either is missing.
    QString value(const QString& section, const QString& key, const QString& defaultValue = QString()) const;
    bool contains(const QString& section, const QString& key) const;
    // Sets the value: replaces the key's line, or adds the key at the end of its
    // section, or adds the section at the end of the file.
    void setValue(const QString& section, const QString& key, const QString& value);

    // The bytes of the file: its encoding, or UTF-16LE with its mark when a changed
    // line holds a character the code page cannot.
    QByteArray toBytes() const;
    // Writes toBytes() to `path` through a temporary file and a rename.
    bool save(const QString& path, QString* error = nullptr) const;

    // One-call forms: read a value from a file; set a value in a file and save it
    // (a file that holds the value already is left as it is).
    static QString read(const QString& path, const QString& section, const QString& key,
                        const QString& defaultValue = QString());
    static bool write(const QString& path, const QString& section, const QString& key, const QString& value,
                      QString* error = nullptr);

private:
    // Line index of the section header, or -1.
    int findSection(const QString& section) const;
    // Line index of the key within the section starting at `sectionLine`, or -1.
    int findKey(int sectionLine, const QString& key) const;
    // First line after the section's last line.
    int sectionEnd(int sectionLine) const;

    QStringList m_lines;
    // The bytes each line of an 8-bit file was read from; null for a line set since.
    QList<QByteArray> m_rawLines;
    Encoding m_encoding = Encoding::CodePage;
    bool m_existed = false;
};
