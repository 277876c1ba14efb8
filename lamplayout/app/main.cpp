#include "CloseSignal.h"
#include "MainWindow.h"

#include <QApplication>
#include <QIcon>

int main(int argc, char* argv[])
{
    // Before any thread starts, so that every thread leaves the two signals to the signalfd.
    CloseSignal::blockInThisProcess();
    QApplication app(argc, argv);
    app.setWindowIcon(QIcon(QStringLiteral(":/Image/icon/app.png")));
    MainWindow window;
    CloseSignal closeSignal;
    QObject::connect(&closeSignal, &CloseSignal::requested, &window, &MainWindow::closeBySignal);
    window.show();
    return app.exec();
}
