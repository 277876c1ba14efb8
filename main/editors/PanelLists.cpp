/*
 * Holds the shared lists as function-local statics, built once on first use and returned by
 * reference. The effect lists are filled by looking up effect ids in the playback catalogue, so a
 * key's position is the value the panels store. It also has the number helpers the panels need for
 * font heights and the screen's resolution.
 */
#include "PanelLists.h"

#include "EffectCatalogue.h"
#include "LanguageCatalog.h"
#include "PlaybackCodes.h"

#include <QGuiApplication>
#include <QScreen>

#include <cmath>
#include <cstdint>
#include <cstdlib>

namespace PanelLists {

namespace {

// The keys of `ids` in the catalogue, in the order given.
template <std::size_t N> std::array<const char*, N> keysOf(const std::array<std::int32_t, N>& ids)
{
    // Each key comes from the catalogue in the order of `ids`, so position i in the result matches
    // ids[i].
    std::array<const char*, N> keys{};
    for (std::size_t i = 0; i < N; ++i)
        keys[i] = EffectCatalogue::keyOf(ids[i]);
    return keys;
}

} // namespace

const std::array<const char*, 55>& effectKeys()
{
    // Positions 0 to 54 are each mapped through EffectId::transition before their key is looked
    // up, so effectId(position) names the same entry.
    static const std::array<const char*, 55> keys = [] {
        std::array<std::int32_t, 55> ids{};
        for (std::size_t position = 0; position < ids.size(); ++position)
            ids[position] = EffectId::transition(std::int32_t(position));
        return keysOf(ids);
    }();
    return keys;
}

const std::array<const char*, 11>& exitEffectKeys()
{
    // The moves and scans leave the way they enter; the exit list then offers the two fades.
    static const std::array<const char*, 11> keys = keysOf(std::array<std::int32_t, 11>{
        EffectId::Static, EffectId::MoveLeft, EffectId::MoveRight, EffectId::MoveDown, EffectId::MoveUp,
        EffectId::ScanLeft, EffectId::ScanRight, EffectId::ScanDown, EffectId::ScanUp, EffectId::FadeIn,
        EffectId::FadeOut});
    return keys;
}

const std::array<const char*, 3>& borderStyleKeys()
{
    static const std::array<const char*, 3> keys = {"IS_NONE", "IS_SINGLELINE", "IS_MUTILLINE"};
    return keys;
}

const std::array<const char*, 4>& pictureModeKeys()
{
    static const std::array<const char*, 4> keys = {"IS_CENTER", "IS_ZOOM", "IS_STRETCH", "IS_TILE"};
    return keys;
}

const std::array<const char*, 3>& markShapeKeys()
{
    static const std::array<const char*, 3> keys = {"IS_CIRCLE", "IS_CIRCULAR_ANGLE", "IS_SQUARE"};
    return keys;
}

const std::array<int, 21>& fontSizes()
{
    static const std::array<int, 21> sizes = {8,  9,  10, 11, 12, 14, 16, 18, 20, 22, 24,
                                              28, 32, 36, 40, 48, 56, 64, 80, 96, 128};
    return sizes;
}

int effectId(int position)
{
    return EffectId::transition(position);
}

int fontHeight(int points, int dpi)
{
    // Widening to long long keeps a large size times dpi from overflowing int.
    const long long product = static_cast<long long>(points) * dpi;
    // Rounding the magnitude and then restoring the sign rounds halves away from zero. For
    // example, 12 pt at 96 dpi is 1152, and (1152 + 36) / 72 = 16, giving -16. 9 pt at 100 dpi is
    // 900, which is 12.5 points per 72, and that gives -13.
    const long long rounded = (std::llabs(product) + 36) / 72;
    return -static_cast<int>(product < 0 ? -rounded : rounded);
}

int screenDpi()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    // A fractional resolution is rounded to the nearest whole number.
    return screen ? int(std::lround(screen->logicalDotsPerInchY())) : 96;
}

QStringList texts(const char* const* keys, int count)
{
    QStringList list;
    // `keys` must hold at least `count` entries, and each key is looked up in the current language
    // as it is added.
    for (int i = 0; i < count; ++i)
        list << GetLanguageString(QLatin1String(keys[i]));
    return list;
}

QStringList dateStyles()
{
    return {QStringLiteral("2011-10-15"), QStringLiteral("15/10/2010"), QStringLiteral("2010年10月15日"),
            GetLanguageString(QStringLiteral("IS_ANALOG_CLOCK"))};
}

} // namespace PanelLists
