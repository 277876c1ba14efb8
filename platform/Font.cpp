/*
 * Builds a QFont from a LogFont record and caches its ascent and cell height for later layout. It
 * picks families through FontFaceTable, maps weight, italic, underline, strike-out and quality,
 * then derives a pixel size from the record's height. textExtent measures text width with that
 * font and reuses the cached cell height.
 */
#include "Font.h"

#include "FontFaceTable.h"

#include <QFontMetrics>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

constexpr int kDefaultCharacterHeight = 12;
// Far beyond any screen; keeps a corrupt record from asking for a huge glyph cache.
constexpr int kLargestPixelSize = 2048;

// Weights fall into buckets 100 wide, rounding up: 450 gives Medium and anything above 800 gives
// Black. A weight of 0 means no preference and gives Normal.
QFont::Weight qtWeight(int weight)
{
    if (weight == 0)
        return QFont::Normal;
    if (weight <= 100)
        return QFont::Thin;
    if (weight <= 200)
        return QFont::ExtraLight;
    if (weight <= 300)
        return QFont::Light;
    if (weight <= 400)
        return QFont::Normal;
    if (weight <= 500)
        return QFont::Medium;
    if (weight <= 600)
        return QFont::DemiBold;
    if (weight <= 700)
        return QFont::Bold;
    if (weight <= 800)
        return QFont::ExtraBold;
    return QFont::Black;
}

} // namespace

Font::Font(const LogFont& logFont) : m_logFont(logFont)
{
    const QStringList families = FontFaceTable::familiesFor(logFont.face(), logFont.lfCharSet);
    if (!families.isEmpty())
        m_font.setFamily(families.front());
    m_font.setFamilies(families);
    m_font.setWeight(qtWeight(logFont.lfWeight));
    m_font.setItalic(logFont.lfItalic != 0);
    m_font.setUnderline(logFont.lfUnderline != 0);
    m_font.setStrikeOut(logFont.lfStrikeOut != 0);
    if (logFont.lfQuality == LogFont::kNonAntialiasedQuality)
        m_font.setStyleStrategy(QFont::NoAntialias);

    // Negative heights name the character height; positive ones the whole cell, which
    // is matched by scaling from the cell that the character height gives.
    const int requested = logFont.lfHeight == std::numeric_limits<std::int32_t>::min()
                              ? kDefaultCharacterHeight
                          : logFont.lfHeight == 0 ? -kDefaultCharacterHeight
                                                  : logFont.lfHeight;
    // INT32_MIN is mapped before std::abs, whose result for it cannot be represented. That value
    // becomes 12, which counts as a cell height, while 0 becomes -12, a 12-pixel character height.
    const int size = std::min(std::abs(requested), kLargestPixelSize);
    m_font.setPixelSize(size);
    // The font is probed at the character size, then rescaled so its cell comes near the request.
    // For example, a request of 16 whose probed cell is 19 pixels becomes round(16·16/19) = 13.
    // The cell > 0 check avoids dividing by zero.
    if (requested > 0) {
        const QFontMetrics probe(m_font);
        const int cell = probe.ascent() + probe.descent();
        if (cell > 0)
            m_font.setPixelSize(
                std::clamp(int(std::lround(double(size) * size / cell)), 1, kLargestPixelSize));
    }
    const QFontMetrics metrics(m_font);
    m_ascent = metrics.ascent();
    m_cellHeight = metrics.ascent() + metrics.descent();
}

QSize Font::textExtent(const QString& text) const
{
    const QFontMetrics metrics(m_font);
    return QSize(metrics.horizontalAdvance(text), m_cellHeight);
}
