/*
 * Turns the plug-in's lamp JSON into LampTypeRecord values, falling back to the two built-in
 * types. takeJsonLights copies the text out of the plug-in and hands the buffer back.
 * readLampTypes then parses that copy and maps each "lights" object to a record through
 * recordFrom. Every number goes through toInt32, so a missing, textual or huge value is clamped
 * instead of failing.
 */
#include "LampTypeList.h"

#include "PelmarkLog.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace LampTypeList {
namespace {

// JSON integers as the program reads them: 0 when missing or not a number.
int32_t toInt32(const QJsonValue& v)
{
    const double d = v.toDouble(0);
    if (std::isnan(d))
        return 0;
    return static_cast<int32_t>(std::clamp(d, double(INT32_MIN), double(INT32_MAX)));
}

int32_t clampedIntOf(const QJsonObject& o, const char* key)
{
    return toInt32(o.value(QLatin1String(key)));
}

bool flagOf(const QJsonObject& o, const char* key)
{
    return clampedIntOf(o, key) != 0; // true and false are not numbers, so both read as false
}

LampTypeRecord recordFrom(const QJsonObject& o)
{
    LampTypeRecord r;
    r.name = o.value(QLatin1String("light-name")).toString();
    r.icNum = clampedIntOf(o, "ic-num");
    r.useWhite = flagOf(o, "use-white");
    r.whiteRate = clampedIntOf(o, "white-rate");
    r.adjustRed = clampedIntOf(o, "adjust-red");
    r.adjustGreen = clampedIntOf(o, "adjust-green");
    r.adjustBlue = clampedIntOf(o, "adjust-blue");
    r.adjustWhite = clampedIntOf(o, "adjust-white");
    r.rgbwModeFlag = clampedIntOf(o, "rgbw-mode-flag");
    r.adjustAddBright = clampedIntOf(o, "adjust-add-bright");
    r.isClkReverse = flagOf(o, "is-clk-reverse");
    r.isDataReverse = flagOf(o, "is-data-reverse");
    r.isLatchReverse = flagOf(o, "is-latch-reverse");
    r.isOeReverse = flagOf(o, "is-oe-reverse");
    // The narrowing keeps the low 8 bits, so 300 becomes 44.
    r.sup1 = static_cast<int8_t>(clampedIntOf(o, "sup1"));
    r.sup2 = static_cast<int8_t>(clampedIntOf(o, "sup2"));
    r.sup3 = static_cast<int8_t>(clampedIntOf(o, "sup3"));
    r.sup4 = static_cast<int8_t>(clampedIntOf(o, "sup4"));
    r.grayBit = clampedIntOf(o, "grayBit");
    r.gamma = static_cast<float>(o.value(QLatin1String("gammaValue")).toDouble(0));

    const QJsonArray pins = o.value(QLatin1String("pin")).toArray();
    // A claimed count beyond the array gives 0 pins, but only so many.
    const int pinCount = std::min(clampedIntOf(o, "pin-count"), std::max(int(pins.size()), kMaxPinsPerLamp));
    for (int j = 0; j < pinCount; ++j)
        r.pins.append(static_cast<char>(toInt32(pins.at(j)) & 0xFF));
    return r;
}

} // namespace

void addBuiltInLampTypes(LampTypes& types, QString& lampType)
{
    // The second push leaves `lampType` on "DMX512"; the JSON path never sets it.
    types.push_back(LampTypeRecord::builtIn(QStringLiteral("TM1812"), 20, 12));
    lampType = types.back().name;
    types.push_back(LampTypeRecord::builtIn(QStringLiteral("DMX512"), 5, 3));
    lampType = types.back().name;
}

void readLampTypes(LampTypes& types, QString& lampType, const QByteArray& json)
{
    if (json.isEmpty()) {
        // The built-ins are appended to what `types` already holds; the list is not replaced.
        addBuiltInLampTypes(types, lampType);
        return;
    }
    // The plug-in's text is plain ASCII, which every local code page reads alike.
    const QByteArray utf8 = QString::fromLocal8Bit(json).toUtf8();
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(utf8, &error);
    qCDebug(lcPelmarkLampTypes) << error.errorString();
    if (error.error != QJsonParseError::NoError) {
        qCDebug(lcPelmarkLampTypes) << error.errorString();
        addBuiltInLampTypes(types, lampType);
        return;
    }
    if (!doc.isObject())
        return;

    // Cleared before the name check, so an object without "name": "lights" leaves an empty list.
    types.clear();
    const QJsonObject root = doc.object();
    if (root.value(QLatin1String("name")).toString() != QLatin1String("lights"))
        return;
    const QJsonArray lights = root.value(QLatin1String("lights")).toArray();
    // A claimed count beyond the array gives empty records, but only so many.
    const int count = std::min(clampedIntOf(root, "count"), std::max(int(lights.size()), kMaxLampTypes));
    for (int i = 0; i < count; ++i) {
        types.push_back(recordFrom(lights.at(i).toObject()));
        qCDebug(lcPelmarkLampTypes) << types.back().name;
    }
}

// When the plug-in supplies no `release`, the buffer is freed here with delete[].
QByteArray takeJsonLights(RavendoPlugin::GetJsonLights getJsonLights, RavendoPlugin::FreeJsonLights release)
{
    if (!getJsonLights)
        return {};
    char* text = getJsonLights();
    if (!text)
        return {};
    // The copy stops at the first zero byte and is taken before the buffer goes back, so the
    // result outlives it.
    QByteArray copy(text);
    if (release)
        release(text);
    else
        delete[] text; // an older plug-in without its release export: same C++ runtime
    return copy;
}

QByteArray takeJsonLights(const RavendoPlugin& plugin)
{
    return takeJsonLights(plugin.getJsonLights(), plugin.freeJsonLights());
}

} // namespace LampTypeList
