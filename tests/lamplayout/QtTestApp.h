#pragma once

#include <QApplication>

// One QApplication for a test executable (scenes, fonts and widgets need it).
inline QApplication& qtTestApp()
{
    static int argc = 1;
    static char name[] = "lamplayout_tests";
    static char* argv[] = {name, nullptr};
    static QApplication app(argc, argv);
    return app;
}
