#include "ClockEffects.h"

#include "Clock.h"
#include "ClockText.h"
#include "DrawContext.h"
#include "DrawingObjects.h"
#include "Lunar.h"
#include "TextCodec.h"
#include "TextEffectState.h"

#include <algorithm>
#include <cmath>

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

// The fixed text followed by `text`, cut to fit the text field with its terminator.
void showText(TextEffectState& window, const QString& text)
{
    const int start = std::clamp(window.m_nFixedTextLen, 0, kPlayTextLength - 1);
    TextCodec::toFixed(text, window.m_effect.szText + start, std::size_t(kPlayTextLength - start));
    window.DrawContent(window.m_effect.nPictureMode);
    present(window);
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
    showText(window, makeText(window.m_effect, second));
    window.m_clockContent.remember(window, second);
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
    dateText(window, ClockText::kDateYearFirstId);
}

void dateDayFirst(TextEffectState& window)
{
    dateText(window, ClockText::kDateDayFirstId);
}

void dateChinese(TextEffectState& window)
{
    dateText(window, ClockText::kDateChineseId);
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
    window.DrawContent(effect.nPictureMode);
    if (window.clientWidth() <= 0 || window.clientHeight() <= 0 || window.m_dcPage.isNull()) {
        present(window);
        return;
    }
    const ClockText::LocalTime t = ClockText::localTime(second);
    // The text window turns the hands in single precision.
    HandAngles hands;
    hands.second = double(float(t.second) * 0.10471975803375244f);
    hands.minute = double(float(t.minute) * 0.10471975803375244f);
    hands.hour = hourAngle(t);
    drawAnalogClock(window.m_dcPage, window.m_rcClient, effect, t, hands);
    present(window);
    window.m_clockContent.remember(window, second);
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
