/*
 * Reads the size an SVG text gives in its root element with a streaming reader, stopping at the
 * first start element. read hands that element's attributes to sizeOf, which parses width and
 * height with parseLength and falls back to the viewBox through parseViewBox when either is
 * missing, unreadable or in per cent. wholePixels then cuts each side to whole pixels and rejects
 * anything below one.
 */
#include "SvgHeader.h"

#include <QRegularExpression>
#include <QSizeF>
#include <QStringList>
#include <QXmlStreamReader>

#include <cmath>
#include <limits>
#include <optional>

namespace SvgHeader {

namespace {

// value is in pixels when percent is false, and the per-cent number as written when it is true.
struct Length
{
    double value = 0;
    bool percent = false;
};

// Pixels per unit at 90 pixels an inch; units relative to a font are no lengths here.
double unitScale(const QString& unit)
{
    struct Unit
    {
        const char* name;
        double scale;
    };
    // An empty unit is a bare number in user units; for example "12pt" gives 12 * 1.25 = 15 pixels
    // and "2in" gives 180.
    static const Unit units[] = {{"", 1},          {"px", 1},        {"pt", 1.25}, {"pc", 15},
                                 {"mm", 3.543307}, {"cm", 35.43307}, {"in", 90}};
    for (const Unit& known : units) {
        if (unit == QLatin1String(known.name))
            return known.scale;
    }
    return 0;
}

// A non-negative number with an optional unit or per cent sign.
std::optional<Length> parseLength(const QString& text)
{
    // Only an optional plus sign is allowed, so a negative length fails to match; an exponent such
    // as "1e2" is accepted.
    static const QRegularExpression form(QStringLiteral(
        "^\\s*\\+?((?:\\d+\\.?\\d*|\\.\\d+)(?:[eE][-+]?\\d+)?)\\s*(px|pt|pc|mm|cm|in|%)?\\s*$"));
    const QRegularExpressionMatch match = form.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    const double value = match.captured(1).toDouble();
    const QString unit = match.captured(2);
    if (!std::isfinite(value))
        return std::nullopt;
    if (unit == QLatin1String("%"))
        return Length{value, true};
    return Length{value * unitScale(unit), false};
}

// The width and height of a viewBox "min-x min-y width height" (spaces or commas between).
std::optional<QSizeF> parseViewBox(const QString& text)
{
    static const QRegularExpression separators(QStringLiteral("[\\s,]+"));
    // Skipping empty parts keeps leading spaces or ", " between numbers from producing empty
    // entries.
    const QStringList parts = text.split(separators, Qt::SkipEmptyParts);
    if (parts.size() != 4)
        return std::nullopt;
    bool wideOk = false;
    bool highOk = false;
    const double width = parts[2].toDouble(&wideOk);
    const double height = parts[3].toDouble(&highOk);
    // For example "0 0 100 50" gives 100 x 50, while a zero or negative side rejects the whole
    // viewBox.
    if (!wideOk || !highOk || !std::isfinite(width) || !std::isfinite(height) || width <= 0 || height <= 0)
        return std::nullopt;
    return QSizeF(width, height);
}

// Whole pixels of `value`, cut off; none below one.
std::optional<int> wholePixels(double value)
{
    // The negated comparison also rejects NaN; 0.9 gives nothing and 3.7 gives 3.
    if (!(value >= 1))
        return std::nullopt;
    // The value is clamped before conversion, because converting a double beyond int range is
    // undefined.
    return value >= double(std::numeric_limits<int>::max()) ? std::numeric_limits<int>::max() : int(value);
}

QSize sizeOf(const QXmlStreamAttributes& attributes)
{
    const std::optional<Length> width = parseLength(attributes.value(QLatin1String("width")).toString());
    const std::optional<Length> height = parseLength(attributes.value(QLatin1String("height")).toString());
    double w = 0;
    double h = 0;
    // For example width="50%", height="10" and viewBox "0 0 200 100" take the viewBox branch and
    // give w = 200 * 50 / 100 = 100 and h = 100, ignoring the plain height.
    if (width && height && !width->percent && !height->percent) {
        w = width->value;
        h = height->value;
    } else {
        const std::optional<QSizeF> box = parseViewBox(attributes.value(QLatin1String("viewBox")).toString());
        if (!box)
            return QSize();
        w = width && width->percent ? box->width() * width->value / 100 : box->width();
        h = height && height->percent ? box->height() * height->value / 100 : box->height();
    }
    const std::optional<int> wide = wholePixels(w);
    const std::optional<int> high = wholePixels(h);
    if (!wide || !high)
        return QSize();
    return QSize(*wide, *high);
}

} // namespace

Result read(const QByteArray& text)
{
    Result result;
    QXmlStreamReader reader(text);
    while (!reader.atEnd()) {
        // Skips the prolog, comments and doctype until the first start element.
        if (reader.readNext() != QXmlStreamReader::StartElement)
            continue;
        // Only the root element is read.
        if (reader.name() == QLatin1String("svg")) {
            result.svg = true;
            result.size = sizeOf(reader.attributes());
        }
        // Returns at the first start element whatever its name, so a non-svg root leaves svg false
        // and the size invalid.
        return result;
    }
    // Reached for empty or malformed text that has no start element.
    return result;
}

} // namespace SvgHeader
