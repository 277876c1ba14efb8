#include "CloseSignal.h"
#include "MainWindow.h"

#include <QApplication>
#include <QDialog>
#include <QIcon>
#include <QTimer>

namespace {

// Whatever waits for an answer while the window is being made gets none, as it gets none
// once the window runs.
void dismissModalDialogs()
{
    if (QWidget* popup = QApplication::activePopupWidget())
        popup->close();
    while (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
        if (!dialog->isVisible())
            break;
        dialog->done(QDialog::Rejected);
    }
}

} // namespace

int main(int argc, char* argv[])
{
    // Before any thread starts, so that every thread leaves the two signals to the signalfd.
    CloseSignal::blockInThisProcess();
    QApplication app(argc, argv);
    app.setWindowIcon(QIcon(QStringLiteral(":/Image/icon/app.png")));
    // Read from before the window exists: boxes its constructor shows must not make the
    // program deaf to a close request.
    CloseSignal closeSignal;
    MainWindow* running = nullptr;
    bool closeRequested = false;
    QObject::connect(&closeSignal, &CloseSignal::requested, &app, [&] {
        if (running) {
            running->closeBySignal();
            return;
        }
        closeRequested = true;
        dismissModalDialogs();
    });
    MainWindow window;
    running = &window;
    if (closeRequested) {
        // Closed as a running window closes by signal (its settings are written), then ended.
        window.closeBySignal();
        QTimer::singleShot(0, &app, &QCoreApplication::quit);
        return app.exec();
    }
    window.show();
    return app.exec();
}
