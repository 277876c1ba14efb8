// The main of the test executables that led_add_test gives QT_MAIN: the Qt application the
// tests need exists before the first test and lives until the last. LED_QT_MAIN_CORE, _GUI or
// _WIDGETS chooses QCoreApplication, QGuiApplication or QApplication.
#if defined(LED_QT_MAIN_WIDGETS)
#include <QApplication>
using TestApplication = QApplication;
#elif defined(LED_QT_MAIN_GUI)
#include <QGuiApplication>
using TestApplication = QGuiApplication;
#elif defined(LED_QT_MAIN_CORE)
#include <QCoreApplication>
using TestApplication = QCoreApplication;
#else
#error "QtTestMain.cpp needs LED_QT_MAIN_CORE, LED_QT_MAIN_GUI or LED_QT_MAIN_WIDGETS"
#endif

#include <gtest/gtest.h>

#if !defined(LED_QT_MAIN_CORE)
#include "FontFaceTable.h"
#endif

int main(int argc, char** argv)
{
    // Fonts, pictures and widgets work on the offscreen platform unless the caller chose one.
    if (qgetenv("QT_QPA_PLATFORM").isEmpty())
        qputenv("QT_QPA_PLATFORM", "offscreen");
    TestApplication app(argc, argv);
#if !defined(LED_QT_MAIN_CORE)
    // Worker threads make fonts; the font tables are built here, on the GUI thread, first.
    FontFaceTable::prepare();
#endif
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
