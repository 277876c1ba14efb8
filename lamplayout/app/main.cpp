#include "CloseSignal.h"
#include "MainWindow.h"
#include "NetworkCapabilities.h"
#include "PelmarkLog.h"
#include "RasterPainting.h"
#include "SecureStart.h"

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
    // Before any thread starts, so that every thread leaves the two signals to the signalfd
    // and starts without the network capabilities in its effective set.
    CloseSignal::blockInThisProcess();
    NetworkCapabilities::lowerInThisProcess();
    // Started with capabilities: plug-ins are loaded only from Qt's own folders.
    const QString cleared = SecureStart::clearPluginSources(argc, argv);
    RasterPainting::prepare();
    QApplication app(argc, argv);
    RasterPainting::settle();
    if (!cleared.isEmpty())
        qCInfo(lcPelmarkWindow).noquote() << "secure start: ignored" << cleared;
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
