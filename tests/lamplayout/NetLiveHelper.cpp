// Runs inside the near network namespace: the program's main window drives the named adapter.
//   live <adapter> <passes>  two ports, three lamps on the first; the online sub-controller at
//                            20 frames per second; the send timer runs until <passes> send passes
//                            are out, then the window closes. Prints "SENT <frames>".
//   probe <adapter> <passes> the device check of the network settings, once, through the
//                            program's network helper as the program runs it, while the layout of
//                            "live" goes out: <passes> send passes before the check and as many
//                            after it. Prints "FOUND 1" when the sub-controller answered, else
//                            "FOUND 0"; "WAITED <ms>" from the check's start to its answer;
//                            "PROMISC 0|1" for the adapter after it; "AFTER <sent> <failed>" for
//                            the frames of the passes after it.
//   checks <adapter> <passes> as "probe", with two device checks, the second asked as soon as the
//                            first has answered: "FOUND" and "WAITED" for each.
//   drawn <adapter> <frames> two controls of four ports and the Wi-Fi debug box at 20 frames per
//                            second; the layout is drawn through the tree and the editing view:
//                            three lamps on control 2 port 2, then two on control 1 port 3. The
//                            window runs until <frames> frames are out. Prints "SENT <frames>".
//   box <adapter> <frames>   two lamps on the first of four ports, the Wi-Fi debug box at 20
//                            frames per second, through the program's network helper as the
//                            program runs it. The window runs until <frames> frames are out.
//                            Prints "SENT <frames>".
#include "AdapterFlags.h"
#include "AddressResolution.h"
#include "CAdapterInfo.h"
#include "CWinPcap.h"
#include "HelperCaptureBackend.h"
#include "LayoutModel.h"
#include "LiveOutput.h"
#include "MainWindow.h"
#include "PelmarkPrompter.h"
#include "RawNetworkHelper.h"
#include "ViewInput.h"
#include "myGraphicsView.h"
#include "myScene.h"
#include "myTreeView.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>

namespace {

class StderrPrompter final : public PelmarkPrompter
{
public:
    QMessageBox::StandardButton question(QWidget*, const QString&, const QString&,
                                         QMessageBox::StandardButtons) override
    {
        return QMessageBox::No;
    }
    QString saveFileName(QWidget*, const QString&, const QString&, const QString&) override
    {
        return QString();
    }
    QString openFileName(QWidget*, const QString&, const QString&, const QString&) override
    {
        return QString();
    }
    void toast(QWidget*, const QString&, const QString&, int) override {}
    void information(QWidget*, const QString& title, const QString& text, const QString& detail) override
    {
        std::fprintf(stderr, "%s: %s %s\n", qPrintable(title), qPrintable(text), qPrintable(detail));
    }
};

constexpr int kFramesPerPass = 1 + 1 + 2 * 3 + 1; // start, table, 2 ports x 3 chunks, gamma

// Runs the event loop until `frames` frames went out, then closes the window.
void runUntilSent(QApplication& app, MainWindow& window, std::uint64_t frames)
{
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (window.liveOutput().pcap().sentFrames() + window.liveOutput().pcap().failedFrames() >= frames) {
            window.close(); // stops the timer and lets the running task end
            app.quit();
        }
    });
    watch.start(5);
    app.exec();
}

// Chooses the tree row of control `control` port `port` and draws by hand from there.
void drawOnPort(MainWindow& window, int control, int port)
{
    QStandardItemModel* model = window.treeView()->treeModel();
    window.treeView()->setCurrentIndex(model->index(port - 1, 0, model->index(control - 1, 0)));
    window.onMenuDrawManual();
}

// Runs the event loop until `frames` more frames went out or failed.
void runUntilMore(MainWindow& window, std::uint64_t frames)
{
    const CWinPcap& pcap = window.liveOutput().pcap();
    const std::uint64_t until = pcap.sentFrames() + pcap.failedFrames() + frames;
    QEventLoop loop;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (pcap.sentFrames() + pcap.failedFrames() >= until)
            loop.quit();
    });
    watch.start(5);
    loop.exec();
}

int checkWhileLive(QApplication& app, MainWindow& window, int index, const QString& adapter, int passes,
                   int checks)
{
    runUntilMore(window, static_cast<std::uint64_t>(passes * kFramesPerPass));
    for (int i = 0; i < checks; ++i) {
        bool found = false;
        QElapsedTimer waited;
        waited.start();
        QEventLoop loop;
        window.liveOutput().checkDevice(1, index, [&](bool answered) {
            found = answered;
            loop.quit();
        });
        loop.exec();
        std::printf("FOUND %d\nWAITED %lld\n", found ? 1 : 0, static_cast<long long>(waited.elapsed()));
    }
    std::printf("PROMISC %d\n", adapterPromiscuous(adapter) ? 1 : 0);
    const CWinPcap& pcap = window.liveOutput().pcap();
    const std::uint64_t sentBefore = pcap.sentFrames();
    const std::uint64_t failedBefore = pcap.failedFrames();
    runUntilMore(window, static_cast<std::uint64_t>(passes * kFramesPerPass));
    std::printf("AFTER %llu %llu\n", static_cast<unsigned long long>(pcap.sentFrames() - sentBefore),
                static_cast<unsigned long long>(pcap.failedFrames() - failedBefore));
    window.close();
    app.processEvents();
    return 0;
}

int drawAndRun(QApplication& app, MainWindow& window, int index, int frames)
{
    window.setControlLayout(2, 4);
    window.findChild<QComboBox*>(QStringLiteral("comboBoxLamp"))->setCurrentText(QStringLiteral("DMX512"));
    window.show();
    ViewInput::activate(*window.scene());
    window.liveOutput().applyNetworkSettings(20, index, 0);
    // The blanking frames go out only on an open adapter with resolved addresses.
    CAdapterInfo adapterInfo;
    adapterInfo.loadAdapters();
    resolveAddresses(window.liveOutput().pcap(), adapterInfo, index);
    if (window.liveOutput().pcap().open(
            window.liveOutput().pcap().devices().at(static_cast<std::size_t>(index)).name) != 1)
        return 6;
    myGraphicsView& view = *window.mainView();

    drawOnPort(window, 2, 2);
    ViewInput::click(view, QPointF(5, 5));
    ViewInput::key(view, Qt::Key_Right);
    ViewInput::key(view, Qt::Key_Right);
    ViewInput::key(view, Qt::Key_Escape);
    drawOnPort(window, 1, 3);
    ViewInput::click(view, QPointF(5, 55));
    ViewInput::key(view, Qt::Key_Down);
    ViewInput::key(view, Qt::Key_Escape);
    if (window.scene()->model()->port(5).lamps.size() != 3 ||
        window.scene()->model()->port(2).lamps.size() != 2) {
        std::fprintf(stderr, "the layout was not drawn\n");
        return 5;
    }
    runUntilSent(app, window, static_cast<std::uint64_t>(frames));
    std::printf("SENT %llu\n", static_cast<unsigned long long>(window.liveOutput().pcap().sentFrames()));
    return window.liveOutput().pcap().failedFrames() == 0 ? 0 : 4;
}

} // namespace

int main(int argc, char** argv)
{
    const QString mode = argc >= 3 ? QString::fromLocal8Bit(argv[1]) : QString();
    // Forked first, as the program forks it.
    QString noHelper;
    const bool throughHelper =
        mode == QLatin1String("box") || mode == QLatin1String("probe") || mode == QLatin1String("checks");
    std::shared_ptr<RawNetworkHelper> helper = throughHelper ? RawNetworkHelper::start(&noHelper) : nullptr;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (mode != QLatin1String("live") && !throughHelper && mode != QLatin1String("drawn")) {
        std::fprintf(stderr,
                     "usage: %s live|probe|checks <adapter> <passes> | drawn|box <adapter> <frames>\n",
                     argv[0]);
        return 2;
    }
    if (throughHelper && !helper) {
        std::fprintf(stderr, "no network helper: %s\n", qPrintable(noHelper));
        return 6;
    }
    QTemporaryDir folder; // config.ini goes here, not into the build tree
    QDir::setCurrent(folder.path());
    MainWindow window(nullptr, std::make_unique<StderrPrompter>(),
                      helper ? std::make_unique<HelperCaptureBackend>(helper) : nullptr);
    window.findChild<QTimer*>(QStringLiteral("delayTimer"))->stop(); // no new-project dialog
    const QString adapter = QString::fromLocal8Bit(argv[2]);
    int index = -1;
    for (std::size_t i = 0; i < window.liveOutput().pcap().devices().size(); ++i) {
        if (window.liveOutput().pcap().devices()[i].name == adapter)
            index = static_cast<int>(i);
    }
    if (index < 0)
        return 3;

    if (mode == QLatin1String("drawn"))
        return drawAndRun(app, window, index, argc >= 4 ? std::atoi(argv[3]) : 7);
    if (mode == QLatin1String("box")) {
        window.setControlLayout(1, 4);
        for (int x : {0, 10})
            window.scene()->model()->addLamp(0, QPointF(x, 0));
        window.liveOutput().applyNetworkSettings(20, index, 0);
        runUntilSent(app, window, static_cast<std::uint64_t>(argc >= 4 ? std::atoi(argv[3]) : 20));
        std::printf("SENT %llu\n", static_cast<unsigned long long>(window.liveOutput().pcap().sentFrames()));
        return window.liveOutput().pcap().failedFrames() == 0 ? 0 : 4;
    }

    const int passes = argc >= 4 ? std::atoi(argv[3]) : 3;
    window.setControlLayout(1, 2);
    for (int x : {0, 10, 20})
        window.scene()->model()->addLamp(0, QPointF(x, 0));
    // The sub-controller's passes carry the addresses of the last resolution.
    CAdapterInfo adapterInfo;
    adapterInfo.loadAdapters();
    resolveAddresses(window.liveOutput().pcap(), adapterInfo, index);
    window.liveOutput().applyNetworkSettings(20, index, 1);

    if (mode == QLatin1String("probe") || mode == QLatin1String("checks"))
        return checkWhileLive(app, window, index, adapter, passes, mode == QLatin1String("checks") ? 2 : 1);
    runUntilSent(app, window, static_cast<std::uint64_t>(passes * kFramesPerPass));
    std::printf("SENT %llu\n", static_cast<unsigned long long>(window.liveOutput().pcap().sentFrames()));
    return window.liveOutput().pcap().failedFrames() == 0 ? 0 : 4;
}
