#include "CloseSignal.h"
#include "HelperCaptureBackend.h"
#include "MainWindow.h"
#include "NetworkCapabilities.h"
#include "PelmarkLog.h"
#include "QtTranslations.h"
#include "RasterPainting.h"
#include "RawNetworkHelper.h"
#include "SecureStart.h"

#include <QApplication>
#include <QIcon>
#include <QTimer>

int main(int argc, char* argv[])
{
    // Before any thread starts, so that every thread leaves the two signals to the signalfd.
    // The network helper inherits the mask too: it ends with the window, not by these signals.
    CloseSignal::blockInThisProcess();
    // Raw network access stays in a process of its own, forked before anything else runs;
    // this process then holds no capability at all, so nothing the starter names through the
    // environment (a platform theme, its GTK modules, an input method) ever runs with one.
    QString noHelper;
    std::shared_ptr<RawNetworkHelper> helper = RawNetworkHelper::start(&noHelper);
    QString kept;
    if (!NetworkCapabilities::dropAll(&kept)) {
        qCCritical(lcPelmarkWindow).noquote() << "not started: its capabilities cannot be given up:" << kept;
        return 1;
    }
    // Started from a file with capabilities (secure execution): plug-ins come only from Qt's own folders.
    const QString cleared = SecureStart::clearPluginSources(argc, argv);
    RasterPainting::prepare();
    QApplication app(argc, argv);
    RasterPainting::settle();
    if (!cleared.isEmpty())
        qCInfo(lcPelmarkWindow).noquote() << "secure start: ignored" << cleared;
    if (!helper)
        qCWarning(lcPelmarkOutput).noquote() << "no raw network access:" << noHelper;
    app.setWindowIcon(QIcon(QStringLiteral(":/Image/icon/app.png")));
    // The program's texts are Chinese: so are Qt's own (its boxes' buttons, its dialogs).
    const QtTranslations qtTexts(QString::fromLatin1(QtTranslations::SimplifiedChinese));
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
        // Whatever waits for an answer while the window is being made gets none, as it gets
        // none once the window runs.
        MainWindow::dismissModalDialogs();
    });
    MainWindow window(nullptr, nullptr, std::make_unique<HelperCaptureBackend>(helper, noHelper));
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
