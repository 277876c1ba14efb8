/*
 * Reads the province and city lists through RegularFile and decodes them with TextCodec. The
 * province lines are kept, while city lines are read again from the file on each cities() call and
 * filtered by the province code as a prefix. readLines decides for a whole file: it gives every
 * line or none. windowText joins three labels and their values with CRLF.
 */
#include "WeatherPlaces.h"

#include "RegularFile.h"
#include "TextCodec.h"

#include <QDir>

#include <algorithm>

namespace {

const QString kProvinceFile = QStringLiteral("Province.txt");
const QString kCityFile = QStringLiteral("City.txt");
const QChar kSeparator = QLatin1Char('|');

// Bytes the codec cannot place (a lone 0x80 or 0xFF) come back as private-use characters,
// which no place name holds.
bool hasPrivateUse(const QString& text)
{
    return std::any_of(text.begin(), text.end(),
                       [](QChar c) { return c.category() == QChar::Other_PrivateUse; });
}

// "a|b|c" gives "b|c", and a line without a bar is returned whole.
QString afterSeparator(const QString& line)
{
    const int bar = line.indexOf(kSeparator);
    return bar < 0 ? line : line.mid(bar + 1);
}

} // namespace

QStringList WeatherPlaces::readLines(const QString& path, FileState& state)
{
    const RegularFile::Result file = RegularFile::read(path, kMaxFileBytes);
    // Failed is folded into Missing, so callers only tell an absent or unopenable file from a
    // refused one.
    switch (file.status) {
    case RegularFile::Status::Read:
        break;
    case RegularFile::Status::Missing:
    case RegularFile::Status::Failed:
        state = FileState::Missing;
        return {};
    case RegularFile::Status::NotRegular:
    case RegularFile::Status::TooLarge:
        state = FileState::Refused;
        return {};
    }
    QStringList lines;
    state = FileState::Read;
    // `raw` is a copy so it can be trimmed. "a\r\nb\r\n" splits into "a", "b" and a final empty
    // piece that ends the loop.
    for (QByteArray raw : file.bytes.split('\n')) {
        // The while strips repeated carriage returns, so "a\r\r" becomes "a".
        while (raw.endsWith('\r'))
            raw.chop(1);
        // Lines after the first empty one are ignored, even when they are not empty.
        if (raw.isEmpty())
            break;
        // Bytes that are not GBK do not survive the way back.
        const QString line = TextCodec::fromCodePage(raw);
        // The round trip through toCodePage catches bytes that decode but would be written back
        // differently. One bad line empties the whole list.
        if (raw.size() > kMaxLineBytes || raw.contains('\0') || line.contains(QChar::ReplacementCharacter) ||
            hasPrivateUse(line) || TextCodec::toCodePage(line) != raw) {
            state = FileState::Damaged;
            return {};
        }
        lines << line;
    }
    return lines;
}

void WeatherPlaces::loadProvinces(const QString& folder)
{
    m_provinceLines = readLines(QDir(folder).filePath(kProvinceFile), m_provinceState);
}

QStringList WeatherPlaces::provinceNames() const
{
    QStringList names;
    for (const QString& line : m_provinceLines)
        names << afterSeparator(line);
    return names;
}

int WeatherPlaces::initialProvince() const
{
    // With 30 provinces the index is 28; with 28 or fewer it is 0.
    return m_provinceLines.size() > 28 ? 28 : 0;
}

QString WeatherPlaces::provinceCode(const QString& line)
{
    const int bar = line.indexOf(kSeparator);
    return bar < 0 ? QString() : line.left(bar);
}

QStringList WeatherPlaces::cities(const QString& folder, int index, FileState* state) const
{
    FileState read = FileState::Read;
    QStringList names;
    // An index out of range returns no cities without reading the file and reports Read.
    if (index >= 0 && index < m_provinceLines.size()) {
        const QString code = provinceCode(m_provinceLines.at(index));
        for (const QString& line : readLines(QDir(folder).filePath(kCityFile), read)) {
            const int bar = line.indexOf(kSeparator);
            // A code only matches from the start: "4501" is no city of province "50".
            if (bar >= 0 && line.left(bar).startsWith(code))
                names << line.mid(bar + 1);
        }
    }
    if (state)
        *state = read;
    return names;
}

QString WeatherPlaces::windowText(const QString& place, const QString& temperature, const QString& wind,
                                  const QStringList& values)
{
    // Missing values become empty strings. For example, the values {"20"} give place followed by
    // "20", then the temperature label, then the wind label.
    const auto value = [&values](int i) { return i < values.size() ? values.at(i) : QString(); };
    const QString lineBreak = QStringLiteral("\r\n");
    return place + value(0) + lineBreak + temperature + value(1) + lineBreak + wind + value(2);
}
