/*
 * Keeps the effect designer's mode table in static arrays. rows gives each kind's language keys
 * and image numbers, and picture draws those images with QPainter into 16-pixel icons. rowFor
 * works the other way, from a stored effect record to the row to select. Images fall into ranges:
 * 0-7 move arrows, 8 the wave of the other row, 9-12 barred stack arrows, 13-16 colour pills,
 * 17-20 four-way diffuse arrows, 21-22 pinwheels, 23-26 paired open and close arrows. Every lookup
 * by kind index gives a null, empty or zero result outside 0..6.
 */
#include "EffectModeList.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include <cmath>

namespace EffectModeList {

namespace {

// Step labels of the designer's template, one per kind.
constexpr int kStepLabels[kKindCount] = {12320, 12330, 1236, 1234, 1235, 12310, 1239};

// Blue is for moves, stacks, the wave and opening or closing. Red and green tell rectangle from
// circle and one rotation from the other.
const QColor kBlue(0, 90, 220);
const QColor kRed(220, 30, 30);
const QColor kGreen(20, 160, 40);

// An arrow through the picture's centre pointing at `angle` degrees (0 right, 90 up), with a
// bar across its head for the stack rows.
void drawArrow(QPainter& painter, double angle, const QColor& colour, double length, bool bar)
{
    // The origin moves to the centre (8, 8) of the 16-pixel picture. Qt's y axis points down, so
    // rotating by -angle turns counterclockwise on screen and 90 points up.
    painter.save();
    painter.translate(8, 8);
    painter.rotate(-angle);
    painter.setPen(QPen(colour, 2, Qt::SolidLine, Qt::RoundCap));
    // For length 12 the shaft runs from -6 to 4 and the head spans 2 to 7, so the round cap stays
    // hidden under the head.
    painter.drawLine(QPointF(-length / 2, 0), QPointF(length / 2 - 2, 0));
    QPainterPath head;
    head.moveTo(length / 2 + 1, 0);
    head.lineTo(length / 2 - 4, -4);
    head.lineTo(length / 2 - 4, 4);
    head.closeSubpath();
    painter.fillPath(head, colour);
    // For the stack length 10 the bar sits at x 7, just past the tip at 6.
    if (bar)
        painter.drawLine(QPointF(length / 2 + 2, -5), QPointF(length / 2 + 2, 5));
    painter.restore();
}

// A short arrow on the axis at `angle`, pointing away from the centre or towards it.
void drawOffsetArrow(QPainter& painter, double angle, const QColor& colour, bool outwards)
{
    painter.save();
    painter.translate(8, 8);
    painter.rotate(-angle);
    painter.setPen(QPen(colour, 2, Qt::SolidLine, Qt::RoundCap));
    // Outwards the shaft runs 2 to 7 with the tip at 8. Inwards it runs 7 to 2 with the tip at 1.
    // Either way it stays within the 8-pixel half of the picture.
    const double from = outwards ? 2 : 7;
    const double to = outwards ? 7 : 2;
    painter.drawLine(QPointF(from, 0), QPointF(to, 0));
    QPainterPath head;
    const double tip = outwards ? 8 : 1;
    const double back = outwards ? 5 : 4;
    head.moveTo(tip, 0);
    head.lineTo(back, -3);
    head.lineTo(back, 3);
    head.closeSubpath();
    painter.fillPath(head, colour);
    painter.restore();
}

void drawWave(QPainter& painter)
{
    QPainterPath wave;
    wave.moveTo(1, 8);
    // sin((x - 1) * pi / 4) repeats every 8 pixels, so x 1..15 draws two full waves of height 4
    // about y 8. For example, x 3 lands at y 4.
    for (int x = 1; x <= 15; ++x)
        wave.lineTo(x, 8 - 4 * std::sin((x - 1) * kPi / 4));
    painter.setPen(QPen(kBlue, 2));
    painter.drawPath(wave);
}

void drawPill(QPainter& painter, const std::vector<QColor>& colours, bool userMark)
{
    const QRectF pill(1, 4, 14, 8);
    QPainterPath outline;
    outline.addRoundedRect(pill, 4, 4);
    painter.save();
    painter.setClipPath(outline);
    // Each band is 14 / n wide: 7 for two colours, 3.5 for four. The extra 0.5 overlaps the next
    // band so antialiased edges leave no gap. The clip path rounds the outer bands.
    const double band = pill.width() / double(colours.size());
    for (std::size_t i = 0; i < colours.size(); ++i)
        painter.fillRect(QRectF(pill.left() + band * double(i), pill.top(), band + 0.5, pill.height()),
                         colours[i]);
    painter.restore();
    painter.setPen(QPen(Qt::darkGray, 1));
    painter.drawPath(outline);
    // Only image 16, the user's colours, gets the letter.
    if (userMark) {
        QFont font = painter.font();
        font.setPixelSize(8);
        font.setBold(true);
        painter.setFont(font);
        painter.setPen(Qt::black);
        painter.drawText(pill, Qt::AlignCenter, QStringLiteral("A"));
    }
}

void drawPinwheel(QPainter& painter, const QColor& colour, bool clockwise)
{
    painter.save();
    painter.translate(8, 8);
    // Each blade is a triangle from the centre up 7 and across 5. The rotate after it turns the
    // next blade a quarter, and the sign of the tip's x sets which way the blades lean.
    for (int blade = 0; blade < 4; ++blade) {
        QPainterPath path;
        path.moveTo(0, 0);
        path.lineTo(0, -7);
        path.lineTo(clockwise ? 5 : -5, -3);
        path.closeSubpath();
        painter.fillPath(path, blade % 2 ? colour.lighter(140) : colour);
        painter.rotate(90);
    }
    painter.restore();
}

void paint(QPainter& painter, int image)
{
    // Move: up, down, left, right, left-up, left-down, right-up, right-down.
    static const double kMoveAngles[8] = {90, -90, 180, 0, 135, -135, 45, -45};
    // Stack: right, left, up, down.
    static const double kStackAngles[4] = {0, 180, 90, -90};
    // The branches rely on the earlier bounds. For example, image < 13 here means 9..12, which
    // index kStackAngles from 0.
    if (image < 8) {
        drawArrow(painter, kMoveAngles[image], kBlue, 12, false);
    } else if (image == 8) {
        drawWave(painter);
    } else if (image < 13) {
        drawArrow(painter, kStackAngles[image - 9], kBlue, 10, true);
    } else if (image == 13) {
        drawPill(painter, {Qt::black, Qt::white}, false);
    } else if (image == 14) {
        drawPill(painter, {Qt::red, Qt::green, Qt::blue, Qt::black}, false);
    } else if (image == 15) {
        drawPill(painter, {Qt::red, Qt::yellow, Qt::green, Qt::blue}, false);
    } else if (image == 16) {
        drawPill(painter, {QColor(255, 200, 120), QColor(140, 200, 255)}, true);
    } else if (image < 21) {
        // Rectangle out and in (red), circle out and in (green).
        const QColor colour = image < 19 ? kRed : kGreen;
        // Images 17 and 19 point outwards and 18 and 20 inwards. For example, image 18 is red with
        // inward arrows.
        const bool outwards = (image - 17) % 2 == 0;
        for (double angle : {0.0, 90.0, 180.0, 270.0})
            drawOffsetArrow(painter, angle, colour, outwards);
    } else if (image < 23) {
        // Image 21 is the red pinwheel drawn clockwise, 22 the green one drawn the other way.
        drawPinwheel(painter, image == 21 ? kRed : kGreen, image == 21);
    } else {
        // Left-right opening and closing, up-down opening and closing.
        const bool outwards = (image - 23) % 2 == 0;
        const double axis = image < 25 ? 0.0 : 90.0;
        drawOffsetArrow(painter, axis, kBlue, outwards);
        drawOffsetArrow(painter, axis + 180, kBlue, outwards);
    }
}

} // namespace

const char* kindKey(int kind)
{
    static const char* const kKeys[kKindCount] = {"IS_MODEL1", "IS_MODEL2", "IS_MODEL3", "IS_MODEL4",
                                                  "IS_MODEL5", "IS_MODEL6", "IS_MODEL7"};
    return kind >= 0 && kind < kKindCount ? kKeys[kind] : nullptr;
}

const std::vector<Row>& rows(int kind)
{
    static const std::vector<Row> kRows[kKindCount] = {
        {{"ISMOVINGUP(1)", 0},
         {"ISMOVINGDOWN(2)", 1},
         {"ISMOVINGLEFT(3)", 2},
         {"ISMOVINGRIGHT(4)", 3},
         {"ISMOVINGLEFTUP(5)", 4},
         {"ISMOVINGLEFTDOWN(6)", 5},
         {"ISMOVINGRIGHTUP(7)", 6},
         {"ISMOVINGRIGHTDOWN(8)", 7},
         {"ISMOVINGOTHER(9)", 8}},
        {},
        {{"ISSTACKRIGHT(1)", 9}, {"ISSTACKLEFT(2)", 10}, {"ISSTACKUP(3)", 11}, {"ISSTACKDOWN(4)", 12}},
        {{"ISBLACK_WHITE(1)", 13},
         {"ISRED_GREEN_BLUE_BLACK(2)", 14},
         {"ISRED_YELLOW_GREEN_BLUE(3)", 15},
         {"ISUSER_COLOR(5)", 16}},
        {{"ISRECTANGLE_OUT(1)", 17},
         {"ISRECTANGLE_IN(2)", 18},
         {"ISCIRCLE_OUT(3)", 19},
         {"ISCIRCLE_IN(4)", 20}},
        {{"ISCLOCKWISE(1)", 21}, {"ISCLOCKUNWISE(2)", 22}},
        {{"ISRECTANGLERL_OPEN(1)", 23},
         {"ISRECTANGLERL_CLOSE(2)", 24},
         {"ISRECTANGLEUD_OPEN(3)", 25},
         {"ISRECTANGLEUD_CLOSE(4)", 26}},
    };
    // The empty list is static, so the reference returned for a bad kind stays valid.
    static const std::vector<Row> kNone;
    return kind >= 0 && kind < kKindCount ? kRows[kind] : kNone;
}

double radians(int degrees)
{
    return degrees * kPi / 180;
}

int degrees(double angle)
{
    // Truncates toward zero: 44.9 gives 44 and -44.9 gives -44.
    return static_cast<int>(angle * 180.0 / kPi);
}

bool isListedMoveAngle(int d)
{
    for (int listed : {90, -90, -180, 0, 135, -135, 45, -45})
        if (d == listed)
            return true;
    return false;
}

int stepLabel(int kind)
{
    return kind >= 0 && kind < kKindCount ? kStepLabels[kind] : 0;
}

Selection rowFor(const EFFECTPARAM& effect)
{
    Selection selection;
    // Cases compare the kind index, which is the record's kind minus kFirstKind.
    switch (effect.nEffectKind - EFFECTPARAM::kFirstKind) {
    case Move: {
        static const int kMoveRows[][2] = {{90, 0},  {-90, 1},  {-180, 2}, {0, 3},
                                           {135, 4}, {-135, 5}, {45, 6},   {-45, 7}};
        // Matching is on whole degrees. An angle of 45 degrees selects row 6; 30 degrees matches
        // no entry, so it keeps row 8 with showAngle set.
        const int d = degrees(effect.dAngle);
        selection.row = 8;
        for (const auto& entry : kMoveRows)
            if (entry[0] == d)
                selection.row = entry[1];
        selection.showAngle = selection.row == 8;
        break;
    }
    case Stack:
        // Exact comparisons: a side computed with another pi falls back to row 0.
        selection.row = effect.dAngle == kStackUp     ? 2
                        : effect.dAngle == kStackDown ? 3
                        : effect.dAngle == kStackLeft ? 1
                                                      : 0;
        break;
    case Gradient:
        // Schemes 1 and 2 map to rows 1 and 2 and scheme 4 to row 3. Scheme 0, scheme 3 and any
        // other value give row 0.
        switch (effect.nColorScheme) {
        case 1:
        case 2:
            selection.row = effect.nColorScheme;
            break;
        case 4:
            selection.row = 3;
            selection.userColours = true;
            break;
        default:
            selection.row = 0;
            break;
        }
        break;
    case Diffuse:
        selection.row = 0;
        // Shape 0 in gives row 1, shape 1 out row 2, shape 1 in row 3. Shape 0 out, like any other
        // pair, keeps row 0.
        if (effect.nDiffuseShape == 0 && effect.bDiffuseOut == 0)
            selection.row = 1;
        else if (effect.nDiffuseShape == 1 && effect.bDiffuseOut == 1)
            selection.row = 2;
        else if (effect.nDiffuseShape == 1 && effect.bDiffuseOut == 0)
            selection.row = 3;
        break;
    case Rotate:
        // Any non-zero bClockwise selects row 0.
        selection.row = effect.bClockwise == 0 ? 1 : 0;
        break;
    case Symmetric:
        // Modes 0..3 are the rows themselves; values outside that range give row 0.
        selection.row = effect.nSymmetricMode >= 0 && effect.nSymmetricMode <= 3 ? effect.nSymmetricMode : 0;
        break;
    default: // flash and unknown kinds: no row
        break;
    }
    return selection;
}

QIcon picture(int image)
{
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    // An image outside 0..26 gives a fully transparent icon.
    if (image >= 0 && image < kImageCount) {
        // The painter lives only in this block, so painting ends before the pixmap is copied into
        // the icon.
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        paint(painter, image);
    }
    return QIcon(pixmap);
}

} // namespace EffectModeList
