#include "LightDatCodec.h"
#include "ProcessStatus.h"
#include "SerialisedSettings.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>

#include <csignal>

#include <sys/resource.h>
#include <unistd.h>
#include <zlib.h>

#include <gtest/gtest.h>

namespace {

// Starts the program offscreen in `folder` with the logging `rules`, its outputs merged.
bool startPelmark(QProcess& pelmark, const QString& program, const QString& folder, const char* rules)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("QT_LOGGING_RULES", rules);
    pelmark.setProcessEnvironment(env);
    pelmark.setWorkingDirectory(folder);
    pelmark.setProcessChannelMode(QProcess::MergedChannels);
    pelmark.start(program, QStringList());
    return pelmark.waitForStarted(60000);
}

// Reads the program's output into `output` until it holds `text`, the program ends or two
// minutes have passed; whether it holds `text`.
bool readUntil(QProcess& pelmark, QByteArray& output, const QByteArray& text)
{
    const QDeadlineTimer deadline(120000);
    while (!output.contains(text) && !deadline.hasExpired() && pelmark.state() == QProcess::Running) {
        pelmark.waitForReadyRead(int(std::min<qint64>(deadline.remainingTime(), 1000)));
        output += pelmark.readAll();
    }
    return output.contains(text);
}

// Sends `signal` to the program and waits for it to end, adding what it still wrote to
// `output`; whether it ended by itself (else it is ended through its own handle).
bool endBySignal(QProcess& pelmark, int signal, QByteArray& output)
{
    ::kill(pid_t(pelmark.processId()), signal);
    const bool ended = pelmark.waitForFinished(60000);
    if (!ended) {
        pelmark.kill(); // ends the program started here, through its own handle
        pelmark.waitForFinished(60000);
    }
    output += pelmark.readAll();
    return ended;
}

} // namespace

// Pelmark started from a folder that holds the plug-in and a Light.dat lists the
// plug-in's lamp types, which it names on its debug output as it reads them.
TEST(PelmarkStart, TakesTheLampTypesOfThePluginBesideIt)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ASSERT_TRUE(QFile::copy(LED_PROGRAM_DIR "/pelmark", dir.filePath("pelmark")));
    ASSERT_TRUE(QFile::copy(LED_PROGRAM_DIR "/libRavendo.so", dir.filePath("libRavendo.so")));
    LightInfo first;
    first.name = "FirstLamp";
    LightInfo second;
    second.name = QString::fromUtf8("第二灯具");
    QFile file(dir.filePath("Light.dat"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(LightDatCodec::encode({first, second}));
    file.close();

    QProcess pelmark;
    ASSERT_TRUE(startPelmark(pelmark, dir.filePath("pelmark"), dir.path(), "*.debug=true"));

    // Wait for both names, on a generous deadline; the program keeps running after that.
    const QByteArray firstName = "\"FirstLamp\"";
    const QByteArray secondName = "\"" + QString::fromUtf8("第二灯具").toUtf8() + "\"";
    QByteArray output;
    const QDeadlineTimer deadline(120000);
    while (!(output.contains(firstName) && output.contains(secondName)) && !deadline.hasExpired() &&
           pelmark.state() == QProcess::Running) {
        pelmark.waitForReadyRead(int(std::min<qint64>(deadline.remainingTime(), 1000)));
        output += pelmark.readAll();
    }
    pelmark.kill(); // ends the program started here, through its own handle
    pelmark.waitForFinished(60000);
    output += pelmark.readAll();

    EXPECT_TRUE(output.contains(firstName)) << output.toStdString();
    EXPECT_TRUE(output.contains(secondName)) << output.toStdString();
    EXPECT_LT(output.indexOf(firstName), output.indexOf(secondName));
}

namespace {

// True once the process's main thread blocks SIGTERM, which the program does first thing to
// read close requests from a signalfd.
bool blocksSigterm(qint64 pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return false;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("SigBlk:"))
            return (line.mid(7).trimmed().toULongLong(nullptr, 16) & (1ull << (SIGTERM - 1))) != 0;
    }
    return false;
}

} // namespace

// The session ends while the program runs, sends and shows its start-up project dialog:
// SIGTERM dismisses the dialog and closes the window, which writes config.ini, and the program
// exits normally instead of dying by the signal.
TEST(PelmarkStart, EndsCleanlyOnSigterm)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QProcess pelmark;
    ASSERT_TRUE(startPelmark(pelmark, LED_PROGRAM_DIR "/pelmark", dir.path(), "pelmark.window.debug=true"));
    QByteArray output;
    ASSERT_TRUE(readUntil(pelmark, output, "new project dialog")) << output.toStdString();
    ASSERT_TRUE(blocksSigterm(pelmark.processId()));

    ASSERT_TRUE(endBySignal(pelmark, SIGTERM, output)) << output.toStdString();
    EXPECT_EQ(pelmark.exitStatus(), QProcess::NormalExit) << output.toStdString();
    EXPECT_EQ(pelmark.exitCode(), 0);
    EXPECT_TRUE(QFile::exists(dir.filePath("config.ini")));
}

// A config.ini that begins with a UTF-8 byte-order mark, as editors that save UTF-8 with one
// write it: the program reads it as it stands (nothing is told unreadable or kept aside), and
// its close on SIGTERM writes the settings back with the file's other keys.
TEST(PelmarkStart, ReadsAConfigThatBeginsWithAByteOrderMark)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    {
        QFile config(dir.filePath("config.ini"));
        ASSERT_TRUE(config.open(QIODevice::WriteOnly));
        config.write("\xef\xbb\xbf[main]\r\nbShowCusorPosition=true\r\ndefaultPath=/home/op/\xe7\x81\xaf\r\n"
                     "exportCodeDigest=0000\r\n[tool]\r\nkeep=me\r\n");
    }
    QProcess pelmark;
    ASSERT_TRUE(startPelmark(pelmark, LED_PROGRAM_DIR "/pelmark", dir.path(),
                             "pelmark.window.debug=true\npelmark.window.warning=true"));
    QByteArray output;
    ASSERT_TRUE(readUntil(pelmark, output, "new project dialog")) << output.toStdString();
    ASSERT_TRUE(blocksSigterm(pelmark.processId()));
    ASSERT_TRUE(endBySignal(pelmark, SIGTERM, output)) << output.toStdString();
    EXPECT_EQ(pelmark.exitCode(), 0);

    EXPECT_FALSE(output.contains("config.ini")) << "nothing said of config.ini: " << output.toStdString();
    EXPECT_TRUE(QDir(dir.path()).entryList({QStringLiteral("config.ini.unreadable-*")}).isEmpty());
    QSettings written(dir.filePath("config.ini"), QSettings::IniFormat);
    EXPECT_TRUE(written.value(QStringLiteral("main/bShowCusorPosition")).toBool());
    EXPECT_EQ(written.value(QStringLiteral("main/defaultPath")).toString(),
              QStringLiteral("/home/op/\u706f"));
    EXPECT_EQ(written.value(QStringLiteral("main/exportCodeDigest")).toString(), QStringLiteral("0000"));
    EXPECT_EQ(written.value(QStringLiteral("tool/keep")).toString(), QStringLiteral("me"));
}

// A config.ini the program cannot read makes the window's constructor show a box before the
// window runs. A close request by signal then ends the program as it does later: the box is
// dismissed, the settings are written, and the program exits normally.
TEST(PelmarkStart, ASignalWhileTheConstructorShowsABoxEndsTheProgram)
{
    for (const int signal : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(signal);
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        {
            QFile config(dir.filePath("config.ini"));
            ASSERT_TRUE(config.open(QIODevice::WriteOnly));
            config.write(QByteArray("\x89PNG\r\n\x1a\n\0\0[main\nnIPIndex=2\n\xff\xfe", 24));
        }
        QProcess pelmark;
        ASSERT_TRUE(
            startPelmark(pelmark, LED_PROGRAM_DIR "/pelmark", dir.path(), "pelmark.window.warning=true"));
        QByteArray output;
        ASSERT_TRUE(readUntil(pelmark, output, "could not be read")) << output.toStdString();

        ASSERT_TRUE(endBySignal(pelmark, signal, output)) << "deaf to the signal: " << output.toStdString();
        EXPECT_EQ(pelmark.exitStatus(), QProcess::NormalExit) << output.toStdString();
        EXPECT_EQ(pelmark.exitCode(), 0);
        EXPECT_TRUE(QFile::exists(dir.filePath("config.ini"))) << "the settings were written";
    }
}

namespace {

QByteArray pngChunk(const char* type, const QByteArray& data)
{
    const QByteArray typed = QByteArray(type, 4) + data;
    const auto crc = quint32(::crc32(::crc32(0, nullptr, 0),
                                     reinterpret_cast<const Bytef*>(typed.constData()), uInt(typed.size())));
    return bigEndian32(quint32(data.size())) + typed + bigEndian32(crc);
}

// A black PNG picture of 8-bit RGB, deflated row by row: 16000 x 16000 pixels take some 750 KB
// and 1 GiB once decoded.
QByteArray blackPng(quint32 width, quint32 height)
{
    z_stream deflater{};
    if (deflateInit(&deflater, 9) != Z_OK)
        return QByteArray();
    QByteArray row(int(1 + 3 * width), '\0'); // filter type 0, then the pixels
    QByteArray pixels;
    char out[65536];
    for (quint32 y = 0; y <= height; ++y) {
        const bool last = y == height;
        deflater.next_in = reinterpret_cast<Bytef*>(last ? nullptr : row.data());
        deflater.avail_in = last ? 0 : uInt(row.size());
        do {
            deflater.next_out = reinterpret_cast<Bytef*>(out);
            deflater.avail_out = sizeof out;
            deflate(&deflater, last ? Z_FINISH : Z_NO_FLUSH);
            pixels.append(out, int(sizeof out - deflater.avail_out));
        } while (deflater.avail_out == 0);
    }
    deflateEnd(&deflater);
    // Width, height, 8 bits a sample, colour type 2 (RGB), deflate, filters of type 0, no interlace.
    const QByteArray header = bigEndian32(width) + bigEndian32(height) + QByteArray("\x08\x02\0\0\0", 5);
    return "\x89PNG\r\n\x1a\n" + pngChunk("IHDR", header) + pngChunk("IDAT", pixels) +
           pngChunk("IEND", QByteArray());
}

// The most memory that one of this process's ended child processes took at once, in bytes.
qint64 peakOfEndedChildren()
{
    rusage usage{};
    ::getrusage(RUSAGE_CHILDREN, &usage);
    return qint64(usage.ru_maxrss) * 1024;
}

} // namespace

// A config.ini within the size the program reads, holding values that QSettings would decode
// into lists of 2^31 - 1 elements and a picture of 1 GiB: the program starts, tells what it left
// out, and closes on SIGTERM, writing its settings, without taking even half of that memory.
TEST(PelmarkStart, SerialisedValuesInTheConfigNeitherEndNorSwellTheProgram)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QByteArray picture = variantValue(QMetaType::QImage, bigEndian32(1) + blackPng(16000, 16000));
    const QByteArray config =
        "[main]\ndefaultPath=/projects\nadapterName=" + claimedHugeList(QMetaType::QVariantList) +
        "\nbFlashCurrentDot=" + claimedHugeList(QMetaType::QStringList) + "\n[other]\npicture=" + picture +
        "\n";
    ASSERT_LT(config.size(), 1024 * 1024) << "within the bound of the reader";
    {
        QFile file(dir.filePath("config.ini"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(config), config.size());
    }
    QProcess pelmark;
    ASSERT_TRUE(startPelmark(pelmark, LED_PROGRAM_DIR "/pelmark", dir.path(), "pelmark.window.warning=true"));
    QByteArray output;
    ASSERT_TRUE(readUntil(pelmark, output, "main/adapterName, main/bFlashCurrentDot, other/picture"))
        << output.toStdString();

    // The box is dismissed, the window closes and writes config.ini.
    ASSERT_TRUE(endBySignal(pelmark, SIGTERM, output)) << output.toStdString();
    EXPECT_EQ(pelmark.exitStatus(), QProcess::NormalExit) << output.toStdString();
    EXPECT_EQ(pelmark.exitCode(), 0);
    QFile written(dir.filePath("config.ini"));
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    const QByteArray settings = written.readAll();
    EXPECT_TRUE(settings.contains("defaultPath=/projects")) << settings.toStdString();
    EXPECT_FALSE(settings.contains("@Variant")) << settings.toStdString();
    EXPECT_LT(peakOfEndedChildren(), qint64(512) * 1024 * 1024) << "bytes at the most at once";
}

// The program given its capabilities on the file (as the README says) and started by an
// ordinary user who points Qt at plug-ins of his own: Qt never searches there, the window's
// process holds neither capability in any set, and only its network helper keeps the two.
TEST(PelmarkStart, WithFileCapabilitiesTheStartersPluginsAreIgnoredAndOnlyTheHelperHoldsTheCapabilities)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "giving a file capabilities and starting it as another user needs root";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString program = dir.filePath("pelmark");
    ASSERT_TRUE(QFile::copy(LED_PROGRAM_DIR "/pelmark", program));
    const auto everyone = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                          QFileDevice::ReadGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther |
                          QFileDevice::ExeOther;
    ASSERT_TRUE(QFile::setPermissions(dir.path(), everyone));
    ASSERT_TRUE(QFile::setPermissions(program, everyone));
    if (QProcess::execute(QStringLiteral("setcap"),
                          {QStringLiteral("cap_net_raw,cap_net_admin=eip"), program}) != 0)
        GTEST_SKIP() << "setcap is not installed or the file system keeps no capabilities";
    // The user's own plug-in folder, and a working folder he may write.
    const QString plugins = dir.filePath("mine");
    ASSERT_TRUE(QDir().mkpath(plugins + "/generic"));
    ASSERT_TRUE(QDir().mkpath(plugins + "/platforms"));
    ASSERT_TRUE(QDir().mkpath(dir.filePath("work")));
    ASSERT_TRUE(QFile::setPermissions(dir.filePath("work"), everyone | QFileDevice::WriteOther));

    QProcess pelmark;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("QT_LOGGING_RULES", "pelmark.window.debug=true\npelmark.window.info=true");
    env.insert("QT_DEBUG_PLUGINS", "1");
    env.insert("QT_PLUGIN_PATH", plugins);
    env.insert("QT_QPA_PLATFORM_PLUGIN_PATH", plugins + "/platforms");
    env.insert("QT_QPA_GENERIC_PLUGINS", "mine");
    pelmark.setProcessEnvironment(env);
    pelmark.setWorkingDirectory(dir.filePath("work"));
    pelmark.setProcessChannelMode(QProcess::MergedChannels);
    pelmark.start(QStringLiteral("setpriv"),
                  {QStringLiteral("--reuid=65534"), QStringLiteral("--regid=65534"),
                   QStringLiteral("--clear-groups"), program, QStringLiteral("-plugin"),
                   QStringLiteral("mine")});
    ASSERT_TRUE(pelmark.waitForStarted(60000));
    QByteArray output;
    readUntil(pelmark, output, "new project dialog");
    const quint64 effective = ProcessStatus::capabilities(pelmark.processId(), "CapEff");
    const quint64 permitted = ProcessStatus::capabilities(pelmark.processId(), "CapPrm");
    const QList<qint64> helpers = ProcessStatus::children(pelmark.processId());
    const quint64 helperPermitted =
        helpers.size() == 1 ? ProcessStatus::capabilities(helpers.first(), "CapPrm") : 0;
    pelmark.kill(); // ends the program started here, through its own handle
    pelmark.waitForFinished(60000);
    output += pelmark.readAll();

    ASSERT_TRUE(output.contains("new project dialog")) << output.toStdString();
    EXPECT_TRUE(output.contains("secure start: ignored")) << output.toStdString();
    EXPECT_FALSE(output.contains(plugins.toUtf8()))
        << "searched the starter's folder: " << output.toStdString();
    EXPECT_EQ(permitted, 0u);
    EXPECT_EQ(effective, 0u);
    EXPECT_EQ(helperPermitted, ProcessStatus::kNetRaw | ProcessStatus::kNetAdmin);
}
