/*
 * Checks that HostWidget shows its WindowHost's composition and turns a mouse press into a window
 * message: the host follows the widget's size, the hosted window's red frame shows in a grab, and
 * a press becomes WM_LBUTTONDOWN in client coordinates.
 */
#include "HostWidget.h"
#include "FontFaceTable.h"
#include "HostedWindow.h"
#include "MessageIds.h"
#include "ThreadMessages.h"
#include "WindowHost.h"

#include <QApplication>
#include <QMouseEvent>

#include <gtest/gtest.h>

TEST(HostWidget, PaintsTheCompositionAndRoutesAClick)
{
    // Created at 1 × 1; the widget's resize must grow it to 200 × 100.
    auto host = WindowHost::create(QSize(1, 1));
    ASSERT_TRUE(host);
    HostWidget widget(host);
    widget.resize(200, 100);

    std::vector<Message> received;
    auto window =
        HostedWindow::create(host->handle(), QRect(10, 10, 50, 50), [&](HostedWindow&, const Message& m) {
            received.push_back(m);
            return LResult(0);
        });
    window->setVisible(true);
    window->surface().fill(makeColourRef(255, 0, 0));
    window->present();

    const QImage shot = widget.grab().toImage();
    EXPECT_EQ(host->size(), QSize(200, 100)) << "the host follows the widget's size";
    EXPECT_EQ(shot.pixelColor(20, 20), QColor(255, 0, 0));
    // No window covers (100, 80), so that pixel shows black.
    EXPECT_EQ(shot.pixelColor(100, 80), QColor(0, 0, 0));

    QMouseEvent press(QEvent::MouseButtonPress, QPointF(20, 30), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(&widget, &press);
    Message message;
    // The press is only queued; dispatching on this thread runs the window's handler.
    while (peekMessage(message))
        dispatchMessage(message);
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0].message, WM_LBUTTONDOWN);
    // Client coordinates: (20, 30) minus the window origin (10, 10) gives x = 10 and y = 20.
    EXPECT_EQ(received[0].lParam & 0xFFFF, 10);
    EXPECT_EQ(received[0].lParam >> 16, 20);
    host->close();
}
