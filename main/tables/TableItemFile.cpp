/*
 * Turns a table's content into indented JSON and back, and maps table keys to file names in a
 * folder. decode runs every field through a Reader that keeps only the first failed check. It
 * builds into a local TableContent and moves that into the caller's only when every check passed.
 * load reads a bounded regular file, decodes it and, on success, adds the file's permission bits
 * and the SHA-256 of its bytes. save encodes, refuses output that load would refuse by size, and
 * writes atomically. pathFor and keyOfFileName accept only what RichTextPageFiles::isKey accepts,
 * so a name and its key convert both ways.
 */
#include "TableItemFile.h"

#include "AtomicFile.h"
#include "RegularFile.h"
#include "RichTextPageFiles.h"

#include <QCryptographicHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>

#include <cmath>
#include <limits>

namespace {

const QString kFormatName = QStringLiteral("corvane-table");
const QString kFilePrefix = QStringLiteral("_table-");
const QString kFileSuffix = QStringLiteral(".json");
// decode refuses any other version, reporting the number it found, so a later format is turned
// away rather than misread.
constexpr int kVersion = 1;

// The font fields as they are named in the file, and where they live in the record.
struct FontField
{
    const char* name;
    // In each kFontFields entry exactly one of wide and narrow is set; fontObject and Reader::font
    // test wide first to choose between them.
    std::int32_t LogFont::*wide;
    std::uint8_t LogFont::*narrow;
};
// The order here is the order of the font keys written and read; it is not a layout of LogFont.
const FontField kFontFields[] = {
    {"height", &LogFont::lfHeight, nullptr},
    {"width", &LogFont::lfWidth, nullptr},
    {"escapement", &LogFont::lfEscapement, nullptr},
    {"orientation", &LogFont::lfOrientation, nullptr},
    {"weight", &LogFont::lfWeight, nullptr},
    {"italic", nullptr, &LogFont::lfItalic},
    {"underline", nullptr, &LogFont::lfUnderline},
    {"strikeOut", nullptr, &LogFont::lfStrikeOut},
    {"charSet", nullptr, &LogFont::lfCharSet},
    {"outPrecision", nullptr, &LogFont::lfOutPrecision},
    {"clipPrecision", nullptr, &LogFont::lfClipPrecision},
    {"quality", nullptr, &LogFont::lfQuality},
    {"pitchAndFamily", nullptr, &LogFont::lfPitchAndFamily},
};

QJsonArray intArray(const std::vector<int>& values)
{
    QJsonArray array;
    for (int value : values)
        array.append(value);
    return array;
}

QJsonObject fontObject(const LogFont& font)
{
    QJsonObject object;
    object.insert(QStringLiteral("face"), font.face());
    for (const FontField& field : kFontFields)
        object.insert(QLatin1String(field.name),
                      field.wide ? double(font.*field.wide) : double(font.*field.narrow));
    return object;
}

// Reading: the first failed check ends the read with its reason.
class Reader
{
public:
    bool failed() const { return !m_reason.isEmpty(); }
    const QString& reason() const { return m_reason; }

    // Keeps the first reason only. The checks after a failure still run and return in-range
    // placeholders, so decode can go on to its next test and report the earliest fault.
    void fail(const QString& reason)
    {
        if (m_reason.isEmpty())
            m_reason = reason;
    }

    // An integral number from `low` to `high`; `fallback` when the key is absent and optional.
    double number(const QJsonObject& object, const char* key, double low, double high, bool optional = false,
                  double fallback = 0)
    {
        const QJsonValue value = object.value(QLatin1String(key));
        if (value.isUndefined() && optional)
            return fallback;
        const double n = value.toDouble(std::numeric_limits<double>::quiet_NaN());
        // A missing key, a string, a fraction or a value outside [low, high] all fail. For
        // example, "rows": 14.5 fails because 14.5 is not its floor, and the call returns low (0)
        // so that later bounds stay sane.
        if (!value.isDouble() || !std::isfinite(n) || n != std::floor(n) || n < low || n > high) {
            fail(QStringLiteral("\"%1\" is missing or out of range").arg(QLatin1String(key)));
            return low;
        }
        return n;
    }
    int integer(const QJsonObject& object, const char* key, int low, int high)
    {
        // low and high are ints, so a value that passed the range check converts to int exactly.
        return int(number(object, key, low, high));
    }
    COLORREF colour(const QJsonObject& object, const char* key)
    {
        // The range 0 to 0xFFFFFFFF admits every COLORREF, including the 0xFF000000 that marks a
        // colour taken from the default cell.
        return COLORREF(number(object, key, 0, 4294967295.0));
    }
    QString text(const QJsonObject& object, const char* key, int maxLength, bool optional = false)
    {
        const QJsonValue value = object.value(QLatin1String(key));
        if (value.isUndefined() && optional)
            return QString();
        // maxLength is compared with the QString's length in UTF-16 code units, not in bytes of
        // the file.
        if (!value.isString() || value.toString().size() > maxLength) {
            fail(QStringLiteral("\"%1\" is missing or too long").arg(QLatin1String(key)));
            return QString();
        }
        return value.toString();
    }
    std::vector<int> sizes(const QJsonObject& object, const char* key, int count)
    {
        const QJsonValue value = object.value(QLatin1String(key));
        const QJsonArray array = value.toArray();
        // isArray is checked as well as the count, so a missing key fails even for a table of zero
        // rows, where the empty array toArray gives would match a count of 0.
        if (!value.isArray() || array.size() != count) {
            fail(QStringLiteral("\"%1\" does not hold one size for each").arg(QLatin1String(key)));
            return {};
        }
        std::vector<int> out;
        out.reserve(std::size_t(count));
        for (const QJsonValue& size : array) {
            // A non-number yields -1 here and is refused by the n < 0 test as well as by isDouble.
            const double n = size.toDouble(-1);
            if (!size.isDouble() || n != std::floor(n) || n < 0 || n > TableItemFile::kMaxCellSize) {
                fail(QStringLiteral("a size in \"%1\" is out of range").arg(QLatin1String(key)));
                return {};
            }
            out.push_back(int(n));
        }
        return out;
    }
    LogFont font(const QJsonObject& object)
    {
        LogFont font;
        // "face" is required while every numeric font field is optional and defaults to 0, so a
        // font object without a face fails the read.
        font.setFace(text(object, "face", LF_FACESIZE - 1));
        for (const FontField& field : kFontFields) {
            if (field.wide)
                font.*field.wide =
                    std::int32_t(number(object, field.name, std::numeric_limits<std::int32_t>::min(),
                                        std::numeric_limits<std::int32_t>::max(), true));
            else
                font.*field.narrow = std::uint8_t(number(object, field.name, 0, 255, true));
        }
        return font;
    }

private:
    QString m_reason;
};

} // namespace

namespace TableItemFile {

// Writes the same key names decode checks; a cell without a font of its own gets no "font" key,
// which decode reads back as hasFont false.
QByteArray encode(const TableContent& content)
{
    QJsonObject root;
    root.insert(QStringLiteral("format"), kFormatName);
    root.insert(QStringLiteral("version"), kVersion);
    root.insert(QStringLiteral("rows"), content.rows);
    root.insert(QStringLiteral("columns"), content.columns);
    root.insert(QStringLiteral("fixedRows"), content.fixedRows);
    root.insert(QStringLiteral("fixedColumns"), content.fixedColumns);
    root.insert(QStringLiteral("rowHeights"), intArray(content.rowHeights));
    root.insert(QStringLiteral("columnWidths"), intArray(content.columnWidths));
    // Colours are written as double because a COLORREF such as 0xFF000000 exceeds the range of a
    // JSON int.
    root.insert(QStringLiteral("cellTextColour"), double(content.cellTextColour));
    root.insert(QStringLiteral("cellBackColour"), double(content.cellBackColour));
    root.insert(QStringLiteral("textColour"), double(content.textColour));
    root.insert(QStringLiteral("backColour"), double(content.backColour));
    root.insert(QStringLiteral("pictureWidth"), content.picture.width());
    root.insert(QStringLiteral("pictureHeight"), content.picture.height());
    QJsonArray cells;
    for (const TableContent::Cell& cell : content.cells) {
        QJsonObject object;
        object.insert(QStringLiteral("row"), cell.row);
        object.insert(QStringLiteral("column"), cell.column);
        object.insert(QStringLiteral("text"), cell.text);
        object.insert(QStringLiteral("format"), double(cell.format));
        object.insert(QStringLiteral("textColour"), double(cell.textColour));
        object.insert(QStringLiteral("backColour"), double(cell.backColour));
        if (cell.hasFont)
            object.insert(QStringLiteral("font"), fontObject(cell.font));
        cells.append(object);
    }
    root.insert(QStringLiteral("cells"), cells);
    return QJsonDocument(root).toJson(QJsonDocument::Indented);
}

ReadResult decode(const QByteArray& bytes, TableContent& content)
{
    // The size is checked before parsing, so an oversized input is never handed to the JSON
    // parser.
    if (bytes.size() > kMaxFileBytes)
        return {Status::Refused, QStringLiteral("the file is larger than a table can be")};
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return {Status::Refused, QStringLiteral("not a table file (%1)").arg(error.errorString())};
    const QJsonObject root = document.object();
    if (root.value(QStringLiteral("format")).toString() != kFormatName)
        return {Status::Refused, QStringLiteral("not a table file")};
    Reader in;
    // A version below 1 fails this check and is reported later with the other field errors. Only a
    // readable version other than kVersion (for example 2) gives the "later version" reason.
    const int version = in.integer(root, "version", 1, std::numeric_limits<int>::max());
    if (!in.failed() && version != kVersion)
        return {Status::Refused, QStringLiteral("a table file of a later version (%1)").arg(version)};

    TableContent read;
    read.rows = in.integer(root, "rows", 0, kMaxRows);
    read.columns = in.integer(root, "columns", 0, kMaxColumns);
    // fixedRows is bounded by the rows just read. If "rows" failed, that bound is 0, and the
    // returned reason still names "rows".
    read.fixedRows = in.integer(root, "fixedRows", 0, read.rows);
    read.fixedColumns = in.integer(root, "fixedColumns", 0, read.columns);
    // Each count may be within its own bound while the product is not. For example, 2000 rows
    // times 600 columns is 1,200,000 cells, over kMaxCells (1,000,000), so the file is refused.
    if (!in.failed() && qint64(read.rows) * read.columns > kMaxCells)
        in.fail(QStringLiteral("the table has more cells than a table can have"));
    // Sizes are read only once the counts are known good, so each array's length is compared with
    // a trusted count.
    if (!in.failed()) {
        read.rowHeights = in.sizes(root, "rowHeights", read.rows);
        read.columnWidths = in.sizes(root, "columnWidths", read.columns);
    }
    read.cellTextColour = in.colour(root, "cellTextColour");
    read.cellBackColour = in.colour(root, "cellBackColour");
    read.textColour = in.colour(root, "textColour");
    read.backColour = in.colour(root, "backColour");
    // Each side must be from 1 to kMaxPictureSide, so decode never yields an empty picture size.
    read.picture = QSize(in.integer(root, "pictureWidth", 1, kMaxPictureSide),
                         in.integer(root, "pictureHeight", 1, kMaxPictureSide));
    const QJsonValue cellsValue = root.value(QStringLiteral("cells"));
    const QJsonArray cells = cellsValue.toArray();
    // The number of cell objects may not exceed rows times columns. This caps the reserve below
    // before any cell is read.
    if (!cellsValue.isArray() || qint64(cells.size()) > qint64(read.rows) * read.columns)
        in.fail(QStringLiteral("\"cells\" is missing or holds more cells than the table"));
    // Returns before walking the cells, so each cell's row and column bounds below use counts that
    // passed their checks.
    if (in.failed())
        return {Status::Refused, in.reason()};
    read.cells.reserve(std::size_t(cells.size()));
    for (const QJsonValue& value : cells) {
        if (!value.isObject()) {
            in.fail(QStringLiteral("a cell is not an object"));
            break;
        }
        const QJsonObject object = value.toObject();
        TableContent::Cell cell;
        // With rows or columns at 0 the range is empty, so any cell fails; the count check already
        // allows no cells then.
        cell.row = in.integer(object, "row", 0, read.rows - 1);
        cell.column = in.integer(object, "column", 0, read.columns - 1);
        // "text" may be absent (an empty text), while "format" and both colours are required in
        // every cell object.
        cell.text = in.text(object, "text", kMaxTextLength, true);
        cell.format = std::uint32_t(in.number(object, "format", 0, 4294967295.0));
        cell.textColour = in.colour(object, "textColour");
        cell.backColour = in.colour(object, "backColour");
        const QJsonValue font = object.value(QStringLiteral("font"));
        if (!font.isUndefined()) {
            if (!font.isObject())
                in.fail(QStringLiteral("a cell's font is not an object"));
            else {
                cell.hasFont = true;
                cell.font = in.font(font.toObject());
            }
        }
        // Stops at the first bad cell; nothing read so far reaches the caller, because content is
        // assigned only after the loop.
        if (in.failed())
            break;
        read.cells.push_back(std::move(cell));
    }
    if (in.failed())
        return {Status::Refused, in.reason()};
    content = std::move(read);
    return {Status::Read, QString()};
}

QString pathFor(const QString& folder, const QString& key)
{
    // An empty result stands for a malformed key; load turns it into Missing and save into a
    // failure.
    if (!RichTextPageFiles::isKey(key))
        return QString();
    return folder + QLatin1Char('/') + kFilePrefix + key + kFileSuffix;
}

QString keyOfFileName(const QString& name)
{
    if (!name.startsWith(kFilePrefix) || !name.endsWith(kFileSuffix))
        return QString();
    // Takes what lies between prefix and suffix. For example, "_table-" plus 32 hex digits plus
    // ".json" gives those 32 digits, which must then pass isKey.
    const QString key = name.mid(kFilePrefix.size(), name.size() - kFilePrefix.size() - kFileSuffix.size());
    return RichTextPageFiles::isKey(key) ? key : QString();
}

ReadResult load(const QString& path, TableContent& content)
{
    // An empty path, from a malformed key, is treated as no file rather than as an error.
    if (path.isEmpty())
        return {Status::Missing, QString()};
    // Only a regular file within the bound: a FIFO in a table's place would hold the thread
    // that plays or edits it.
    const RegularFile::Result file = RegularFile::read(path, kMaxFileBytes);
    if (file.status == RegularFile::Status::Missing)
        return {Status::Missing, QString()};
    if (!file.ok())
        return {Status::Refused, file.error};
    ReadResult read = decode(file.bytes, content);
    if (read.status == Status::Read) {
        // The permissions and the digest are filled only for a successful read; the digest covers
        // the raw bytes, so byte-identical files get one digest.
        read.permissions = file.permissions;
        read.digest = QCryptographicHash::hash(file.bytes, QCryptographicHash::Sha256);
    }
    return read;
}

bool save(const QString& path, const TableContent& content, QString* error, mode_t sourcePermissions)
{
    if (path.isEmpty()) {
        if (error)
            *error = QStringLiteral("malformed table key");
        return false;
    }
    // The whole file is encoded in memory first, so its size can be checked before anything is
    // written.
    const QByteArray bytes = encode(content);
    // What the reader would refuse is not written; the old file stays.
    if (bytes.size() > kMaxFileBytes) {
        if (error)
            *error = QStringLiteral("the table takes %1 bytes, more than the %2 a table file may hold")
                         .arg(bytes.size())
                         .arg(kMaxFileBytes);
        return false;
    }
    // The sourcePermissions value is passed through unchanged; ReadResult's default of AnySource
    // applies when the table came from no file.
    return writeFileAtomically(path, bytes, error, FileAccess::Shared, sourcePermissions);
}

} // namespace TableItemFile
