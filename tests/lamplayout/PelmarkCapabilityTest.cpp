#include "ChildOutput.h"
#include "NetnsPair.h"
#include "PrivateXServer.h"
#include "ProcessStatus.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <csignal>

#include <unistd.h>

#include <gtest/gtest.h>

using ProcessStatus::capabilities;
using ProcessStatus::kNetAdmin;
using ProcessStatus::kNetRaw;

namespace {

const auto kEveryone = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                       QFileDevice::ReadGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther |
                       QFileDevice::ExeOther;

// The one child of the window's process: its network helper; 0 when it has none or several.
qint64 networkHelperOf(qint64 window)
{
    const QList<qint64> children = ProcessStatus::children(window);
    return children.size() == 1 ? children.first() : 0;
}

// Starts the program offscreen in `folder` and waits until its window runs (its start-up
// dialog shows); false when it does not.
bool startOffscreen(QProcess& pelmark, const QString& folder, QByteArray& output)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("QT_LOGGING_RULES", "pelmark.window.debug=true");
    pelmark.setProcessEnvironment(env);
    pelmark.setWorkingDirectory(folder);
    pelmark.setProcessChannelMode(QProcess::MergedChannels);
    pelmark.start(QStringLiteral(LED_PROGRAM_DIR "/pelmark"), QStringList());
    return waitForOutput(pelmark, output, "new project dialog", 120000);
}

} // namespace

// The window's process runs beside a network helper that ends with it, whether the window
// closes or is killed.
TEST(PelmarkCapabilities, TheNetworkHelperEndsWithTheWindow)
{
    for (const bool killed : {false, true}) {
        SCOPED_TRACE(killed ? "killed" : "closed");
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        QProcess pelmark;
        const ProcessGuard guard{pelmark};
        QByteArray output;
        ASSERT_TRUE(startOffscreen(pelmark, dir.path(), output)) << output.toStdString();
        const qint64 helper = networkHelperOf(pelmark.processId());
        ASSERT_NE(helper, 0) << "no network helper beside the window";
        EXPECT_EQ(ProcessStatus::field(helper, "NoNewPrivs"), "1");

        if (killed)
            pelmark.kill();
        else
            pelmark.terminate();
        ASSERT_TRUE(pelmark.waitForFinished(60000));
        EXPECT_TRUE(ProcessStatus::endsWithin(helper, 20000)) << "the network helper outlived the window";
    }
}

// Run as root, the window's process gives up every capability, empties its bounding set and
// may gain none by an exec; only the helper keeps raw network access, and nothing else.
TEST(PelmarkCapabilities, AsRootTheWindowHoldsNoCapabilityAndTheHelperOnlyRawNetworkAccess)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QProcess pelmark;
    const ProcessGuard guard{pelmark};
    QByteArray output;
    ASSERT_TRUE(startOffscreen(pelmark, dir.path(), output)) << output.toStdString();
    const qint64 window = pelmark.processId();
    const qint64 helper = networkHelperOf(window);
    ASSERT_NE(helper, 0);

    for (const char* set : {"CapEff", "CapPrm", "CapInh", "CapAmb", "CapBnd"})
        EXPECT_EQ(capabilities(window, set), 0u) << "the window holds " << set;
    EXPECT_EQ(ProcessStatus::field(window, "NoNewPrivs"), "1");
    for (const char* set : {"CapEff", "CapPrm", "CapBnd"})
        EXPECT_EQ(capabilities(helper, set), kNetRaw | kNetAdmin) << "the helper's " << set;
    EXPECT_EQ(capabilities(helper, "CapInh"), 0u);
}

namespace {

// Qt's GTK platform theme, which a GNOME desktop makes Qt load, and which loads GTK_MODULES.
QString gtkPlatformTheme()
{
    return QLibraryInfo::location(QLibraryInfo::PluginsPath) + QStringLiteral("/platformthemes/libqgtk3.so");
}

// A copy of the program with the README's capabilities on its file, the injected module
// beside it, and a working folder that any user may write, holding config.ini.
struct CapableCopy
{
    QTemporaryDir dir;
    QString program;
    QString module;
    QString work;

    // Empty when made; else why not.
    QString make(const QByteArray& config)
    {
        program = dir.filePath(QStringLiteral("pelmark"));
        module = dir.filePath(QStringLiteral("injected.so"));
        work = dir.filePath(QStringLiteral("work"));
        if (!dir.isValid() || !QFile::copy(QStringLiteral(LED_PROGRAM_DIR "/pelmark"), program) ||
            !QFile::copy(QStringLiteral(LED_INJECTED_MODULE), module) || !QDir().mkpath(work))
            return QStringLiteral("cannot prepare the copy");
        QFile file(QDir(work).filePath(QStringLiteral("config.ini")));
        if (!file.open(QIODevice::WriteOnly) || file.write(config) != config.size())
            return QStringLiteral("cannot write config.ini");
        file.close();
        if (!QFile::setPermissions(dir.path(), kEveryone) || !QFile::setPermissions(program, kEveryone) ||
            !QFile::setPermissions(module, kEveryone) ||
            !QFile::setPermissions(work, kEveryone | QFileDevice::WriteGroup | QFileDevice::WriteOther))
            return QStringLiteral("cannot open the copy to other users");
        if (QProcess::execute(QStringLiteral("setcap"),
                              {QStringLiteral("cap_net_raw,cap_net_admin=eip"), program}) != 0)
            return QStringLiteral("setcap is not installed or the file system keeps no capabilities");
        return QString();
    }
};

} // namespace

// The README's way to run the program: an ordinary user starts the copy with file capabilities
// on a GNOME desktop (a private X server) and names a GTK module of his own. The module runs in
// the window's process and can neither raise cap_net_raw nor open a packet socket, while the
// program's own frames, addressed by ARP, still reach the far end of a veth pair.
TEST(PelmarkCapabilities, AModuleTheStarterNamesRunsWithoutRawAccessWhileTheFramesStillGoOut)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "giving a file capabilities and starting it as another user needs root";
    if (!QFileInfo::exists(gtkPlatformTheme()))
        GTEST_SKIP() << "Qt's GTK platform theme (qt5-gtk-platformtheme, scripts/setup) is not installed";
    NetnsPair net;
    if (!net.ready())
        GTEST_SKIP() << "network namespaces: " << net.whyNot().toStdString();
    PrivateXServer display;
    QString why;
    if (!display.start(QSize(1024, 768), &why))
        GTEST_SKIP() << why.toStdString();
    CapableCopy copy;
    why = copy.make("[main]\nadapterName=" + net.nearIf().toLatin1() + "\n");
    if (!why.isEmpty())
        GTEST_SKIP() << why.toStdString();

    constexpr int kFrames = 3;
    QProcess capture;
    const ProcessGuard captureGuard{capture};
    capture.start(QStringLiteral("ip"), NetnsPair::execIn(net.farNs(), QStringLiteral(LED_NET_CAPTURE_HELPER),
                                                          {net.farIf(), QString::number(kFrames)}));
    QByteArray captured;
    ASSERT_TRUE(waitForOutput(capture, captured, "READY\n", 20000))
        << capture.readAllStandardError().toStdString();

    const QString report = QDir(copy.work).filePath(QStringLiteral("report"));
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove("QT_QPA_PLATFORMTHEME");
    env.insert("QT_QPA_PLATFORM", "xcb");
    env.insert("DISPLAY", QString::fromLatin1(display.name()));
    env.insert("XDG_CURRENT_DESKTOP", "GNOME");
    env.insert("GTK_MODULES", copy.module);
    env.insert("INJECTED_MODULE_REPORT", report);
    QProcess pelmark;
    const ProcessGuard pelmarkGuard{pelmark};
    pelmark.setProcessEnvironment(env);
    pelmark.setWorkingDirectory(copy.work);
    pelmark.setProcessChannelMode(QProcess::MergedChannels);
    // "ip netns exec" and setpriv each replace themselves: the process started is the window's.
    pelmark.start(QStringLiteral("ip"),
                  NetnsPair::execIn(net.nearNs(), QStringLiteral("setpriv"),
                                    {QStringLiteral("--reuid=65534"), QStringLiteral("--regid=65534"),
                                     QStringLiteral("--clear-groups"), copy.program}));
    ASSERT_TRUE(pelmark.waitForStarted(60000));

    // The far side hears the frames; the module has reported by then.
    const bool heard = capture.waitForFinished(120000);
    captured += capture.readAllStandardOutput();
    const qint64 window = pelmark.processId();
    const qint64 helper = networkHelperOf(window);
    const quint64 windowPermitted = capabilities(window, "CapPrm");
    const quint64 windowEffective = capabilities(window, "CapEff");
    const quint64 helperPermitted = capabilities(helper, "CapPrm");
    QFile reportFile(report);
    const QByteArray said = reportFile.open(QIODevice::ReadOnly) ? reportFile.readAll() : QByteArray();
    pelmark.terminate();
    ASSERT_TRUE(pelmark.waitForFinished(60000));
    const QByteArray output = pelmark.readAll();

    EXPECT_TRUE(said.contains("loaded " + QByteArray::number(window) + '\n'))
        << "the module did not run in the window: " << said.toStdString() << output.toStdString();
    EXPECT_TRUE(said.contains("raise refused\n")) << said.toStdString();
    EXPECT_TRUE(said.contains("packet-socket refused\n")) << said.toStdString();
    EXPECT_EQ(windowPermitted, 0u);
    EXPECT_EQ(windowEffective, 0u);
    ASSERT_NE(helper, 0);
    EXPECT_EQ(helperPermitted, kNetRaw | kNetAdmin);

    ASSERT_TRUE(heard) << "no frame reached the far side: " << output.toStdString();
    const QStringList frames = tagged(captured, "FRAME");
    ASSERT_GE(frames.size(), kFrames);
    QProcess farMac;
    farMac.start(QStringLiteral("ip"), NetnsPair::execIn(net.farNs(), QStringLiteral("cat"),
                                                         {QStringLiteral("/sys/class/net/") + net.farIf() +
                                                          QStringLiteral("/address")}));
    ASSERT_TRUE(farMac.waitForFinished(20000));
    const QString destination =
        QString::fromLatin1(farMac.readAllStandardOutput()).trimmed().remove(QLatin1Char(':'));
    for (const QString& frame : frames)
        EXPECT_TRUE(frame.startsWith(destination)) << "not addressed by ARP: " << frame.toStdString();
    EXPECT_TRUE(ProcessStatus::endsWithin(helper, 20000));
}
