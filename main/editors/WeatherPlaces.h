#pragma once

#include <QString>
#include <QStringList>

// The places a weather window can name: the provinces of "Province.txt" and the cities of
// "City.txt", both GBK text in the program folder, one "code|name" line each, read up to
// the first empty line. A city belongs to a province when its code begins with the
// province's code (a province without a code takes every city). Files are read whole or
// not at all: a missing, refused or damaged file leaves its list empty and says which.
// Only a regular file of at most kMaxFileBytes is read, so a FIFO in a list's place never
// holds the panel. A plain value.
class WeatherPlaces
{
public:
    enum class FileState
    {
        Read,
        Missing, // no such file, or it cannot be opened
        Refused, // not a regular file (a FIFO, a device), or larger than kMaxFileBytes
        Damaged,
    };

    // Reads "Province.txt" from `folder`; the city file is read for each province choice.
    void loadProvinces(const QString& folder);
    FileState provinceState() const { return m_provinceState; }
    // Every province line and the names the list shows (the text after the first "|", the
    // whole line without one).
    const QStringList& provinceLines() const { return m_provinceLines; }
    QStringList provinceNames() const;
    // The province selected at first: the 29th when there are more than 28, else the first.
    int initialProvince() const;

    // The cities of province `index` from "City.txt" in `folder`; `state` tells whether the
    // file could be read. Lines without "|" name no city.
    QStringList cities(const QString& folder, int index, FileState* state = nullptr) const;

    // The code of a province line: its text before the first "|" (empty without one).
    static QString provinceCode(const QString& line);
    // The non-empty lines of `path` up to the first empty one, decoded from GBK; `state`
    // is Missing when it cannot be opened, Refused when it is no regular file or too large,
    // Damaged when a line is too long, holds a zero byte or bytes that are not GBK.
    static QStringList readLines(const QString& path, FileState& state);

    // The text of a weather window: place, temperature and wind, each with its value,
    // on three lines.
    static QString windowText(const QString& place, const QString& temperature, const QString& wind,
                              const QStringList& values = {});

    static constexpr int kMaxLineBytes = 256;
    // Far beyond any place list: every place of a country, a line each at most
    // kMaxLineBytes, fits many times.
    static constexpr qint64 kMaxFileBytes = 1024 * 1024;

private:
    QStringList m_provinceLines;
    FileState m_provinceState = FileState::Missing;
};
