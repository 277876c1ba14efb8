#include "ChildRun.h"
#include "ProgramFile.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <chrono>

namespace {

// A copy of the program folder, its own option store and runtime folder, and the stand-in
// library's trace; the program runs there offscreen.
class CorvaneRun : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        const QString source = QStringLiteral(LED_PROGRAM_DIR);
        QDirIterator it(source, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString file = it.next();
            const QString target = folder() + QDir(source).relativeFilePath(file);
            QDir().mkpath(QFileInfo(target).path());
            ASSERT_TRUE(QFile::copy(file, target)) << file.toStdString();
        }
        QFile::remove(folder() + QStringLiteral("auto.pro"));
        ASSERT_TRUE(QDir(m_dir.path()).mkpath(QStringLiteral("run")));
        QFile::setPermissions(m_dir.path() + QStringLiteral("/run"),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }

    QString folder() const { return m_dir.path() + QStringLiteral("/bin/"); }
    QString tracePath() const { return m_dir.path() + QStringLiteral("/trace"); }

    // The traced calls as "function argument".
    QStringList trace() const
    {
        QFile file(tracePath());
        QStringList calls;
        if (!file.open(QIODevice::ReadOnly))
            return calls;
        for (const QByteArray& line : file.readAll().split('\n')) {
            const QList<QByteArray> fields = line.split('\t');
            if (fields.size() >= 2)
                calls << QString::fromUtf8(fields[0] + ' ' + fields[1]);
        }
        return calls;
    }

    void startProgram(const QStringList& arguments)
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_dir.path() + QStringLiteral("/run"));
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), m_dir.path() + QStringLiteral("/config"));
        environment.insert(QStringLiteral("HEXTRANE_TRACE"), tracePath());
        environment.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("corvane.*.info=true"));
        m_process.setProcessEnvironment(environment);
        m_process.setProcessChannelMode(QProcess::MergedChannels);
        m_process.start(folder() + QStringLiteral("corvane"), arguments);
        ASSERT_TRUE(m_process.waitForStarted(30000));
    }

    // Waits, with a generous deadline, until `done` holds; false when the program ended first.
    template <typename Condition> bool waitFor(Condition done)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(90);
        while (!done() && std::chrono::steady_clock::now() < deadline) {
            m_process.waitForReadyRead(200);
            m_output += m_process.readAll();
            if (m_process.state() == QProcess::NotRunning)
                return done();
        }
        return done();
    }

    QTemporaryDir m_dir;
    QProcess m_process;
    QByteArray m_output;
};

TEST_F(CorvaneRun, OpensTheProgramGivenAndSavesItAsTheAutomaticProgramAtClose)
{
    // A program of two pages, saved as File > Save saves it.
    ProgramFileData data;
    data.rcScreen = RECT{0, 0, 256, 128};
    data.program.AddPage(0, RECT{0, 0, 128, 64}, 0x00336699);
    data.program.AddPage(0, RECT{128, 0, 256, 64}, 0);
    data.program.AddWindow(0, KindText, RECT{0, 0, 64, 32});
    const QString program = m_dir.path() + QStringLiteral("/show.pro");
    int form = 0;
    ASSERT_TRUE(ProgramFile::Save(program, data, TimerSection::Saved, form));

    startProgram({program});
    ASSERT_TRUE(waitFor([&] { return m_output.contains("corvane.startup: started"); }))
        << m_output.toStdString();
    // The status timer has asked the library at least once.
    ASSERT_TRUE(waitFor([&] { return trace().contains(QStringLiteral("GetNetIsSending -")); }))
        << m_output.toStdString();

    m_process.terminate(); // closes through the main window's close sequence
    ASSERT_TRUE(m_process.waitForFinished(60000));
    m_output += m_process.readAll();
    EXPECT_EQ(childRunProblems(m_process, m_output), QString()) << m_output.toStdString();
    EXPECT_TRUE(m_output.contains("corvane.frame: closed")) << m_output.toStdString();

    const QStringList calls = trace();
    ASSERT_FALSE(calls.isEmpty());
    EXPECT_EQ(calls.first(), QStringLiteral("SetSendMode 1")) << "the first call after binding";
    EXPECT_TRUE(calls.contains(QStringLiteral("GetSendMode -")));
    const int closeUsb = calls.lastIndexOf(QStringLiteral("CloseUsbPort -"));
    ASSERT_GE(closeUsb, 0);
    EXPECT_EQ(calls.last(), QStringLiteral("SaveData 1"));

    QFile opened(program);
    QFile automatic(folder() + QStringLiteral("auto.pro"));
    ASSERT_TRUE(opened.open(QIODevice::ReadOnly));
    ASSERT_TRUE(automatic.open(QIODevice::ReadOnly)) << "auto.pro was not written";
    EXPECT_EQ(automatic.readAll(), opened.readAll());
}

TEST_F(CorvaneRun, ATerminationSignalWhileTheWelcomeBoxIsUpEndsStartUpAndFreesTheLock)
{
    startProgram({});
    ASSERT_TRUE(waitFor([&] { return m_output.contains("corvane.frame: welcome box shown"); }))
        << m_output.toStdString();
    m_process.terminate();
    ASSERT_TRUE(m_process.waitForFinished(60000)) << "start-up did not end: " << m_output.toStdString();
    m_output += m_process.readAll();
    EXPECT_EQ(childRunProblems(m_process, m_output), QString()) << m_output.toStdString();
    EXPECT_FALSE(m_output.contains("corvane.startup: started")) << m_output.toStdString();
    EXPECT_FALSE(QFile::exists(folder() + QStringLiteral("auto.pro"))) << "nothing was saved";

    // The lock went with the process: the next start is the first instance again.
    m_output.clear();
    startProgram({});
    ASSERT_TRUE(waitFor([&] { return m_output.contains("corvane.startup: started"); }))
        << m_output.toStdString();
    m_process.terminate();
    ASSERT_TRUE(m_process.waitForFinished(60000));
    m_output += m_process.readAll();
    EXPECT_EQ(childRunProblems(m_process, m_output), QString()) << m_output.toStdString();
}

} // namespace
