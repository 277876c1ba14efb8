// The image button, the font list and the dock static, offscreen.
#include "CButtonST.h"
#include "CDockStatic.h"
#include "CFontComboBox.h"
#include "ControlIcons.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFontDatabase>
#include <QMouseEvent>
#include <QPainter>
#include <QSignalSpy>

namespace {

// Builds a left-button mouse event at a widget-local point and maps that point to global
// coordinates. The held-buttons state is NoButton only for a release, because no button is down
// once it is let go. sendEvent delivers it synchronously, so the widget's handlers have run when
// send returns.
void send(QWidget& widget, QEvent::Type type, const QPoint& at)
{
    QMouseEvent event(type, at, widget.mapToGlobal(at), Qt::LeftButton,
                      type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&widget, &event);
}

// Presses and releases at the centre of rect(), so the point is inside the widget whatever its
// size: a 40 by 24 button gives (19, 11).
void click(QWidget& widget)
{
    const QPoint centre = widget.rect().center();
    send(widget, QEvent::MouseButtonPress, centre);
    send(widget, QEvent::MouseButtonRelease, centre);
}

} // namespace

TEST(CButtonST, ColourSlotsAndCheckStateFollowTheirRules)
{
    CButtonST button;
    button.resize(40, 24);
    // Slot 6 must return 3 where slot 2 returns 0, and the colour given to slot 6 must not turn up
    // in slot 0.
    EXPECT_EQ(button.SetColor(6, 0x123456), 3);
    EXPECT_EQ(button.SetColor(2, 0xD6D7CE), 0);
    EXPECT_NE(button.GetColor(0), 0x123456u);
    // At rest the face is slot 2.
    EXPECT_EQ(button.grab().toImage().pixel(20, 12), pixelFromColourRef(0xD6D7CE));

    // Outside check-box mode SetCheck changes nothing.
    EXPECT_EQ(button.SetCheck(1), 0);
    // The refused SetCheck left the state at 0.
    EXPECT_EQ(button.GetCheck(), 0);
    // Once check-box mode is on, the same SetCheck(1) sticks, and the face is then drawn pressed.
    button.SetCheckBoxMode(true);
    button.SetCheck(1);
    EXPECT_EQ(button.GetCheck(), 1);
    EXPECT_TRUE(button.currentFace().pressed);
}

// The sequence press, release, double-click, release must emit clicked twice. The double-click
// event therefore has to count as a second press, or the count would be 1.
TEST(CButtonST, ClicksReachTheOwnerAndADoubleClickCountsTwice)
{
    CButtonST button;
    button.resize(40, 24);
    button.show();
    QSignalSpy clicks(&button, &QAbstractButton::clicked);

    const QPoint centre = button.rect().center();
    send(button, QEvent::MouseButtonPress, centre);
    send(button, QEvent::MouseButtonRelease, centre);
    send(button, QEvent::MouseButtonDblClick, centre);
    send(button, QEvent::MouseButtonRelease, centre);
    EXPECT_EQ(clicks.count(), 2);

    // In check-box mode the state has flipped when the owner hears the click.
    button.SetCheckBoxMode(true);
    // Starts at -1 so that a click which never reaches the handler cannot be mistaken for state 0.
    int checkSeen = -1;
    // The state is read inside the clicked handler, at the moment of emission. Seeing 1 and then 0
    // shows the toggle happens before the signal is emitted.
    QObject::connect(&button, &QAbstractButton::clicked, [&] { checkSeen = button.GetCheck(); });
    click(button);
    EXPECT_EQ(checkSeen, 1);
    click(button);
    EXPECT_EQ(checkSeen, 0);
}

TEST(CButtonST, HoverTrackingAndIcons)
{
    CButtonST button;
    button.resize(40, 24);
    button.show();
    // Two icon ids: index 0 is expected while hovered and index 1 otherwise.
    EXPECT_EQ(button.SetIcon(265, 266), 0);
    // Enter and Leave go straight to the button through sendEvent, so hover changes without a real
    // pointer.
    QEvent enter(QEvent::Enter);
    QApplication::sendEvent(&button, &enter);
    EXPECT_TRUE(button.isMouseOver());
    EXPECT_EQ(button.currentFace().icon, 0);
    EXPECT_EQ(button.currentFace().border, ButtonBorder::Raised);
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&button, &leave);
    EXPECT_FALSE(button.isMouseOver());
    EXPECT_EQ(button.currentFace().icon, 1);

    // Without a second icon, icon 0 shows in every state; an id without an icon leaves none.
    button.SetIcon(265);
    EXPECT_EQ(button.currentFace().icon, 0);
    // An id with no image is still accepted with 0, and ControlIcons has no image for it.
    EXPECT_EQ(button.SetIcon(9999), 0);
    EXPECT_TRUE(ControlIcons::icon(9999).isNull());
    // The icon of the bold button is drawn centred on the face.
    button.SetColor(2, 0xFFFFFF);
    button.SetIcon(265);
    const QImage face = button.grab().toImage();
    const QImage icon = ControlIcons::icon(265);
    // Counts pixels that are nearly opaque in the icon (alpha above 200) and dark on the face
    // (grey below 100). The face is read at the fixed offset (12, 4) that the test expects for the
    // centred icon.
    int darkInIcon = 0;
    for (int y = 0; y < icon.height(); ++y)
        for (int x = 0; x < icon.width(); ++x)
            if (qAlpha(icon.pixel(x, y)) > 200 && qGray(face.pixel(12 + x, 4 + y)) < 100)
                ++darkInIcon;
    EXPECT_GT(darkInIcon, 5);
}

TEST(CFontComboBox, ListsEachInstalledFamilyOnceAndFindsStoredFaces)
{
    CFontComboBox fonts;
    // The constructor already fills the list. Calling FillFontList again must leave the same
    // count, so a refill replaces the items rather than appending to them.
    const int listed = fonts.count();
    ASSERT_GT(listed, 0);
    fonts.FillFontList();
    EXPECT_EQ(fonts.count(), listed);
    for (int i = 0; i < fonts.count(); ++i) {
        EXPECT_FALSE(fonts.itemText(i).startsWith(QLatin1Char('@')));
        // Every listed name must have a font struct, which the lookups below dereference.
        EXPECT_NE(fonts.fontStruct(fonts.itemText(i)), nullptr);
    }
    const QString first = fonts.itemText(0);
    EXPECT_EQ(fonts.fontStruct(first)->logFont.face(), first);
    // Looking up the first item's own name finds index 0.
    EXPECT_EQ(fonts.FindFace(first), 0);
    // "宋体" is not installed here: the face-name table maps it to a Chinese family.
    const int song = fonts.FindFace(QStringLiteral("宋体"));
    ASSERT_GE(song, 0);
    EXPECT_TRUE(
        QFontDatabase().writingSystems(fonts.itemText(song)).contains(QFontDatabase::SimplifiedChinese));
}

TEST(CFontComboBox, ItemsShowTheTrueTypeMarkAndTheNameInItsOwnFace)
{
    CFontComboBox fonts;
    int item = -1;
    // The loop stops at the first item whose type has the TrueType bit. item stays -1 if there is
    // none, and the assertion reports that.
    for (int i = 0; i < fonts.count() && item < 0; ++i)
        if (fonts.fontStruct(fonts.itemText(i))->fontType & FontStruct::kTrueType)
            item = i;
    ASSERT_GE(item, 0) << "no scalable font installed";

    QImage image(240, 24, QImage::Format_RGB32);
    {
        QPainter painter(&image);
        fonts.DrawItem(painter, image.rect(), item, false);
    }
    // Any pixel that differs from the palette's Base colour counts as drawn.
    const QRgb ground = fonts.palette().color(QPalette::Base).rgb();
    const QImage mark = ControlIcons::trueTypeMark();
    int markPixels = 0;
    for (int y = 0; y < mark.height(); ++y)
        for (int x = 0; x < mark.width(); ++x)
            if (qAlpha(mark.pixel(x, y)) > 128 && image.pixel(x, y) != ground)
                ++markPixels;
    EXPECT_GT(markPixels, 5);
    // The name starts 17 pixels in: ink right of that, only ground between the mark and it.
    int ink = 0;
    for (int y = 0; y < 24; ++y) {
        // Column 16, the gap between the mark and the name, must be ground on every row.
        EXPECT_EQ(image.pixel(16, y), ground) << y;
        for (int x = 17; x < 240; ++x)
            ink += image.pixel(x, y) != ground ? 1 : 0;
    }
    EXPECT_GT(ink, 20);
}

TEST(CDockStatic, PlacesTheToolFrameBesideItselfInItsParent)
{
    QWidget view;
    view.resize(400, 300);
    QWidget* made = nullptr;
    // The factory lambda records the widget it builds, so the test can check it is the one the
    // dock returns.
    auto* dock = new CDockStatic(
        [&made](QWidget* parent) {
            made = new QWidget(parent, Qt::Tool);
            return made;
        },
        &view);
    dock->setGeometry(100, 50, 120, 30);
    ASSERT_EQ(dock->GetToolFrm(), made);
    // Before placement, the tool frame is a child of the dock itself.
    EXPECT_EQ(made->parentWidget(), dock);

    // Placement reparents the frame to the dock's parent and it stops being a window.
    dock->PlaceToolFrame();
    EXPECT_EQ(made->parentWidget(), &view);
    EXPECT_FALSE(made->isWindow());
    // (0, 0, 120, 30) widened by 62, 24, 45, 28: (62, 24) to (165, 58).
    EXPECT_EQ(made->geometry(), QRect(QPoint(62, 24), QPoint(119 + 45, 29 + 28)));
    EXPECT_FALSE(made->isHidden());
}
