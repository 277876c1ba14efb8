#include "ChildRun.h"
#include "GzipBytes.h"
#include "ProgramFile.h"

#include <gtest/gtest.h>

#include <QFile>

namespace {

// A copy of the program folder, its own option store and runtime folder, and the stand-in
// library's trace; the program runs there offscreen.
class CorvaneRun : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(m_run.prepare()); }

    QString folder() const { return m_run.folder(); }

    // The traced calls as "function argument".
    QStringList trace() const
    {
        QFile file(m_run.tracePath());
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

    ChildRun m_run{ChildRun::Setup().tracing().logging(kCorvaneInfo)};
};

// The programs these tests compose name their pages as the main program does in the language
// its runs start in (English), as an operator's programs do.
TEST(ComposedProgram, NamesItsPagesInTheProgramsLanguage)
{
    CProgramData program;
    program.AddPage(0, RECT{0, 0, 128, 64}, 0);
    program.AddPage(0, RECT{128, 0, 256, 64}, 0);
    PAGEINFO page;
    program.GetPage(page, 1);
    EXPECT_EQ(page.strName.toStdString(), "Page2");
}

TEST_F(CorvaneRun, OpensTheProgramGivenAndSavesItAsTheAutomaticProgramAtClose)
{
    // A program of two pages, saved as File > Save saves it.
    ProgramFileData data;
    data.rcScreen = RECT{0, 0, 256, 128};
    data.program.AddPage(0, RECT{0, 0, 128, 64}, 0x00336699);
    data.program.AddPage(0, RECT{128, 0, 256, 64}, 0);
    data.program.AddWindow(0, KindText, RECT{0, 0, 64, 32});
    const QString program = m_run.path(QStringLiteral("show.pro"));
    int form = 0;
    ASSERT_TRUE(ProgramFile::Save(program, data, TimerSection::Saved, form));

    ASSERT_TRUE(m_run.start(QStringLiteral("corvane"), {program}));
    ASSERT_TRUE(m_run.waitForOutput("corvane.startup: started")) << m_run.output().toStdString();
    // The status timer has asked the library at least once.
    ASSERT_TRUE(m_run.waitFor([&] { return trace().contains(QStringLiteral("GetNetIsSending -")); }))
        << m_run.output().toStdString();

    ASSERT_TRUE(m_run.terminate()); // closes through the main window's close sequence
    EXPECT_TRUE(m_run.output().contains("corvane.frame: closed")) << m_run.output().toStdString();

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
    ASSERT_TRUE(m_run.start(QStringLiteral("corvane")));
    ASSERT_TRUE(m_run.waitForOutput("corvane.frame: welcome box shown")) << m_run.output().toStdString();
    ASSERT_TRUE(m_run.terminate()) << "start-up did not end cleanly";
    EXPECT_FALSE(m_run.output().contains("corvane.startup: started")) << m_run.output().toStdString();
    EXPECT_FALSE(QFile::exists(folder() + QStringLiteral("auto.pro"))) << "nothing was saved";

    // The lock went with the process: the next start is the first instance again.
    ASSERT_TRUE(m_run.start(QStringLiteral("corvane")));
    ASSERT_TRUE(m_run.waitForOutput("corvane.startup: started")) << m_run.output().toStdString();
    EXPECT_TRUE(m_run.terminate());
}

// A page's picture is measured off the user-interface thread and within its bound: one of a
// few hundred kilobytes that inflates to 256 MiB of SVG text is refused by name at start-up,
// without inflating it whole, and the close by a signal that follows does not wait for it.
TEST_F(CorvaneRun, APagePictureInflatingBeyondItsBoundIsRefusedByNameAtStartUp)
{
    const QByteArray spaces = gzipBytes(QByteArray(64 * 1024 * 1024, ' '));
    ASSERT_FALSE(spaces.isEmpty());
    QByteArray bomb = gzipBytes("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"64\" height=\"32\"><!--");
    for (int i = 0; i < 4; ++i)
        bomb += spaces; // gzip members one after the other inflate as one text
    bomb += gzipBytes("--></svg>");
    const QString picture = m_run.path(QStringLiteral("page.svgz"));
    QFile file(picture);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write(bomb) == bomb.size());
    file.close();

    ProgramFileData data;
    data.rcScreen = RECT{0, 0, 128, 64};
    data.program.AddPage(0, RECT{0, 0, 128, 64}, 0);
    PAGEINFO page;
    data.program.GetPage(page, 0);
    page.strPicture = picture;
    data.program.SetPage(page, 0);
    const QString program = m_run.path(QStringLiteral("show.pro"));
    int form = 0;
    ASSERT_TRUE(ProgramFile::Save(program, data, TimerSection::Saved, form));

    ASSERT_TRUE(m_run.start(QStringLiteral("corvane"), {program}));
    ASSERT_TRUE(m_run.waitForOutput("corvane.startup: started")) << m_run.output().toStdString();
    ASSERT_TRUE(m_run.waitFor([this, &picture] {
        const QString output = QString::fromUtf8(m_run.output());
        return output.contains(QStringLiteral("corvane.view: page picture not shown: ") + picture) &&
               output.contains(QLatin1String("inflates to more"));
    })) << m_run.output().toStdString();
    EXPECT_TRUE(m_run.terminate());
}

} // namespace
