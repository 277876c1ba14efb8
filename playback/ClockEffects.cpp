#include "ClockEffects.h"

#include "Clock.h"
#include "ClockText.h"
#include "DrawContext.h"
#include "DrawingObjects.h"
#include "Lunar.h"
#include "TextCodec.h"
#include "TextEffectState.h"

#include <QFontMetricsF>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <optional>
#include <vector>

namespace {

// Mark half-sizes come from the record; beyond this they only overflow the arithmetic.
constexpr int kMaxMarkHalfSize = 4096;

// Shows the picture that nPictureMode names: the rectangle of the window from the page
// or the strip; any other mode shows nothing new.
void present(TextEffectState& window)
{
    window.m_nPos = 0;
    const Surface* source = window.sourcePicture();
    if (source && window.clientWidth() > 0 && window.clientHeight() > 0)
        window.copyToFrame(QPoint(0, 0), QSize(window.clientWidth(), window.clientHeight()), *source,
                           QPoint(0, 0));
}

// The picture the content is composed in: the page (mode 1), the strip (2), else null.
Surface* contentPictureOf(TextEffectState& window)
{
    switch (window.m_effect.nPictureMode) {
    case PictureMode::Picture:
        return &window.m_dcPage;
    case PictureMode::Text:
        return &window.m_dcStrip;
    default:
        return nullptr;
    }
}

// Composes the content of the window's picture mode again within `changed` alone.
void composeWithin(TextEffectState& window, Surface& picture, const std::vector<QRect>& changed)
{
    if (changed.empty())
        return;
    picture.setClip(Region::rectangles(changed));
    window.DrawContent(window.m_effect.nPictureMode);
    picture.clearClip();
}

// Copies `changed` of the content picture into the frame, which shows the rest already.
void showWithin(TextEffectState& window, const Surface& picture, const std::vector<QRect>& changed)
{
    window.m_nPos = 0;
    for (const QRect& r : changed)
        window.copyToFrame(r.topLeft(), r.size(), picture, r.topLeft());
}

// Whether two blocks are the same item but for the text.
bool sameButText(const WINDOWEFFECTBLOCK& a, const WINDOWEFFECTBLOCK& b)
{
    const auto* x = reinterpret_cast<const unsigned char*>(&a);
    const auto* y = reinterpret_cast<const unsigned char*>(&b);
    constexpr std::size_t textStart = offsetof(WINDOWEFFECTBLOCK, szText);
    constexpr std::size_t textEnd = textStart + sizeof a.szText;
    return std::memcmp(x, y, textStart) == 0 &&
           std::memcmp(x + textEnd, y + textEnd, sizeof a - textEnd) == 0;
}

bool sameBlock(const WINDOWEFFECTBLOCK& a, const WINDOWEFFECTBLOCK& b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// The pixels of `picture` that the content's text `text` can paint, drawn on one line in the
// middle of the picture as the content is: the laid-out line and the glyphs' own bounds,
// which may reach past it (overhangs, tall glyphs), with a margin for smoothed edges.
QRect textFootprint(const Surface& picture, const WINDOWEFFECTBLOCK& effect, const QString& text)
{
    if (text.isEmpty())
        return QRect();
    Surface none;
    DrawContext context(none);
    context.selectFont(DrawingObjects::font(effect.hFont));
    const QFontMetricsF metrics(context.font().qfont(), &picture.image());
    const QRectF line = metrics.boundingRect(QRectF(picture.rect()),
                                             Qt::AlignHCenter | Qt::AlignVCenter | Qt::TextSingleLine, text);
    const QRectF glyphs = metrics.boundingRect(text).translated(line.left(), line.top() + metrics.ascent());
    const int margin = 2 + int(std::ceil(metrics.height() / 8));
    return line.united(glyphs)
        .toAlignedRect()
        .adjusted(-margin, -margin, margin, margin)
        .intersected(picture.rect());
}

// Where the content of `to` differs from that of `from` in `picture`: nothing when the text
// is the same or not drawn (mode 1), else where either text lies; none when the blocks
// differ in more than the text.
std::optional<std::vector<QRect>> textChanges(const Surface& picture, const WINDOWEFFECTBLOCK& from,
                                              const WINDOWEFFECTBLOCK& to)
{
    if (!sameButText(from, to))
        return std::nullopt;
    const QString before = TextCodec::fromFixed(from.szText);
    const QString after = TextCodec::fromFixed(to.szText);
    if (before == after || to.nPictureMode != PictureMode::Text)
        return std::vector<QRect>();
    return std::vector<QRect>{textFootprint(picture, from, before).united(textFootprint(picture, to, after))};
}

// Lays out and shows only what the new text changes, where the content picture holds a
// known text of the same item; false when it cannot (the content is then built whole).
bool showTextChanges(TextEffectState& window)
{
    ClockContentCache& cache = window.m_clockContent;
    Surface* picture = contentPictureOf(window);
    const ClockContentCache::Content* held = cache.sourceContent(window);
    if (!picture || picture->isNull() || !held || window.clientWidth() <= 0 || window.clientHeight() <= 0)
        return false;
    const std::optional<std::vector<QRect>> changed = textChanges(*picture, held->effect, window.m_effect);
    if (!changed)
        return false;
    const ClockContentCache::Content* shown = cache.frameContent(window);
    const std::optional<std::vector<QRect>> toShow =
        shown ? textChanges(*picture, shown->effect, window.m_effect) : std::nullopt;
    composeWithin(window, *picture, *changed);
    if (toShow)
        showWithin(window, *picture, *toShow);
    else
        present(window);
    return true;
}

// The text of a second is made, laid out and shown once; the ticks within the second find
// the frame showing it already (the text depends on the item and the second alone).
template <typename MakeText> void showTextOfSecond(TextEffectState& window, MakeText&& makeText)
{
    const std::int64_t second = Clock::instance().secondsSinceEpoch();
    if (window.m_clockContent.holds(window, second)) {
        window.m_nPos = 0;
        return;
    }
    // The fixed text followed by the second's, cut to fit the text field with its terminator.
    const int start = std::clamp(window.m_nFixedTextLen, 0, kPlayTextLength - 1);
    TextCodec::toFixed(makeText(window.m_effect, second), window.m_effect.szText + start,
                       std::size_t(kPlayTextLength - start));
    if (!showTextChanges(window)) {
        window.DrawContent(window.m_effect.nPictureMode);
        present(window);
    }
    window.m_clockContent.remember(window, second, false);
}

void dateText(TextEffectState& window, int effectId)
{
    showTextOfSecond(window, [effectId](const WINDOWEFFECTBLOCK& effect, std::int64_t second) {
        return ClockText::dateTime(effectId, effect, second);
    });
}

QString fieldText(const WINDOWEFFECTBLOCK& effect)
{
    return TextCodec::fromFixed(effect.szText);
}

// Left, top, right, bottom of the dial square.
struct Dial
{
    int left, top, right, bottom;
    int cx, cy;
    int side() const { return right - left; }
    int half() const { return (bottom - top) / 2; }
};

Dial dialOf(const QRect& client)
{
    const int W = client.width();
    const int H = client.height();
    Dial dial{};
    dial.cx = client.left() + W / 2;
    dial.cy = client.top() + H / 2;
    if (W > H) {
        dial.left = dial.cx - H / 2;
        dial.top = client.top();
        dial.right = dial.cx + H / 2;
        dial.bottom = dial.cy + H / 2;
    } else {
        dial.left = client.left();
        dial.top = dial.cy - W / 2;
        dial.right = dial.cx + W / 2;
        dial.bottom = dial.cy + W / 2;
    }
    return dial;
}

QRect box(int left, int top, int right, int bottom)
{
    return QRect(left, top, right - left, bottom - top);
}

void drawMark(DrawContext& context, int shape, int x, int y, int hw, int hh)
{
    switch (shape) {
    case 0:
        context.ellipse(x - hw, y - hh, x + hw, y + hh);
        break;
    case 1:
        context.roundRect(x - hw, y - hh, x + hw, y + hh, 17, 17);
        break;
    case 2:
        context.rectangle(x - hw, y - hh, x + hw, y + hh);
        break;
    default:
        break; // an unknown shape draws no marks
    }
}

void drawMarks(DrawContext& context, const WINDOWEFFECTBLOCK& effect, const Dial& dial)
{
    const double R = dial.side() * 0.45;
    const auto halfSize = [](int value) { return std::clamp(value, 0, kMaxMarkHalfSize); };
    const auto at = [&](double a, int shape, int hw, int hh) {
        const int x = dial.cx + int(std::sin(a) * R);
        const int y = dial.cy - int(std::cos(a) * R);
        drawMark(context, shape, x, y, hw, hh);
    };
    context.selectBrush(Brush::solid(effect.acrClockColors[0]));
    for (int i = 0; i < 120; i += 10)
        at(i * 3.141592653 / 60, effect.anClockOptions[5], halfSize(effect.anClockOptions[3]),
           halfSize(effect.anClockOptions[4]));
    context.selectBrush(Brush::solid(effect.acrClockColors[1]));
    for (int c = 0; c < 60; ++c)
        if (c % 5 != 0)
            at(2 * c * 3.141592653 / 60, effect.anClockOptions[8], halfSize(effect.anClockOptions[6]),
               halfSize(effect.anClockOptions[7]));
    context.selectBrush(Brush());
}

void drawHand(DrawContext& context, const Dial& dial, double angle, double length, int width, COLORREF colour)
{
    context.selectPen(Pen::solid(colour, width));
    context.moveTo(dial.cx, dial.cy);
    context.lineTo(dial.cx + int(std::sin(angle) * length), dial.cy - int(std::cos(angle) * length));
}

struct LowerLine
{
    QString text;
    std::shared_ptr<const Font> font;
    COLORREF colour;
    int height;
    int extraAdvance; // pixels below the line
    bool drawn;
};

void drawLowerLines(DrawContext& context, const WINDOWEFFECTBLOCK& effect, const Dial& dial,
                    const ClockText::LocalTime& t, const QDate& date)
{
    const std::shared_ptr<const Font> dateFont = DrawingObjects::font(effect.hDateFont);
    const std::shared_ptr<const Font> weekFont = DrawingObjects::font(effect.hWeekFont);
    const COLORREF dateColour = COLORREF(effect.anClockOptions[0]);
    const COLORREF weekColour = COLORREF(effect.anClockOptions[1]);
    const auto lineHeight = [&context](const std::shared_ptr<const Font>& font) {
        context.selectFont(font);
        return context.textExtent(QString::fromUtf16(u"日")).height();
    };

    std::vector<LowerLine> lines;
    if (effect.anClockOptions[9] && dateFont)
        lines.push_back({ClockText::clockDateLine(t), dateFont, dateColour, lineHeight(dateFont), 0, true});
    if (effect.anClockOptions[10] && dateFont) {
        CLunar lunar;
        lunar.Calculate(date);
        const QString text = lunar.HasLunarDate()
                                 ? CLunar::LunarMonthName(lunar.m_nMonth) + QString::fromUtf16(u"月") +
                                       CLunar::LunarDayName(lunar.m_nDay)
                                 : QString();
        lines.push_back({text, dateFont, dateColour, lineHeight(dateFont), 1, true});
    } else if (effect.anClockOptions[10]) {
        // Without its font the lunar line takes no room, but still moves what follows by a pixel.
        lines.push_back({QString(), nullptr, dateColour, 0, 1, false});
    }
    if (effect.anClockOptions[11] && weekFont)
        lines.push_back(
            {ClockText::weekdayName(t.weekday), weekFont, weekColour, lineHeight(weekFont), 0, true});

    int total = 0;
    bool any = false;
    for (const LowerLine& line : lines) {
        total += line.height;
        any = any || line.drawn;
    }
    if (!any)
        return;
    const int half = dial.half();
    int y = total <= half ? dial.top + half + (half - total) / 2 : dial.top + half;
    context.setBackgroundMode(DrawContext::BackgroundMode::Transparent);
    for (const LowerLine& line : lines) {
        if (line.drawn) {
            context.selectFont(line.font);
            context.setTextColour(line.colour);
            context.drawText(box(dial.left, y, dial.right, y + line.height), line.text,
                             DrawContext::AlignHCenter | DrawContext::AlignVCenter | DrawContext::WordBreak);
        }
        y += line.height + line.extraAdvance;
    }
}

// The hands of the text window, turned in single precision.
ClockEffects::HandAngles handsAt(const ClockText::LocalTime& t)
{
    ClockEffects::HandAngles hands;
    hands.second = double(float(t.second) * 0.10471975803375244f);
    hands.minute = double(float(t.minute) * 0.10471975803375244f);
    hands.hour = ClockEffects::hourAngle(t);
    return hands;
}

struct HandLine
{
    QPoint tip;
    int width;
};

// The second, minute and hour hands as drawHand draws them.
std::array<HandLine, 3> handLines(const Dial& dial, const ClockEffects::HandAngles& hands)
{
    const double side = dial.side();
    const auto tip = [&dial](double angle, double length) {
        return QPoint(dial.cx + int(std::sin(angle) * length), dial.cy - int(std::cos(angle) * length));
    };
    return {HandLine{tip(hands.second, side * 0.38), 1}, HandLine{tip(hands.minute, side * 0.3), 3},
            HandLine{tip(hands.hour, side * 0.2), 4}};
}

// Where the analogue clock of `to` differs from that of `from` on the same item: around
// the hands that moved, where they were and where they are. None when the date changed
// (the lines below the centre change with it).
std::optional<std::vector<QRect>> handChanges(const QRect& client, std::int64_t from, std::int64_t to)
{
    const ClockText::LocalTime a = ClockText::localTime(from);
    const ClockText::LocalTime b = ClockText::localTime(to);
    if (a.year != b.year || a.month != b.month || a.day != b.day || a.weekday != b.weekday)
        return std::nullopt;
    const Dial dial = dialOf(client);
    const std::array<HandLine, 3> before = handLines(dial, handsAt(a));
    const std::array<HandLine, 3> after = handLines(dial, handsAt(b));
    const QPoint centre(dial.cx, dial.cy);
    const auto around = [&centre](const HandLine& hand) {
        // Round ends reach half the pen's width past the line's ends; a pixel more for the
        // rasterisation.
        const int reach = hand.width + 2;
        return QRect(centre, hand.tip).normalized().adjusted(-reach, -reach, reach, reach);
    };
    std::vector<QRect> changed;
    for (std::size_t i = 0; i < before.size(); ++i)
        if (before[i].tip != after[i].tip) {
            changed.push_back(around(before[i]));
            changed.push_back(around(after[i]));
        }
    return changed;
}

// Draws and shows only what the hands changed, where the page holds the same item's clock of
// a known second or its background alone; false when it cannot (the clock is then drawn
// whole).
bool showHandChanges(TextEffectState& window, std::int64_t second, const ClockText::LocalTime& t,
                     const ClockEffects::HandAngles& hands)
{
    const WINDOWEFFECTBLOCK& effect = window.m_effect;
    ClockContentCache& cache = window.m_clockContent;
    // In mode 2 the strip is shown and the clock drawn on the page unseen.
    if (effect.nPictureMode != PictureMode::Picture || !ClockContentCache::contentIsWhole(effect))
        return false;
    const ClockContentCache::Content* held = cache.sourceContent(window);
    if (!held || !sameBlock(held->effect, effect))
        return false;
    const ClockContentCache::Content* shown = cache.frameContent(window);
    const std::optional<std::vector<QRect>> toShow =
        shown && shown->withClock && sameBlock(shown->effect, effect)
            ? handChanges(window.m_rcClient, shown->second, second)
            : std::nullopt;
    Surface& page = window.m_dcPage;
    if (held->withClock) {
        const std::optional<std::vector<QRect>> changed =
            handChanges(window.m_rcClient, held->second, second);
        if (!changed)
            return false;
        if (!changed->empty()) {
            page.setClip(Region::rectangles(*changed));
            window.DrawContent(effect.nPictureMode);
            ClockEffects::drawAnalogClock(page, window.m_rcClient, effect, t, hands);
            page.clearClip();
        }
    } else {
        ClockEffects::drawAnalogClock(page, window.m_rcClient, effect, t, hands);
    }
    if (toShow)
        showWithin(window, page, *toShow);
    else
        present(window);
    return true;
}

} // namespace

namespace ClockEffects {

void countdown(TextEffectState& window)
{
    showTextOfSecond(window, [](const WINDOWEFFECTBLOCK& effect, std::int64_t second) {
        return ClockText::countdown(effect, second);
    });
}

void dateYearFirst(TextEffectState& window)
{
    dateText(window, EffectId::DateYearFirst);
}

void dateDayFirst(TextEffectState& window)
{
    dateText(window, EffectId::DateDayFirst);
}

void dateChinese(TextEffectState& window)
{
    dateText(window, EffectId::DateChinese);
}

void analogClock(TextEffectState& window)
{
    const WINDOWEFFECTBLOCK& effect = window.m_effect;
    const std::int64_t second = ClockText::shiftedTime(effect, Clock::instance().secondsSinceEpoch());
    // The hands move once a second; the ticks between find the frame showing the dial.
    if (window.m_clockContent.holds(window, second)) {
        window.m_nPos = 0;
        return;
    }
    const ClockText::LocalTime t = ClockText::localTime(second);
    const HandAngles hands = handsAt(t);
    if (window.clientWidth() > 0 && window.clientHeight() > 0 && !window.m_dcPage.isNull() &&
        showHandChanges(window, second, t, hands)) {
        window.m_clockContent.remember(window, second, true);
        return;
    }
    window.DrawContent(effect.nPictureMode);
    if (window.clientWidth() <= 0 || window.clientHeight() <= 0 || window.m_dcPage.isNull()) {
        present(window);
        return;
    }
    drawAnalogClock(window.m_dcPage, window.m_rcClient, effect, t, hands);
    present(window);
    window.m_clockContent.remember(window, second, true);
}

double hourAngle(const ClockText::LocalTime& time)
{
    return double(float((time.hour + time.minute / 60.0) * 0.5235987755));
}

void drawAnalogClock(Surface& page, const QRect& client, const WINDOWEFFECTBLOCK& effect,
                     const ClockText::LocalTime& t, const HandAngles& hands)
{
    const QDate date = QDate(t.year, t.month, t.day);
    const Dial dial = dialOf(client);
    DrawContext context(page);

    if (const std::shared_ptr<const Font> font = DrawingObjects::font(effect.hFont)) {
        context.selectFont(font);
        context.setTextColour(effect.crText);
        context.setBackgroundMode(DrawContext::BackgroundMode::Transparent);
        context.drawText(box(dial.left, dial.top, dial.right, dial.top + dial.half()), fieldText(effect),
                         DrawContext::AlignHCenter | DrawContext::AlignVCenter | DrawContext::SingleLine |
                             DrawContext::WordBreak);
    }
    drawLowerLines(context, effect, dial, t, date);
    drawMarks(context, effect, dial);

    context.selectPen(Pen::solid(0));
    context.selectBrush(Brush::solid(0x646464) /* grey 100, 100, 100 */);
    context.ellipse(dial.cx - 5, dial.cy - 5, dial.cx + 5, dial.cy + 5);

    const double side = dial.side();
    drawHand(context, dial, hands.second, side * 0.38, 1, effect.acrClockColors[4]);
    drawHand(context, dial, hands.minute, side * 0.3, 3, effect.acrClockColors[3]);
    drawHand(context, dial, hands.hour, side * 0.2, 4, effect.acrClockColors[2]);
}

} // namespace ClockEffects
