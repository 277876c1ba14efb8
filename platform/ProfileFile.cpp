/*
 * Reads an ini profile into a list of text lines, answers lookups by scanning those lines, edits
 * them in place and writes them back. fromBytes picks the encoding from a leading FF FE mark; for
 * an 8-bit file it keeps each line's bytes in m_rawLines beside the decoded text, and setValue
 * nulls the bytes of a line it changes so that toBytes encodes only those again. A section runs
 * from its header to the next line that starts with "[" once trimmed, and lookups take the first
 * match. write loads the file, leaves an unchanged value alone and saves through
 * writeFileAtomically.
 */
#include "ProfileFile.h"

#include "AtomicFile.h"
#include "RegularFile.h"
#include "TextCodec.h"

namespace {

bool isSectionLine(const QString& trimmed)
{
    return trimmed.startsWith(QLatin1Char('['));
}

QString sectionName(const QString& trimmed)
{
    const int close = trimmed.indexOf(QLatin1Char(']'));
    // The name lies between the "[" and the first "]", trimmed, or is the rest of the line when
    // there is no "]": "[ Main ]x" gives close 7, mid(1, 6) is " Main ", and the name is "Main".
    return trimmed.mid(1, close < 0 ? -1 : close - 1).trimmed();
}

// Key of a "key=value" line, or an empty string for other lines.
QString keyName(const QString& line)
{
    const int equals = line.indexOf(QLatin1Char('='));
    // Only the first "=" splits, so "a = b=c" has the key "a".
    return equals < 0 ? QString() : line.left(equals).trimmed();
}

QString unquote(const QString& value)
{
    if (value.size() >= 2) {
        const QChar first = value.front();
        // Only a matching pair is taken off: "'x\"" and a lone quote stay as they are.
        if ((first == QLatin1Char('"') || first == QLatin1Char('\'')) && value.back() == first)
            return value.mid(1, value.size() - 2);
    }
    return value;
}

} // namespace

ProfileFile ProfileFile::load(const QString& path, QString* error)
{
    RegularFile::Result file = RegularFile::read(path, MaxFileBytes);
    if (!file.ok()) {
        // A missing file leaves `error` empty, so callers such as write can tell an absent file
        // from one present but unreadable.
        if (error)
            *error = file.status == RegularFile::Status::Missing ? QString() : file.error;
        return ProfileFile();
    }
    return fromBytes(file.bytes);
}

ProfileFile ProfileFile::fromBytes(const QByteArray& contents)
{
    ProfileFile profile;
    // Set even for empty contents: the file was read, though it has no lines.
    profile.m_existed = true;
    QByteArray bytes = contents;
    // A UTF-16LE profile keeps no m_rawLines; setValue and toBytes test m_encoding before touching
    // them.
    if (bytes.startsWith("\xFF\xFE")) {
        profile.m_encoding = Encoding::Utf16Le;
        QString text = TextCodec::fromUtf16Le(bytes.mid(2));
        // Pairs first, then lone returns, so "a\r\nb" gives two lines and not three.
        text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
        profile.m_lines = text.split(QLatin1Char('\n'));
        if (!profile.m_lines.isEmpty() && profile.m_lines.back().isEmpty())
            profile.m_lines.removeLast(); // the line break that ends the last line
        return profile;
    }
    // Line breaks are never part of a GBK character, so the bytes split into lines as
    // the text does; each line keeps its bytes, also those no GBK character reads.
    bytes.replace("\r\n", "\n");
    bytes.replace('\r', '\n');
    profile.m_rawLines = bytes.split('\n');
    if (!profile.m_rawLines.isEmpty() && profile.m_rawLines.back().isEmpty())
        profile.m_rawLines.removeLast();
    for (QByteArray& raw : profile.m_rawLines) {
        profile.m_lines.append(TextCodec::fromCodePage(raw));
        if (raw.isNull())
            raw = QByteArray("", 0); // an empty line read from the file is not a changed line
    }
    return profile;
}

int ProfileFile::findSection(const QString& section) const
{
    for (int i = 0; i < m_lines.size(); ++i) {
        const QString trimmed = m_lines.at(i).trimmed();
        // Sections are matched without regard to case, and the first match wins: "[MAIN]" answers
        // "main".
        if (isSectionLine(trimmed) && sectionName(trimmed).compare(section, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

int ProfileFile::sectionEnd(int sectionLine) const
{
    int i = sectionLine + 1;
    // The section ends at the next header or at the end of the file; lines before the first header
    // belong to no section.
    while (i < m_lines.size() && !isSectionLine(m_lines.at(i).trimmed()))
        ++i;
    return i;
}

int ProfileFile::findKey(int sectionLine, const QString& key) const
{
    const int end = sectionEnd(sectionLine);
    for (int i = sectionLine + 1; i < end; ++i) {
        const QString name = keyName(m_lines.at(i));
        // A line whose key starts with ";" is a comment, so ";k=1" never answers "k".
        if (!name.isEmpty() && !name.startsWith(QLatin1Char(';')) &&
            name.compare(key, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

QString ProfileFile::value(const QString& section, const QString& key, const QString& defaultValue) const
{
    const int sectionLine = findSection(section);
    const int keyLine = sectionLine < 0 ? -1 : findKey(sectionLine, key);
    if (keyLine < 0)
        return defaultValue;
    const QString& line = m_lines.at(keyLine);
    // The value is what follows the first "=", trimmed and then unquoted: "k = \"a b\" " gives "a
    // b".
    return unquote(line.mid(line.indexOf(QLatin1Char('=')) + 1).trimmed());
}

bool ProfileFile::contains(const QString& section, const QString& key) const
{
    const int sectionLine = findSection(section);
    return sectionLine >= 0 && findKey(sectionLine, key) >= 0;
}

void ProfileFile::setValue(const QString& section, const QString& key, const QString& value)
{
    // The value is written as given, with no quotes added and no spaces around the "=".
    const QString line = key + QLatin1Char('=') + value;
    const int sectionLine = findSection(section);
    if (sectionLine < 0) {
        // A new section goes at the end with no blank line before it; its null raw lines are
        // encoded at save.
        m_lines << QLatin1Char('[') + section + QLatin1Char(']') << line;
        if (m_encoding == Encoding::CodePage)
            m_rawLines << QByteArray() << QByteArray();
        return;
    }
    const int keyLine = findKey(sectionLine, key);
    if (keyLine >= 0) {
        // The whole line is replaced, so its former spacing and any quotes are gone.
        m_lines[keyLine] = line;
        if (m_encoding == Encoding::CodePage)
            m_rawLines[keyLine] = QByteArray();
        return;
    }
    // After the section's last non-blank line, so blank separator lines stay between sections.
    int insertAt = sectionEnd(sectionLine);
    while (insertAt - 1 > sectionLine && m_lines.at(insertAt - 1).trimmed().isEmpty())
        --insertAt;
    m_lines.insert(insertAt, line);
    if (m_encoding == Encoding::CodePage)
        m_rawLines.insert(insertAt, QByteArray());
}

bool ProfileFile::save(const QString& path, QString* error) const
{
    return writeFileAtomically(path, toBytes(), error);
}

QByteArray ProfileFile::toBytes() const
{
    if (m_encoding == Encoding::CodePage) {
        QByteArray bytes;
        bool fits = true;
        // Kept bytes are written as they were read; a null entry is encoded again. The first
        // changed line the code page cannot hold stops the loop and the whole file is written as
        // UTF-16LE instead.
        for (int i = 0; i < m_lines.size() && fits; ++i) {
            const QByteArray& raw = m_rawLines.at(i);
            fits = !raw.isNull() || TextCodec::canEncodeInCodePage(m_lines.at(i));
            // Every line ends with "\r\n" here, also lines read with "\n" alone.
            bytes += (raw.isNull() ? TextCodec::toCodePage(m_lines.at(i)) : raw) + "\r\n";
        }
        if (fits)
            return bytes;
    }
    // Each call decides again: m_encoding stays CodePage even when this fallback is taken. An
    // empty profile gives the mark alone.
    QString text = m_lines.join(QStringLiteral("\r\n"));
    if (!m_lines.isEmpty())
        text += QStringLiteral("\r\n");
    return QByteArray("\xFF\xFE", 2) + TextCodec::toUtf16Le(text);
}

QString ProfileFile::read(const QString& path, const QString& section, const QString& key,
                          const QString& defaultValue)
{
    // Any read error is dropped: a missing or unreadable file gives `defaultValue`.
    return load(path).value(section, key, defaultValue);
}

bool ProfileFile::write(const QString& path, const QString& section, const QString& key, const QString& value,
                        QString* error)
{
    QString readError;
    ProfileFile profile = load(path, &readError);
    // existed() is false for a missing file too; only a non-empty error marks one that is present
    // but could not be read.
    if (!profile.existed() && !readError.isEmpty()) {
        // Present but unreadable: writing would replace what could not be read.
        if (error)
            *error = readError;
        return false;
    }
    // Rewriting a file to store what it holds already would only put it at risk.
    if (profile.contains(section, key) && profile.value(section, key) == value)
        return true;
    profile.setValue(section, key, value);
    return profile.save(path, error);
}
