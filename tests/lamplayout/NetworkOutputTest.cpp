#include "NetPayloads.h"
#include "NetnsPair.h"

#include <QCoreApplication>
#include <QProcess>

#include <gtest/gtest.h>

namespace {

// Lines of `text` that start with `tag` and a space, without the tag.
QStringList tagged(const QByteArray& text, const char* tag)
{
    QStringList out;
    const QString prefix = QString::fromLatin1(tag) + QLatin1Char(' ');
    for (const QString& line : QString::fromLatin1(text).split(QLatin1Char('\n'))) {
        if (line.startsWith(prefix))
            out.append(line.mid(prefix.size()).trimmed());
    }
    return out;
}

// Stops a helper that is still running when the test ends early.
struct ProcessGuard
{
    QProcess& process;
    ~ProcessGuard()
    {
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished(5000);
        }
    }
};

} // namespace

// The sender lists the adapters, opens the near end of the veth pair, finds the far end's MAC
// by ARP and sends; the far side must capture exactly the frames the sender built, and a
// plain UDP socket there must receive every payload (the kernel checked both checksums).
TEST(NetworkOutput, FramesCrossAVethPairByteForByte)
{
    NetnsPair net;
    if (!net.ready())
        GTEST_SKIP() << "network output test skipped: " << net.whyNot().toStdString();

    const auto payloads = netTestPayloads();
    QProcess capture;
    ProcessGuard captureGuard{capture};
    capture.start(QStringLiteral("ip"), NetnsPair::execIn(net.farNs(), QStringLiteral(LED_NET_CAPTURE_HELPER),
                                                          {net.farIf(), QString::number(payloads.size())}));
    QByteArray captured;
    while (!captured.contains("READY\n")) {
        ASSERT_TRUE(capture.waitForReadyRead(20000)) << "capture helper did not start: "
                                                     << capture.readAllStandardError().toStdString();
        captured += capture.readAllStandardOutput();
    }

    QProcess sender;
    ProcessGuard senderGuard{sender};
    sender.start(QStringLiteral("ip"), NetnsPair::execIn(net.nearNs(), QStringLiteral(LED_NET_SEND_HELPER), {net.nearIf()}));
    ASSERT_TRUE(sender.waitForFinished(60000));
    const QByteArray sent = sender.readAllStandardOutput();
    ASSERT_EQ(sender.exitCode(), 0) << sent.toStdString() << sender.readAllStandardError().toStdString();

    ASSERT_TRUE(capture.waitForFinished(60000));
    captured += capture.readAllStandardOutput();
    EXPECT_EQ(capture.exitCode(), 0) << capture.readAllStandardError().toStdString();

    // The adapter list holds the near end with its address.
    EXPECT_TRUE(tagged(sent, "DEVICE").contains(net.nearIf() + QStringLiteral(" 192.168.4.2")));

    // The destination is the far end's own hardware address, learnt by ARP.
    QProcess farMac;
    farMac.start(QStringLiteral("ip"), NetnsPair::execIn(net.farNs(), QStringLiteral("cat"),
                                                         {QStringLiteral("/sys/class/net/") + net.farIf() + QStringLiteral("/address")}));
    ASSERT_TRUE(farMac.waitForFinished(20000));
    const QString expectedMac = QString::fromLatin1(farMac.readAllStandardOutput()).trimmed().remove(QLatin1Char(':'));
    EXPECT_EQ(tagged(sent, "DEST"), QStringList{expectedMac});

    const QStringList built = tagged(sent, "FRAME");
    EXPECT_EQ(built.size(), static_cast<int>(payloads.size()));
    EXPECT_EQ(tagged(captured, "FRAME"), built);

    QStringList expectedPayloads;
    for (const auto& p : payloads)
        expectedPayloads.append(QString::fromLatin1(
            QByteArray(reinterpret_cast<const char*>(p.data()), static_cast<int>(p.size())).toHex()));
    EXPECT_EQ(tagged(captured, "PAYLOAD"), expectedPayloads);
}

// Without raw network rights the sender says so in plain words and puts nothing on the wire.
TEST(NetworkOutput, WithoutRawRightsNothingIsSent)
{
    NetnsPair net;
    if (!net.ready())
        GTEST_SKIP() << "network output test skipped: " << net.whyNot().toStdString();
    if (QProcess::execute(QStringLiteral("setpriv"), {QStringLiteral("--version")}) != 0)
        GTEST_SKIP() << "setpriv is not installed";

    QProcess capture;
    ProcessGuard captureGuard{capture};
    capture.start(QStringLiteral("ip"), NetnsPair::execIn(net.farNs(), QStringLiteral(LED_NET_CAPTURE_HELPER),
                                                          {net.farIf(), QStringLiteral("1")}));
    QByteArray captured;
    while (!captured.contains("READY\n")) {
        ASSERT_TRUE(capture.waitForReadyRead(20000));
        captured += capture.readAllStandardOutput();
    }

    QProcess sender;
    ProcessGuard senderGuard{sender};
    sender.start(QStringLiteral("ip"),
                 NetnsPair::execIn(net.nearNs(), QStringLiteral("setpriv"),
                                   {QStringLiteral("--bounding-set=-net_raw,-net_admin"),
                                    QStringLiteral(LED_NET_SEND_HELPER), net.nearIf()}));
    ASSERT_TRUE(sender.waitForFinished(60000));
    EXPECT_NE(sender.exitCode(), 0);
    EXPECT_TRUE(tagged(sender.readAllStandardOutput(), "FRAME").isEmpty());
    const QString errors = QString::fromLocal8Bit(sender.readAllStandardError());
    EXPECT_TRUE(errors.contains(QStringLiteral("打开网卡出错!"))) << errors.toStdString();
    EXPECT_TRUE(errors.contains(QStringLiteral("cap_net_raw"))) << errors.toStdString();

    // The far side saw nothing: the capture helper gives up at its deadline with no frame.
    capture.kill();
    capture.waitForFinished(5000);
    captured += capture.readAllStandardOutput();
    EXPECT_TRUE(tagged(captured, "FRAME").isEmpty());
}
