#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QVariant>

// The values of an INI file in the format QSettings writes (QSettings::IniFormat), read as
// QSettings reads them (sections, quoting, escapes, comma lists, a UTF-8 byte-order mark) but
// without ever making an object of a value. QSettings decodes "@Variant(...)" and
// "@DateTime(...)" with QDataStream, whatever they claim to hold (a list of two thousand million
// elements, a picture of any size), and "@Rect(...)", "@Size(...)" and "@Point(...)" into
// geometry: a value in any of these forms, alone or in a list, is left out and its key listed
// in `dropped`. What remains is what QSettings gives for it: texts (QString, "@@" and
// "@String(...)" included), byte arrays ("@ByteArray(...)"), lists of texts (QStringList),
// lists of texts and byte arrays (QVariantList) and empty values ("@Invalid()", QSettings'
// form of an empty list). A UTF-8 byte-order mark makes the values UTF-8 and is no part of the
// text, where QSettings keeps it in the file's first line: it reads a first key's name with the
// mark before it, and reports a format error for a file that begins with the mark and a section
// header, a comment or a blank line. Any thread; the result holds no more characters than the file.
namespace IniFileValues {

struct Result
{
    // By key: "section/key", or "key" for a key outside a section (or in [General]).
    QMap<QString, QVariant> values;
    // The keys of which a value was left out, sorted. Where a later line gives such a key a
    // value that is kept, `values` holds that one.
    QStringList dropped;
    // False where QSettings reports a format error: a section header without "]", or a line
    // in a section that is neither a key nor a comment. The values read are kept all the same.
    bool wellFormed = true;
};

Result read(const QByteArray& bytes);

} // namespace IniFileValues
