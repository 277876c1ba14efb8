/*
 * Filters the family names the system reports against those the list already shows, and builds the
 * record for one family. The family is marked TrueType when Qt's font database says it scales
 * smoothly.
 */
#include "FontFamilyList.h"

#include <QFontDatabase>
#include <QSet>

namespace FontFamilyList {

QStringList namesToAdd(const QStringList& reported, const QStringList& listed)
{
    QSet<QString> seen;
    for (const QString& name : listed)
        seen.insert(name.toCaseFolded());
    QStringList names;
    for (const QString& name : reported) {
        if (name.isEmpty() || name.startsWith(QLatin1Char('@')))
            continue;
        // Keys are case-folded, so "Arial" and "ARIAL" are one name; adding each key skips its
        // later repeats too.
        const QString key = name.toCaseFolded();
        if (seen.contains(key))
            continue;
        seen.insert(key);
        names.append(name);
    }
    return names;
}

FontStruct fontStructFor(const QString& family)
{
    constexpr std::uint8_t kDefaultCharSet = 1;
    FontStruct font;
    font.logFont.lfWeight = 400;
    font.logFont.lfCharSet = kDefaultCharSet;
    font.logFont.setFace(family);
    if (QFontDatabase().isSmoothlyScalable(family))
        font.fontType = FontStruct::kTrueType;
    return font;
}

} // namespace FontFamilyList
