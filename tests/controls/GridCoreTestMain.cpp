// The grid's core tests measure text, so they need a GUI application (offscreen). Every grid
// reads the desktop's wheel setting from the option store: the tests keep a store of their own.
#include "OptionStore.h"

#include <QGuiApplication>
#include <QTemporaryDir>

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    if (qgetenv("QT_QPA_PLATFORM").isEmpty())
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QTemporaryDir store;
    OptionStore::setFolder(store.path());
    ::testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();
    OptionStore::setFolder(QString());
    return result;
}
