#include "WeatherPlaces.h"

#include "TextCodec.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>

namespace {

bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

// A list read whole holds only lines a file can give back: none empty, none too long, none
// with a line break or a zero; written again one a line, they read back the same.
void checkLines(const QStringList& lines, WeatherPlaces::FileState state, const QString& again)
{
    // The fuzzer's files are regular and far within the bound.
    if (state == WeatherPlaces::FileState::Missing || state == WeatherPlaces::FileState::Refused)
        __builtin_trap();
    if (state == WeatherPlaces::FileState::Damaged) {
        if (!lines.isEmpty())
            __builtin_trap();
        return;
    }
    QByteArray rewritten;
    for (const QString& line : lines) {
        const QByteArray raw = TextCodec::toCodePage(line);
        if (raw.isEmpty() || raw.size() > WeatherPlaces::kMaxLineBytes || raw.contains('\0') ||
            raw.contains('\n'))
            __builtin_trap();
        rewritten += raw + "\r\n";
    }
    if (!writeFile(again, rewritten))
        __builtin_trap();
    WeatherPlaces::FileState readAgain = WeatherPlaces::FileState::Missing;
    if (WeatherPlaces::readLines(again, readAgain) != lines || readAgain != WeatherPlaces::FileState::Read)
        __builtin_trap();
}

} // namespace

// The first byte splits the rest between the province file and the city file. Any bytes are
// read without a crash; a damaged file gives an empty list, a read one only whole lines.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static QTemporaryDir folder;
    if (!folder.isValid() || size == 0)
        return 0;
    const QByteArray rest(reinterpret_cast<const char*>(data + 1), static_cast<int>(size - 1));
    const int split = static_cast<int>(std::size_t(data[0]) * std::size_t(rest.size()) / 256);
    if (!writeFile(folder.filePath(QStringLiteral("Province.txt")), rest.left(split)) ||
        !writeFile(folder.filePath(QStringLiteral("City.txt")), rest.mid(split)))
        __builtin_trap();

    WeatherPlaces places;
    places.loadProvinces(folder.path());
    const QString again = folder.filePath(QStringLiteral("again.txt"));
    checkLines(places.provinceLines(), places.provinceState(), again);
    if (places.provinceNames().size() != places.provinceLines().size())
        __builtin_trap();
    const int initial = places.initialProvince();
    if (!places.provinceLines().isEmpty() && (initial < 0 || initial >= places.provinceLines().size()))
        __builtin_trap();

    WeatherPlaces::FileState cityState = WeatherPlaces::FileState::Missing;
    const QStringList cityLines =
        WeatherPlaces::readLines(folder.filePath(QStringLiteral("City.txt")), cityState);
    checkLines(cityLines, cityState, again);
    // Out-of-range choices name no city; each province's cities come from the city lines.
    for (int index : {-1, 0, initial, int(places.provinceLines().size())}) {
        WeatherPlaces::FileState state = WeatherPlaces::FileState::Missing;
        const QStringList cities = places.cities(folder.path(), index, &state);
        if (cities.size() > cityLines.size())
            __builtin_trap();
        if ((index < 0 || index >= places.provinceLines().size()) && !cities.isEmpty())
            __builtin_trap();
    }
    return 0;
}
