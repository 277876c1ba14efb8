// The grid's tests run offscreen: the core's with a GUI application (they measure text), the
// widgets' with a widget application. Every grid reads the desktop's wheel setting from the
// option store, so the tests keep a store of their own.
#include "OptionStore.h"

#ifdef GRID_TESTS_WITH_WIDGETS
#include <QApplication>
using TestApplication = QApplication;
#else
#include <QGuiApplication>
using TestApplication = QGuiApplication;
#endif
#include <QTemporaryDir>

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    if (qgetenv("QT_QPA_PLATFORM").isEmpty())
        qputenv("QT_QPA_PLATFORM", "offscreen");
    TestApplication app(argc, argv);
    QTemporaryDir store;
    OptionStore::setFolder(store.path());
    ::testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();
    OptionStore::setFolder(QString());
    return result;
}
