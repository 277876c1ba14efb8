#include "LightDatCodec.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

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
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("QT_LOGGING_RULES", "*.debug=true");
    pelmark.setProcessEnvironment(env);
    pelmark.setWorkingDirectory(dir.path());
    pelmark.setProcessChannelMode(QProcess::MergedChannels);
    pelmark.start(dir.filePath("pelmark"), QStringList());
    ASSERT_TRUE(pelmark.waitForStarted(60000));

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
