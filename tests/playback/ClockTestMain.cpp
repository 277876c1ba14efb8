// The clock tests pin local times: they run in UTC whatever the machine's zone, so that
// daylight saving never moves an expected text. The zone is set before Qt starts, which
// is why they have a main of their own instead of led_add_test's QT_MAIN.
#include "FontFaceTable.h"

#include <QGuiApplication>

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

int main(int argc, char** argv)
{
    setenv("TZ", "UTC", 1);
    tzset();
    if (qgetenv("QT_QPA_PLATFORM").isEmpty())
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    FontFaceTable::prepare();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
