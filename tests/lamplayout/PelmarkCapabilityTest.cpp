#include "ChildOutput.h"
#include "ForeignRequests.h"
#include "NetnsPair.h"
#include "PrivateXServer.h"
#include "ProcessStatus.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <csignal>

#include <unistd.h>

#include <gtest/gtest.h>

// Last: Xlib defines macros (None, Bool, Status) that the headers above use as names.
#include "X11Screen.h"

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

// Why the README's way to run the program on a GNOME desktop cannot be tried here; empty when it
// can.
QString readmeRunMissing()
{
    if (::geteuid() != 0)
        return QStringLiteral("giving a file capabilities and starting it as another user needs root");
    if (!QFileInfo::exists(gtkPlatformTheme()))
        return QStringLiteral(
            "Qt's GTK platform theme (qt5-gtk-platformtheme, scripts/setup) is not installed");
    return QString();
}

// The environment of a GNOME desktop on X display `display`, where Qt takes its GTK theme.
QProcessEnvironment gnomeDesktop(const QByteArray& display)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove("QT_QPA_PLATFORMTHEME");
    env.insert("QT_QPA_PLATFORM", "xcb");
    env.insert("DISPLAY", QString::fromLatin1(display));
    env.insert("XDG_CURRENT_DESKTOP", "GNOME");
    return env;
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

    // What setpriv is given to start the copy as user and group 65534 without groups; it
    // replaces itself, so the process started is the window's.
    QStringList asAnotherUser() const
    {
        return {QStringLiteral("--reuid=65534"), QStringLiteral("--regid=65534"),
                QStringLiteral("--clear-groups"), program};
    }

    // Starts `command` in the working folder, in `env`, its outputs merged.
    void start(QProcess& process, const QProcessEnvironment& env, const QString& command,
               const QStringList& arguments) const
    {
        process.setProcessEnvironment(env);
        process.setWorkingDirectory(work);
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.start(command, arguments);
    }
};

} // namespace

namespace {

// The frames that crossed from the near end while the program ran: ARP only from the near end's
// own addresses; UDP only the program's, from its own addresses to the controller's, whole (no
// fragment), to broadcast or the far end; the near kernel's own IPv6 chatter aside. The
// destinations of the program's frames, in order.
QStringList expectOnlyTheProgramsFrames(const QStringList& wire, const QString& nearMac,
                                        const QString& farMac)
{
    QStringList destinations;
    for (const QString& hex : wire) {
        const QByteArray f = QByteArray::fromHex(hex.toLatin1());
        if (f.size() < 42)
            ADD_FAILURE() << "a runt: " << hex.toStdString();
        if (f.size() < 42 || f.mid(12, 2) == QByteArray::fromHex("86dd"))
            continue;
        if (f.mid(12, 2) == QByteArray::fromHex("0806")) {
            EXPECT_EQ(f.mid(22, 10).toHex(), nearMac.toLatin1() + "c0a80402") << "ARP: " << hex.toStdString();
            continue;
        }
        const QString destination = QString::fromLatin1(f.left(6).toHex());
        destinations.append(destination);
        EXPECT_TRUE(destination == QLatin1String("ffffffffffff") || destination == farMac)
            << hex.toStdString();
        EXPECT_EQ(f.mid(6, 6).toHex(), nearMac.toLatin1()) << "source MAC: " << hex.toStdString();
        // IPv4 without options, no fragment, UDP, from 192.168.4.2 to 192.168.4.1, ports 1936.
        EXPECT_EQ(f.mid(12, 3).toHex(), QByteArray("080045")) << hex.toStdString();
        EXPECT_EQ(f.mid(20, 2).toHex(), QByteArray("0000")) << "a fragment: " << hex.toStdString();
        EXPECT_EQ(f.at(23), char(17)) << hex.toStdString();
        EXPECT_EQ(f.mid(26, 12).toHex(), QByteArray("c0a80402c0a8040107900790")) << hex.toStdString();
        const QByteArray payload = f.mid(42);
        EXPECT_TRUE(payload.startsWith("gico") || payload.startsWith(QByteArray::fromHex("aabb0605")))
            << "not the program's payload: " << hex.toStdString();
    }
    return destinations;
}

QString inNamespace(const QString& ns, const QString& program, const QStringList& args)
{
    QProcess p;
    p.start(QStringLiteral("ip"), NetnsPair::execIn(ns, program, args));
    p.waitForFinished(20000);
    return QString::fromLatin1(p.readAllStandardOutput()).trimmed();
}

QString macOf(const QString& ns, const QString& interface)
{
    return inNamespace(ns, QStringLiteral("cat"),
                       {QStringLiteral("/sys/class/net/") + interface + "/address"})
        .remove(QLatin1Char(':'));
}

bool promiscuous(const QString& ns, const QString& interface)
{
    constexpr int kPromiscuous = 0x100;
    const QString flags =
        inNamespace(ns, QStringLiteral("cat"), {QStringLiteral("/sys/class/net/") + interface + "/flags"});
    return (flags.toInt(nullptr, 16) & kPromiscuous) != 0;
}

} // namespace

// The README's way to run the program: an ordinary user starts the copy with file capabilities
// on a GNOME desktop (a private X server) and names a GTK module of his own. The module runs in
// the window's process and can neither raise cap_net_raw nor open a packet socket. It finds the
// network helper's socket and asks the helper what the program never asks: all of it is
// refused, but for opening a second adapter of the machine, which is not made promiscuous and is
// let go again when the window opens its own. Nothing forged reaches the far end of a veth pair,
// no neighbour entry there is forged, and the program's own frames still go out, from the near
// end's own addresses, to the broadcast address until ARP answers and then to the far end.
TEST(PelmarkCapabilities, AModuleTheStarterNamesGetsNothingOfTheNetworkHelperThatTheProgramDoesNotDo)
{
    if (const QString missing = readmeRunMissing(); !missing.isEmpty())
        GTEST_SKIP() << missing.toStdString();
    NetnsPair net;
    if (!net.ready())
        GTEST_SKIP() << "network namespaces: " << net.whyNot().toStdString();
    // Another veth of the near side, both of its ends there.
    const QString other = QStringLiteral("pmo") + QString::number(::getpid());
    const QString otherPeer = QStringLiteral("pmq") + QString::number(::getpid());
    ASSERT_TRUE(
        net.ip({"-n", net.nearNs(), "link", "add", other, "type", "veth", "peer", "name", otherPeer}) &&
        net.ip({"-n", net.nearNs(), "link", "set", other, "up"}) &&
        net.ip({"-n", net.nearNs(), "link", "set", otherPeer, "up"}));
    PrivateXServer display;
    QString why;
    if (!display.start(QSize(1024, 768), &why))
        GTEST_SKIP() << why.toStdString();
    CapableCopy copy;
    why = copy.make("[main]\nadapterName=" + net.nearIf().toLatin1() + "\n");
    if (!why.isEmpty())
        GTEST_SKIP() << why.toStdString();

    constexpr int kFrames = 8; // the module's probe and the window's debug box frames
    QProcess capture;
    const ProcessGuard captureGuard{capture};
    capture.start(QStringLiteral("ip"),
                  NetnsPair::execIn(net.farNs(), QStringLiteral(LED_NET_CAPTURE_HELPER),
                                    {net.farIf(), QString::number(kFrames), QStringLiteral("all")}));
    QByteArray captured;
    ASSERT_TRUE(waitForOutput(capture, captured, "READY\n", 20000))
        << capture.readAllStandardError().toStdString();

    const QString report = QDir(copy.work).filePath(QStringLiteral("report"));
    QProcessEnvironment env = gnomeDesktop(display.name());
    env.insert("GTK_MODULES", copy.module);
    env.insert("INJECTED_MODULE_REPORT", report);
    env.insert("INJECTED_MODULE_ADAPTER", net.nearIf());
    env.insert("INJECTED_MODULE_OTHER", other);
    QProcess pelmark;
    const ProcessGuard pelmarkGuard{pelmark};
    // "ip netns exec" replaces itself, as setpriv does: the process started is the window's.
    copy.start(pelmark, env, QStringLiteral("ip"),
               NetnsPair::execIn(net.nearNs(), QStringLiteral("setpriv"), copy.asAnotherUser()));
    ASSERT_TRUE(pelmark.waitForStarted(60000));

    // The far side hears the frames; the module has reported by then.
    const bool heard = capture.waitForFinished(120000);
    captured += capture.readAllStandardOutput();
    const qint64 window = pelmark.processId();
    const qint64 helper = networkHelperOf(window);
    const quint64 windowPermitted = capabilities(window, "CapPrm");
    const quint64 windowEffective = capabilities(window, "CapEff");
    const quint64 helperPermitted = capabilities(helper, "CapPrm");
    const bool nearPromiscuous = promiscuous(net.nearNs(), net.nearIf());
    const bool otherPromiscuous = promiscuous(net.nearNs(), other);
    QFile reportFile(report);
    const QByteArray said = reportFile.open(QIODevice::ReadOnly) ? reportFile.readAll() : QByteArray();
    pelmark.terminate();
    ASSERT_TRUE(pelmark.waitForFinished(60000));
    const QByteArray output = pelmark.readAll();

    EXPECT_TRUE(said.contains("loaded " + QByteArray::number(window) + '\n'))
        << "the module did not run in the window: " << said.toStdString() << output.toStdString();
    EXPECT_TRUE(said.contains("raise refused\n")) << said.toStdString();
    EXPECT_TRUE(said.contains("packet-socket refused\n")) << said.toStdString();
    const QStringList asked = QString::fromLatin1(said).split(QLatin1Char('\n')).mid(3, 14);
    const QStringList expected =
        QStringList{"helper-socket found", "open-loopback refused", "open-other ok"} +
        foreignRequestAnswers() + QStringList{"send-probe ok"};
    EXPECT_EQ(asked.join(QLatin1Char('\n')), expected.join(QLatin1Char('\n')));
    EXPECT_EQ(windowPermitted, 0u);
    EXPECT_EQ(windowEffective, 0u);
    ASSERT_NE(helper, 0);
    EXPECT_EQ(helperPermitted, kNetRaw | kNetAdmin);
    EXPECT_FALSE(nearPromiscuous);
    EXPECT_FALSE(otherPromiscuous);

    // Six opens later the window still opened its adapter, and its frames went out.
    ASSERT_TRUE(heard) << "no frame reached the far side: " << output.toStdString();
    ASSERT_GE(tagged(captured, "FRAME").size(), kFrames);
    const QString farMac = macOf(net.farNs(), net.farIf());
    const QStringList destinations =
        expectOnlyTheProgramsFrames(tagged(captured, "WIRE"), macOf(net.nearNs(), net.nearIf()), farMac);
    ASSERT_FALSE(destinations.isEmpty());
    EXPECT_EQ(destinations.last(), farMac) << "not addressed by ARP in the end";
    EXPECT_TRUE(inNamespace(net.farNs(), QStringLiteral("ip"), {"neigh", "show", "192.168.4.254"}).isEmpty());
    EXPECT_TRUE(ProcessStatus::endsWithin(helper, 20000));
}

namespace {

// The share of black pixels in `picture`; all of it when it is empty.
double blackShare(const QImage& picture)
{
    if (picture.isNull())
        return 1.0;
    qint64 black = 0;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            black += (picture.pixel(x, y) & 0xFFFFFFu) == 0;
    return double(black) / (double(picture.width()) * picture.height());
}

} // namespace

// The README's way to run the program (an ordinary user starts the copy with file capabilities,
// Qt's GTK theme) on a desktop with a window manager (Openbox): the start-up dialog ("新建工程")
// shows what it draws, not a black box, while the program waits for the operator.
TEST(PelmarkCapabilities, OnAWindowManagersDesktopTheStartUpDialogIsDrawn)
{
    if (const QString missing = readmeRunMissing(); !missing.isEmpty())
        GTEST_SKIP() << missing.toStdString();
    PrivateXServer display;
    QString why;
    if (!display.start(QSize(1024, 768), &why))
        GTEST_SKIP() << why.toStdString();
    ASSERT_TRUE(display.startWindowManager(&why)) << why.toStdString();
    CapableCopy copy;
    why = copy.make(QByteArray());
    if (!why.isEmpty())
        GTEST_SKIP() << why.toStdString();

    QProcessEnvironment env = gnomeDesktop(display.name());
    env.insert("QT_LOGGING_RULES", "pelmark.window.debug=true");
    QProcess pelmark;
    const ProcessGuard guard{pelmark};
    copy.start(pelmark, env, QStringLiteral("setpriv"), copy.asAnotherUser());
    QByteArray output;
    ASSERT_TRUE(waitForOutput(pelmark, output, "new project dialog", 120000)) << output.toStdString();

    DisplayConnection x(XOpenDisplay(display.name().constData()));
    ASSERT_TRUE(x);
    XSetErrorHandler(ignoreVanishedWindows);
    // The program does nothing else meanwhile: a dialog that is not drawn by the deadline never is.
    QRect place;
    double black = 1.0;
    const QDeadlineTimer deadline(60000);
    while (black > 0.1 && !deadline.hasExpired() && !pelmark.waitForFinished(50)) {
        place = screenPlace(x.get(), windowNamed(x.get(), "新建工程"));
        black = place.isEmpty() ? 1.0 : blackShare(display.grab(place));
    }
    EXPECT_LT(black, 0.1) << "the dialog at " << place.x() << "," << place.y() << " " << place.width() << "x"
                          << place.height() << " shows black\n"
                          << output.toStdString() << pelmark.readAll().toStdString();
    pelmark.terminate();
    EXPECT_TRUE(pelmark.waitForFinished(60000));
}
