// The view and output window tests run widgets on the offscreen platform, with the GUI
// thread's message queue drained from Qt's event loop as in the program: the drainer is
// why they have a main of their own instead of led_add_test's QT_MAIN.
#include "FontFaceTable.h"
#include "QueueDrainer.h"

#include <QApplication>

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    if (qgetenv("QT_QPA_PLATFORM").isEmpty())
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    FontFaceTable::prepare();
    QueueDrainer drainer;
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
