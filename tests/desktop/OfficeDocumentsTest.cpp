/*
 * Checks two things: the ODT page document is a zip package that the system's unzip accepts, and
 * the office launchers choose programs and arguments and show messages correctly. pageLayout
 * follows the master page "Standard" to its page layout and collects that layout's fo attributes,
 * so tests can compare page size and margins. The OfficeCommands fixture points PATH at its own
 * bin folder and installs a ScriptedPrompter in SetUp, and TearDown restores both. Each test then
 * places scripts in that folder and reads back the arguments they were started with, along with
 * the messages the prompter recorded.
 */
#include "CExcelOperator.h"
#include "CWordOperator.h"
#include "ChildProcess.h"
#include "OdtPageDocument.h"
#include "ScriptedPrompter.h"
#include "StoredZip.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

#include <map>

namespace {

// The namespace URIs that pageLayout compares against, so that elements and attributes are matched
// by namespace rather than by their prefix in the file.
const QString kFo = QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0");
const QString kStyle = QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:style:1.0");

// Gives an empty array when the file cannot be opened, so arguments() on a program that never ran
// yields an empty list.
QByteArray contents(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The system's unzip, an independent reader of the archive (the tests change the search path).
QString unzipProgram()
{
    // Looks only in these two fixed folders, so the fixture's PATH cannot hide the program; an
    // empty result makes the tests skip.
    return QStandardPaths::findExecutable(QStringLiteral("unzip"),
                                          {QStringLiteral("/usr/bin"), QStringLiteral("/bin")});
}

// Waits up to 60 seconds, stores the exit code only when a pointer is given, and returns standard
// output alone; standard error is dropped.
QByteArray unzip(const QStringList& arguments, int* exitCode = nullptr)
{
    QProcess process;
    process.start(unzipProgram(), arguments);
    process.waitForFinished(60000);
    if (exitCode)
        *exitCode = process.exitCode();
    return process.readAllStandardOutput();
}

// The page layout that the master page "Standard" uses, read from styles.xml: each fo
// attribute of its properties by name, and the layout's name.
std::map<QString, QString> pageLayout(const QByteArray& styles)
{
    // Layouts are filed by name as they appear, and the Standard master page's layout name is
    // looked up only after the whole file is read, so the master page may come before or after its
    // layout.
    std::map<QString, std::map<QString, QString>> layouts;
    QString current;
    QString used;
    QXmlStreamReader reader(styles);
    while (!reader.atEnd()) {
        if (reader.readNext() != QXmlStreamReader::StartElement)
            continue;
        // Every later page-layout-properties element is filed under this most recent page-layout
        // name.
        if (reader.namespaceUri() == kStyle && reader.name() == QLatin1String("page-layout"))
            current = reader.attributes().value(kStyle, QStringLiteral("name")).toString();
        if (reader.namespaceUri() == kStyle && reader.name() == QLatin1String("page-layout-properties"))
            for (const QXmlStreamAttribute& a : reader.attributes())
                if (a.namespaceUri() == kFo)
                    layouts[current][a.name().toString()] = a.value().toString();
        if (reader.namespaceUri() == kStyle && reader.name() == QLatin1String("master-page") &&
            reader.attributes().value(kStyle, QStringLiteral("name")) == QLatin1String("Standard"))
            used = reader.attributes().value(kStyle, QStringLiteral("page-layout-name")).toString();
    }
    EXPECT_FALSE(reader.hasError()) << reader.errorString().toStdString();
    // With no Standard master page, used stays empty and operator[] returns whatever was filed
    // under an empty name, which is normally an empty map.
    return layouts[used];
}

TEST(OdtPageDocument, IsAnOpenDocumentTextPackage)
{
    // The check value of the zip CRC-32.
    EXPECT_EQ(StoredZip::crc32("123456789"), 0xCBF43926u);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("page.odt"));
    // Asks for a 300 by 150 page, which is read back as 300pt and 150pt from styles.xml.
    const QByteArray bytes = OdtPageDocument::bytes(300, 150, 1);
    QFile out(path);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(bytes);
    out.close();
    // The type is the first entry, stored, its text right after the 30-byte header and its name.
    EXPECT_EQ(bytes.mid(0, 4), QByteArray("PK\x03\x04", 4));
    EXPECT_EQ(bytes.mid(30, 8), QByteArray("mimetype"));
    EXPECT_EQ(bytes.mid(38, 39), QByteArray("application/vnd.oasis.opendocument.text"));
    if (unzipProgram().isEmpty())
        GTEST_SKIP() << "unzip is not installed";
    int code = -1;
    // -t tests every entry and -q keeps it quiet; only the exit code matters here.
    unzip({QStringLiteral("-tq"), path}, &code);
    EXPECT_EQ(code, 0) << "every entry's CRC checks";
    // -Z1 lists entry names one per line in archive order, which also confirms that mimetype comes
    // first.
    EXPECT_EQ(unzip({QStringLiteral("-Z1"), path}),
              QByteArray("mimetype\nMETA-INF/manifest.xml\ncontent.xml\nstyles.xml\n"));
    const std::map<QString, QString> page =
        pageLayout(unzip({QStringLiteral("-p"), path, QStringLiteral("styles.xml")}));
    EXPECT_EQ(page.at(QStringLiteral("page-width")), QStringLiteral("300pt"));
    EXPECT_EQ(page.at(QStringLiteral("page-height")), QStringLiteral("150pt"));
    // Reads content.xml to the end only to prove it is well-formed XML.
    QXmlStreamReader content(unzip({QStringLiteral("-p"), path, QStringLiteral("content.xml")}));
    while (!content.atEnd())
        content.readNext();
    EXPECT_FALSE(content.hasError()) << content.errorString().toStdString();
}

// Office programs on a search path of the test's own: stand-ins that write their arguments
// to "<program>.args" beside themselves.
class OfficeCommands : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // PATH becomes only the bin folder, so a program is found only if a test has placed a
        // script there.
        m_oldPath = qgetenv("PATH");
        QDir().mkpath(bin());
        qputenv("PATH", QFile::encodeName(bin()));
        Prompter::install(&m_prompter);
    }
    void TearDown() override
    {
        // Undoes SetUp in reverse order, then fails the test if any scripted answer went unused.
        Prompter::install(nullptr);
        qputenv("PATH", m_oldPath);
        EXPECT_EQ(m_prompter.unansweredCount(), 0u);
    }
    QString bin() const { return m_dir.filePath(QStringLiteral("bin")); }
    QString pages() const { return m_dir.filePath(QStringLiteral("cache/Corvane")); }
    void standIn(const char* name)
    {
        const QString path = bin() + QLatin1Char('/') + QLatin1String(name);
        QFile script(path);
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        // $0 is the script's own path, so each run overwrites "<program>.args" beside it with one
        // argument per line; an earlier run's arguments do not survive.
        script.write("#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$0.args\"\n");
        script.close();
        // Owner read, write and execute, which is enough for the shell to run it.
        QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
    // The arguments the stand-in `name` was started with, one a line.
    QStringList arguments(const char* name) const
    {
        const QString text = QString::fromUtf8(
            contents(bin() + QLatin1Char('/') + QLatin1String(name) + QStringLiteral(".args")));
        QStringList lines = text.split(QLatin1Char('\n'));
        // Every argument line ends in a newline, so split leaves an empty last element:
        // "-n\npage\n" gives "-n", "page", "" and becomes two entries, and an empty file gives no
        // entries.
        lines.removeLast();
        return lines;
    }
    // Starts the program for real and waits until it has ended.
    OfficeSuite::Start start()
    {
        // Records the program path before starting it, and returns false when the process cannot
        // start or has not exited within 60 seconds; the lambda captures this, so it must not
        // outlive the fixture.
        return [this](const QString& program, const QStringList& args, QString* error) {
            m_started << program;
            std::unique_ptr<ChildProcess> child = ChildProcess::start(program, args, error);
            return child && child->waitForExit(std::chrono::seconds(60));
        };
    }

    QTemporaryDir m_dir;
    QByteArray m_oldPath;
    ScriptedPrompter m_prompter;
    QStringList m_started;
};

TEST_F(OfficeCommands, TheWordProcessorOpensANewDocumentOnTheLedScreensPage)
{
    // Only lowriter is on PATH, so it is the program chosen, started by its full path.
    standIn("lowriter");
    CWordOperator word(m_prompter, start(), pages());
    word.NewDocument(200.0f, 200.0f);
    ASSERT_EQ(m_started, QStringList{bin() + QStringLiteral("/lowriter")});
    const QString page = pages() + QStringLiteral("/LedScreenPage.odt");
    EXPECT_EQ(word.pagePath(), page);
    EXPECT_EQ(arguments("lowriter"), (QStringList{QStringLiteral("-n"), page})) << "opened as a template";

    if (unzipProgram().isEmpty())
        GTEST_SKIP() << "unzip is not installed";
    // NewDocument(200, 200) gives a 200pt square page with 1pt on every margin.
    const std::map<QString, QString> expected = {
        {QStringLiteral("page-width"), QStringLiteral("200pt")},
        {QStringLiteral("page-height"), QStringLiteral("200pt")},
        {QStringLiteral("margin-top"), QStringLiteral("1pt")},
        {QStringLiteral("margin-left"), QStringLiteral("1pt")},
        {QStringLiteral("margin-right"), QStringLiteral("1pt")},
        {QStringLiteral("margin-bottom"), QStringLiteral("1pt")},
    };
    EXPECT_EQ(pageLayout(unzip({QStringLiteral("-p"), page, QStringLiteral("styles.xml")})), expected);
}

TEST_F(OfficeCommands, TheSuitesOwnProgramsComeFirstThenTheSuiteWithTheirPart)
{
    // With only libreoffice present, each launcher passes its own part as the first argument.
    standIn("libreoffice");
    CExcelOperator(start()).StartExcel();
    EXPECT_EQ(arguments("libreoffice"), QStringList{QStringLiteral("--calc")});
    CWordOperator(m_prompter, start(), pages()).NewDocument(200.0f, 200.0f);
    EXPECT_EQ(arguments("libreoffice"), (QStringList{QStringLiteral("--writer"), QStringLiteral("-n"),
                                                     pages() + QStringLiteral("/LedScreenPage.odt")}));
    // Once localc exists it is preferred over libreoffice and is started with no arguments.
    standIn("localc");
    CExcelOperator(start()).StartExcel();
    EXPECT_EQ(m_started.last(), bin() + QStringLiteral("/localc"));
    EXPECT_EQ(arguments("localc"), QStringList{}) << "a new spreadsheet";
}

TEST_F(OfficeCommands, WithoutTheSuiteOnlyTheWordProcessorSaysSo)
{
    CExcelOperator(start()).StartExcel(); // nothing is shown: the prompter fails on any prompt
    // Queues the single Ok that the word processor's message consumes; TearDown fails if it is
    // left unused.
    m_prompter.answerMessage(MessageAnswer::Ok);
    CWordOperator(m_prompter, start(), pages()).NewDocument(200.0f, 200.0f);
    EXPECT_TRUE(m_started.isEmpty());
    EXPECT_EQ(m_prompter.shown().back().text, QStringLiteral("Please Install Word!"));
    // No page was written, so the program is looked up before the page is made.
    EXPECT_FALSE(QFile::exists(pages() + QStringLiteral("/LedScreenPage.odt")));

    // Found but failing to start: the same message.
    standIn("lowriter");
    m_prompter.answerMessage(MessageAnswer::Ok);
    // A start function that always fails shows the same message as a missing program.
    CWordOperator(
        m_prompter, [](const QString&, const QStringList&, QString*) { return false; }, pages())
        .NewDocument(200.0f, 200.0f);
    EXPECT_EQ(m_prompter.shown().back().text, QStringLiteral("Please Install Word!"));

    // A page that cannot be written is reported, and nothing is started.
    QFile blocker(m_dir.filePath(QStringLiteral("file")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    m_prompter.answerMessage(MessageAnswer::Ok);
    CWordOperator(m_prompter, start(), blocker.fileName() + QStringLiteral("/pages"))
        .NewDocument(200.0f, 200.0f);
    // lowriter is on PATH, yet nothing started: the page is written before any program is started,
    // and a failed write stops there.
    EXPECT_TRUE(m_started.isEmpty());
    EXPECT_NE(m_prompter.shown().back().text, QStringLiteral("Please Install Word!"));
    EXPECT_TRUE(m_prompter.shown().back().text.contains(QStringLiteral("file/pages")))
        << m_prompter.shown().back().text.toStdString();
}

} // namespace
