/*
 * Drives CTaviscoApp::InitInstance against a private program folder, option store, configuration
 * home and instance folder. A FakeFrameFactory records how frames are created, shown and marked,
 * and a ScriptedPrompter turns any unscripted message into a failure. fresh() rebuilds that state
 * and redirects the globals to it, so table cases never see each other's files or messages;
 * TearDown then restores the globals and XDG_CONFIG_HOME. The tests cover the sending library's
 * failure messages, restoring from Backup, the order of a successful start, the choice of language
 * and of Qt's own texts, the companion program, unusable option and language files, and the
 * instance lock. The ProgramRestart and IsInstanceWindow tests call pure functions, and one test
 * starts the built program twice as real processes.
 */
#include "ChildProcess.h"
#include "Clock.h"
#include "OptionStore.h"
#include "ProgramFile.h"
#include "ProgramRestart.h"
#include "QtOwnTexts.h"
#include "RWRegistry.h"
#include "ReadOnlyFolder.h"
#include "ScriptedPrompter.h"
#include "SharedModule.h"
#include "TaviscoApp.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <chrono>
#include <string>
#include <vector>

#include <sys/file.h>
#include <sys/stat.h>

namespace {

// The exact message shown when the library cannot be used; when the loader gives a reason, the
// reason follows after a newline.
const QString kLibraryFailed = QStringLiteral(u"Hextrane.DLL 加载失败");
// Used only to check that no shown message contains it.
const QString kInstallQuestion = QStringLiteral(u"检测到winpcap未安装,不安装程序将无法运行,现在是否安装?");

// A frame that records what start-up does with it, and whether the start had finished then.
class FakeFrame final : public MainFrameWindow
{
public:
    // The frame keeps references to the app and to the factory's event list, so both must outlive
    // the frame.
    FakeFrame(const CTaviscoApp& app, std::vector<std::string>& events) : m_app(app), m_events(events) {}
    // The suffix appears only when m_bStarted is already set, so the recorded events show whether
    // the frame was shown before or after the start finished.
    void show() override { m_events.push_back(m_app.m_bStarted ? "show after start" : "show"); }
    void setInstanceMark(const char* name, int value) override
    {
        m_events.push_back(std::string("mark ") + name + " " + std::to_string(value) +
                           (m_app.m_bStarted ? " after start" : ""));
    }
    void restoreNormal() override { m_events.push_back("restore"); }

private:
    const CTaviscoApp& m_app;
    std::vector<std::string>& m_events;
};

class FakeFrameFactory final : public MainFrameFactory
{
public:
    // Records the document's title and the command line joined by spaces before anything else, so
    // a failed creation is still recorded; failCreate makes it return nullptr.
    std::unique_ptr<MainFrameWindow> create(CTaviscoApp& app, CTaviscoDoc& document,
                                            const QStringList& commandLine) override
    {
        events.push_back("create " + document.GetTitle().toStdString() + " " +
                         commandLine.join(QLatin1Char(' ')).toStdString());
        if (failCreate)
            return nullptr;
        return std::make_unique<FakeFrame>(app, events);
    }
    bool failCreate = false;
    std::vector<std::string> events;
};

// A program folder, option store, autostart folder and instance folder of the test's own,
// with a scripted prompter.
class Startup : public ::testing::Test
{
protected:
    // Saves XDG_CONFIG_HOME before fresh() changes it, so TearDown can put it back.
    void SetUp() override
    {
        m_oldConfig = qgetenv("XDG_CONFIG_HOME");
        fresh();
    }

    // A new program folder, store and prompter, for each case of a table.
    void fresh()
    {
        // Replacing the unique_ptr deletes the previous temporary folder with its files, so each
        // case starts empty.
        m_dir = std::make_unique<QTemporaryDir>();
        // A new prompter each time, so shown() and the scripted answers belong to this case alone.
        m_prompter = std::make_unique<ScriptedPrompter>(
            [](const QString& what) { ADD_FAILURE() << what.toStdString(); });
        m_frames.events.clear();
        ASSERT_TRUE(m_dir->isValid());
        ASSERT_TRUE(QDir(m_dir->path()).mkpath(QStringLiteral("bin/Backup")));
        ASSERT_TRUE(QDir(m_dir->path()).mkpath(QStringLiteral("run")));
        // The instance folder is made owner-only; one handover case opens it to 0755 to see the
        // start refuse it.
        QFile::setPermissions(m_dir->path() + QStringLiteral("/run"),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        // Points the option store, and through XDG_CONFIG_HOME any configuration files, into this
        // case's folder.
        OptionStore::setFolder(m_dir->path() + QStringLiteral("/store"));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_dir->path() + QStringLiteral("/config")));
        Prompter::install(m_prompter.get());
    }

    // Undoes fresh()'s redirections.
    void TearDown() override
    {
        Prompter::install(nullptr);
        OptionStore::setFolder(QString());
        qputenv("XDG_CONFIG_HOME", m_oldConfig);
    }

    // Ends with '/', so file names are appended to it directly.
    QString folder() const { return m_dir->path() + QStringLiteral("/bin/"); }

    // The start settings every test uses unless it changes a copy: this folder, the private
    // instance folder, locale id 0x0409, show.pro on the command line and no raised priority.
    CTaviscoApp::Settings settings() const
    {
        CTaviscoApp::Settings s;
        s.programFolder = folder();
        s.instanceFolder = m_dir->path() + QStringLiteral("/run");
        s.localeId = 0x0409;
        s.commandLine = QStringList{QStringLiteral("show.pro")};
        s.raisePriority = false;
        return s;
    }

    // Copies the built sending library into the folder; without it, InitInstance ends at the
    // library step.
    void installRealLibrary()
    {
        ASSERT_TRUE(QFile::copy(QStringLiteral(LED_PROGRAM_DIR "/libHextrane.so"),
                                folder() + QStringLiteral("libHextrane.so")));
    }

    // With executable set, the owner may run the file, which the shell scripts written by the
    // tests need.
    void writeFile(const QString& path, const QByteArray& contents, bool executable = false)
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
        file.write(contents);
        file.close();
        if (executable)
            file.setPermissions(file.permissions() | QFileDevice::ExeOwner);
    }

    QByteArray readFile(const QString& path) const
    {
        QFile file(path);
        // A missing file reads as "<missing>", so a comparison fails showing that text instead of
        // matching empty contents.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }

    QStringList shownTexts() const
    {
        QStringList texts;
        for (const ScriptedPrompter::Shown& shown : m_prompter->shown())
            texts << shown.text;
        return texts;
    }

    std::unique_ptr<QTemporaryDir> m_dir;
    QByteArray m_oldConfig;
    std::unique_ptr<ScriptedPrompter> m_prompter;
    FakeFrameFactory m_frames;
};

} // namespace

// A library that is missing, or there but not loadable, ends start-up with one message; for
// the one that is there, the message gives the loader's reason. No driver installer is run.
TEST_F(Startup, TheSendingLibraryFailurePaths)
{
    // library holds the bytes of libHextrane.so, and null means no such file. reason holds text
    // the message must contain, and null means the message is kLibraryFailed alone.
    const struct Case
    {
        const char* name;
        const char* library; // contents of libHextrane.so; null: no such file
        const char* reason;  // what the loader's reason holds; null: no reason is given
    } cases[] = {
        {"missing file: only the failure message", nullptr, nullptr},
        {"a file that is no library", "not a library", "libHextrane.so"},
        {"an empty file", "", "libHextrane.so"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fresh();
        if (c.library)
            writeFile(folder() + QStringLiteral("libHextrane.so"), c.library);
        // An installer of the old driver in the folder is never offered nor run.
        writeFile(folder() + QStringLiteral("WinPcap_4_1_3.exe"),
                  "#!/bin/sh\ntouch \"$(dirname \"$0\")/installer-ran\"\n", true);
        m_prompter->answerMessage(MessageAnswer::Ok);
        // Both flags are set to 1, so the checks at the end can show that start-up cleared them
        // before failing on the library.
        CRWRegistry::SetManlualColse(1);
        CRWRegistry::SetRestore(1);

        CTaviscoApp app(m_frames, settings());
        EXPECT_FALSE(app.InitInstance());
        // Exactly one message is expected, and the scripted Ok is consumed by it, leaving no
        // answer unused.
        const QStringList shown = shownTexts();
        ASSERT_EQ(shown.size(), 1);
        if (c.reason) {
            EXPECT_TRUE(shown.front().startsWith(kLibraryFailed + QLatin1Char('\n')))
                << shown.front().toStdString();
            EXPECT_TRUE(shown.front().contains(QLatin1String(c.reason))) << shown.front().toStdString();
        } else {
            EXPECT_EQ(shown.front(), kLibraryFailed);
        }
        EXPECT_FALSE(shown.front().contains(kInstallQuestion));
        EXPECT_EQ(m_prompter->unansweredCount(), 0u);
        EXPECT_EQ(app.sendingLibrary(), nullptr);
        // No frame was created, and the script placed in the folder never ran.
        EXPECT_TRUE(m_frames.events.empty());
        EXPECT_FALSE(QFile::exists(folder() + QStringLiteral("installer-ran")));
        // The flags are reset before the library is tried.
        BOOL flag = 9;
        // flag starts at 9, which is neither 0 nor 1, so reading 0 shows that GetRestore wrote it.
        EXPECT_TRUE(CRWRegistry::GetRestore(flag));
        EXPECT_EQ(flag, 0);
        EXPECT_EQ(OptionStore::instance().readDWord(QLatin1String(CRWRegistry::OptionKey),
                                                    QStringLiteral("bManlualColse")),
                  std::optional<quint32>(0));
    }
}

// Only chl.cfg has a copy in Backup, so it is copied over the current file. area.cfg keeps its
// contents, auto.pro is not created, and the restore flag is cleared.
TEST_F(Startup, RestoreCopiesTheBackupFilesThatExist)
{
    installRealLibrary();
    writeFile(folder() + QStringLiteral("area.cfg"), "old area");
    writeFile(folder() + QStringLiteral("chl.cfg"), "old channels");
    writeFile(folder() + QStringLiteral("Backup/chl.cfg"), "saved channels");
    CRWRegistry::SetRestore(1);

    CTaviscoApp app(m_frames, settings());
    ASSERT_TRUE(app.InitInstance());
    EXPECT_EQ(readFile(folder() + QStringLiteral("chl.cfg")), QByteArray("saved channels"));
    EXPECT_EQ(readFile(folder() + QStringLiteral("area.cfg")), QByteArray("old area"));
    EXPECT_FALSE(QFile::exists(folder() + QStringLiteral("auto.pro")));
    BOOL restore = 9;
    EXPECT_TRUE(CRWRegistry::GetRestore(restore));
    EXPECT_EQ(restore, 0);
}

// Each file is restored within the bound of its own reader: a channel configuration larger
// than any program file still comes back.
TEST_F(Startup, RestoreTakesEachFileWithinItsOwnReadersBound)
{
    installRealLibrary();
    // One byte over ProgramFile::MaxFileBytes, so a reader held to that bound would refuse it; the
    // test expects it restored whole with no message.
    const QByteArray channels(int(ProgramFile::MaxFileBytes) + 1, 'c');
    writeFile(folder() + QStringLiteral("chl.cfg"), "old channels");
    writeFile(folder() + QStringLiteral("Backup/chl.cfg"), channels);
    CRWRegistry::SetRestore(1);

    CTaviscoApp app(m_frames, settings());
    ASSERT_TRUE(app.InitInstance());
    EXPECT_EQ(readFile(folder() + QStringLiteral("chl.cfg")), channels);
    EXPECT_TRUE(shownTexts().isEmpty());
}

TEST_F(Startup, ARestoreThatCannotWriteIsToldAndKeepsTheFiles)
{
    installRealLibrary();
    ASSERT_TRUE(QDir(folder()).mkpath(QStringLiteral("Language")));
    ASSERT_TRUE(QFile::copy(QStringLiteral(LED_PROGRAM_DIR "/Language/English.ini"),
                            folder() + QStringLiteral("Language/English.ini")));
    writeFile(folder() + QStringLiteral("chl.cfg"), "old channels");
    writeFile(folder() + QStringLiteral("Backup/chl.cfg"), "saved channels");
    CRWRegistry::SetRestore(1);
    m_prompter->answerMessage(MessageAnswer::Ok);
    {
        // Makes the program folder unwritable while the app starts, and skips the test with
        // locked.reason() when that cannot be done. The scope ends before the checks, so the
        // folder is writable again.
        ReadOnlyFolder locked(folder());
        if (!locked.active())
            GTEST_SKIP() << locked.reason().toStdString();
        CTaviscoApp app(m_frames, settings());
        ASSERT_TRUE(app.InitInstance());
    }
    // The failed restore keeps the current file and shows one message naming chl.cfg, while the
    // start itself succeeds.
    EXPECT_EQ(readFile(folder() + QStringLiteral("chl.cfg")), QByteArray("old channels"));
    ASSERT_EQ(shownTexts().size(), 1);
    EXPECT_TRUE(shownTexts().front().contains(QStringLiteral("chl.cfg")))
        << shownTexts().front().toStdString();
}

// Without SetRestore, the Backup files are ignored, auto.pro included.
TEST_F(Startup, WithoutARestoreRequestTheBackupStaysUnused)
{
    installRealLibrary();
    writeFile(folder() + QStringLiteral("area.cfg"), "current");
    writeFile(folder() + QStringLiteral("Backup/area.cfg"), "saved");
    writeFile(folder() + QStringLiteral("Backup/auto.pro"), "saved");

    CTaviscoApp app(m_frames, settings());
    ASSERT_TRUE(app.InitInstance());
    EXPECT_EQ(readFile(folder() + QStringLiteral("area.cfg")), QByteArray("current"));
    EXPECT_FALSE(QFile::exists(folder() + QStringLiteral("auto.pro")));
}

TEST_F(Startup, ASuccessfulStartInOrder)
{
    installRealLibrary();
    ASSERT_TRUE(QDir(folder()).mkpath(QStringLiteral("Language")));
    ASSERT_TRUE(QFile::copy(QStringLiteral(LED_PROGRAM_DIR "/Language/English.ini"),
                            folder() + QStringLiteral("Language/English.ini")));
    // The companion program records how it was started.
    writeFile(folder() + QStringLiteral("Veskar"),
              "#!/bin/sh\necho \"args:$#\" > \"$(dirname \"$0\")/companion-ran\"\n", true);
    // Three option groups are stored whole before the start; each must reach the app's fields.
    CRWRegistry::SetAutoOpenAndCloseSoftware(1, 3600, 7200);
    CRWRegistry::SetAutoRestartSoftware(1, 60);
    CRWRegistry::SetDaliyMode(1);
    // A group with a value missing leaves its copies alone.
    OptionStore::instance().writeDWord(QLatin1String(CRWRegistry::OptionKey),
                                       QStringLiteral("bAutoShutdownComputer"), 1);

    // The clock is installed only around the constructor. The computer shutdown and restart times,
    // whose groups are not copied, then take the clock's 1000000 seconds, as the checks below
    // show.
    SimulatedClock clock(QDateTime::fromSecsSinceEpoch(1000000));
    Clock::install(&clock);
    CTaviscoApp app(m_frames, settings());
    Clock::install(nullptr);
    ASSERT_TRUE(app.InitInstance());

    // The frame is created with the document title and the command line, shown, then marked. All
    // three happen before m_bStarted is set, since no event carries the after-start suffix.
    EXPECT_EQ(m_frames.events,
              (std::vector<std::string>{"create Corvane show.pro", "show", "mark Corvane20100926 20100926"}));
    EXPECT_EQ(app.m_bStarted, 1);
    EXPECT_EQ(app.m_bSelfClose, 0);
    EXPECT_TRUE(m_prompter->shown().empty());
    ASSERT_NE(app.sendingLibrary(), nullptr);
    // The bound library resolves SetProgramStart by its plain name.
    EXPECT_NE(app.sendingLibrary()->resolve("SetProgramStart"), nullptr);
    EXPECT_EQ(app.document()->GetTitle(), QStringLiteral("Corvane"));

    // Language: chosen from the locale on this first start, then used by every lookup.
    EXPECT_EQ(app.settingFile(), folder() + QStringLiteral("setting.ini"));
    // On this first start the language comes from locale id 0x0409, and the choice is kept in
    // setting.ini in the program folder; GetLanguageString then answers from English.ini.
    EXPECT_EQ(app.languageFile(), folder() + QStringLiteral("Language/English.ini"));
    EXPECT_EQ(app.languageIndex(), LanguageCatalog::English);
    EXPECT_EQ(GetLanguageString(QStringLiteral("IS_PAGE")), QStringLiteral("Page"));

    // Options: whole groups copied, the rest keep their initial values.
    EXPECT_EQ(app.bAutoOpenAndCloseSoftware, 1);
    EXPECT_EQ(app.timeOpenSoftware, 3600);
    EXPECT_EQ(app.timeCloseSoftware, 7200);
    EXPECT_EQ(app.bAutoRestartSoftware, 1);
    EXPECT_EQ(app.timeRestartSoftware, 60);
    EXPECT_EQ(app.bDaliyMode, 1);
    // Only bAutoShutdownComputer was stored, without its time, so that group keeps its initial 0
    // and the clock's time.
    EXPECT_EQ(app.bAutoShutdownComputer, 0);
    EXPECT_EQ(app.timeShutdownComputer, 1000000);
    EXPECT_EQ(app.bAutoRestartComputer, 0);
    EXPECT_EQ(app.timeRestartComputer, 1000000);
    EXPECT_EQ(app.bSendQueMode, 0);
    EXPECT_EQ(app.bAutoMini, 0);

    // The companion was started by path, with no arguments.
    ASSERT_NE(app.companion(), nullptr);
    // Waits up to 30 seconds for the companion script, which writes the number of arguments it
    // got, 0 here.
    ASSERT_TRUE(app.companion()->waitForExit(std::chrono::seconds(30)));
    EXPECT_EQ(readFile(folder() + QStringLiteral("companion-ran")), QByteArray("args:0\n"));
}

// Qt's own texts (the buttons of its boxes, as the language restart's question has them) are
// in the language the start chose, as Qt's catalogue of that language has them, English as Qt
// is built; they leave with the application object.
TEST_F(Startup, QtsOwnTextsAreInTheChosenLanguage)
{
    // localeId picks the language on a first start, when setting.ini does not exist yet. catalogue
    // names Qt's own translation catalogue for that language, null for English, which Qt has built
    // in.
    const struct
    {
        const char* language;
        unsigned localeId; // the desktop's, which chooses the language on a first start
        const char* catalogue;
    } cases[] = {
        {"Chinese", 0x0804, QtTranslations::SimplifiedChinese},
        {"Traditional", 0x0404, QtTranslations::TraditionalChinese},
        {"English", 0x0409, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.language);
        const QString expected = c.catalogue ? QtOwnTexts::yesInCatalogue(QString::fromLatin1(c.catalogue))
                                             : QStringLiteral("&Yes");
        // An empty expected text means Qt's catalogue is not installed, and the whole test is
        // skipped.
        if (expected.isEmpty())
            GTEST_SKIP() << "Qt's translations (qttranslations5-l10n, scripts/setup) are not installed";
        // fresh() removes the previous case's setting.ini, so each locale gets a first start.
        fresh();
        installRealLibrary();
        ASSERT_TRUE(QDir(folder()).mkpath(QStringLiteral("Language")));
        for (const char* name : {"Chinese.ini", "English.ini", "Traditional.ini"})
            ASSERT_TRUE(QFile::copy(QStringLiteral(LED_PROGRAM_DIR "/Language/") + QLatin1String(name),
                                    folder() + QStringLiteral("Language/") + QLatin1String(name)));
        CTaviscoApp::Settings chosen = settings();
        chosen.localeId = c.localeId;
        {
            // The app lives only in this scope, so the check after it sees Qt's texts back in
            // English once the app object is gone.
            CTaviscoApp app(m_frames, chosen);
            ASSERT_TRUE(app.InitInstance());
            ASSERT_EQ(app.languageFile(), folder() + QStringLiteral("Language/%1.ini").arg(c.language));
            // After the start, Qt's Yes button reads as in the chosen language's catalogue.
            EXPECT_EQ(QtOwnTexts::yesButton().toStdString(), expected.toStdString());
        }
        EXPECT_EQ(QtOwnTexts::yesButton().toStdString(), "&Yes");
    }
}

// Messages that start-up prints (with the default logging rules) while the handler is installed.
std::vector<QString> g_loudMessages;

// Installed as Qt's message handler, it keeps every message start-up logs under the default rules,
// for the test to search.
void keepLoudMessages(QtMsgType, const QMessageLogContext&, const QString& text)
{
    g_loudMessages.push_back(text);
}

TEST_F(Startup, AMissingCompanionIsAQuietExpectedAbsence)
{
    installRealLibrary();
    // Only Veskar.exe exists, and the program looks for Veskar without an extension, so nothing is
    // started and nothing about the companion is logged.
    writeFile(folder() + QStringLiteral("Veskar.exe"), "#!/bin/sh\ntouch \"$(dirname \"$0\")/exe-ran\"\n",
              true);
    g_loudMessages.clear();
    const QtMessageHandler previous = qInstallMessageHandler(keepLoudMessages);
    CTaviscoApp app(m_frames, settings());
    const bool started = app.InitInstance();
    // The previous handler is restored before any assertion, so failures are printed the usual
    // way.
    qInstallMessageHandler(previous);
    ASSERT_TRUE(started);
    EXPECT_EQ(app.companion(), nullptr);
    for (const QString& text : g_loudMessages)
        EXPECT_FALSE(text.contains(QStringLiteral("companion"))) << text.toStdString();
    EXPECT_FALSE(QFile::exists(folder() + QStringLiteral("exe-ran"))) << "the name has no \".exe\"";
}

TEST_F(Startup, AnOptionFileKeptAsideIsToldToTheOperator)
{
    installRealLibrary();
    ASSERT_TRUE(QDir(folder()).mkpath(QStringLiteral("Language")));
    ASSERT_TRUE(QFile::copy(QStringLiteral(LED_PROGRAM_DIR "/Language/English.ini"),
                            folder() + QStringLiteral("Language/English.ini")));
    ASSERT_TRUE(QDir(m_dir->path()).mkpath(QStringLiteral("store")));
    // An options.json that is not valid JSON.
    writeFile(m_dir->path() + QStringLiteral("/store/options.json"), "{ damaged");
    // Setting the folder again makes the store read the damaged file.
    OptionStore::setFolder(m_dir->path() + QStringLiteral("/store")); // read afresh
    m_prompter->answerMessage(MessageAnswer::Ok);
    CTaviscoApp app(m_frames, settings());
    ASSERT_TRUE(app.InitInstance());
    // The damaged file is moved aside under a name starting with options.json.unreadable-; exactly
    // one such file exists, and the one message names it.
    const QStringList kept = QDir(m_dir->path() + QStringLiteral("/store"))
                                 .entryList({QStringLiteral("options.json.unreadable-*")});
    ASSERT_EQ(kept.size(), 1);
    ASSERT_EQ(shownTexts().size(), 1);
    EXPECT_TRUE(shownTexts().front().contains(kept.front())) << shownTexts().front().toStdString();
}

TEST_F(Startup, AFrameThatCannotBeCreatedEndsTheStart)
{
    installRealLibrary();
    // With no frame, the start fails, m_bStarted stays 0, and the app does not count as a second
    // instance.
    m_frames.failCreate = true;
    CTaviscoApp app(m_frames, settings());
    EXPECT_FALSE(app.InitInstance());
    EXPECT_EQ(app.m_bStarted, 0);
    EXPECT_FALSE(app.isSecondInstance());
}

// A start that cannot become the single instance, nor hand over to a running one, says so in
// words and fails, so the process ends with a non-zero status.
TEST_F(Startup, AStartThatCannotHandOverSaysSoAndFails)
{
    // holdLock makes this process take an exclusive lock on Corvane.lock, so the start finds a
    // running instance that never answers. openFolder gives the instance folder mode 0755.
    const struct
    {
        const char* name;
        bool holdLock;   // another process holds the lock but never answers
        bool openFolder; // the instance folder may be entered by others
        const char* told;
    } cases[] = {
        {"the running instance never answers", true, false, "did not answer"},
        {"the instance folder is not private", false, true, "may be entered by other users"},
    };
    for (const auto& c : cases) {
        fresh();
        const QString run = m_dir->path() + QStringLiteral("/run");
        // The QFile is local to the loop body, so closing it at the end of each case releases the
        // lock.
        QFile lock(run + QStringLiteral("/Corvane.lock"));
        if (c.holdLock) {
            ASSERT_TRUE(lock.open(QIODevice::ReadWrite));
            ASSERT_EQ(::flock(lock.handle(), LOCK_EX | LOCK_NB), 0);
        }
        if (c.openFolder) {
            ASSERT_EQ(::chmod(QFile::encodeName(run).constData(), 0755), 0);
        }
        m_prompter->answerMessage(MessageAnswer::Ok);
        CTaviscoApp::Settings s = settings();
        // The start stops waiting for the lock's holder after 300 ms, which keeps the case short.
        s.instancePatience = std::chrono::milliseconds(300);
        CTaviscoApp app(m_frames, s);
        // Both cases fail without becoming a second instance, create no frame, and show one
        // message containing told.
        EXPECT_FALSE(app.InitInstance()) << c.name;
        EXPECT_FALSE(app.isSecondInstance()) << c.name;
        EXPECT_FALSE(app.closedWhileStarting()) << c.name;
        EXPECT_TRUE(m_frames.events.empty()) << c.name;
        ASSERT_EQ(shownTexts().size(), 1) << c.name;
        EXPECT_TRUE(shownTexts().front().contains(QLatin1String(c.told)))
            << shownTexts().front().toStdString();
    }
}

// Language files and setting.ini that cannot be used are told once, with the file's name.
TEST_F(Startup, LanguageFilesThatCannotBeUsedAreToldByName)
{
    // An empty English.ini, or a FIFO at setting.ini instead of a regular file, each gives one
    // message naming that file, while the start still succeeds.
    const struct
    {
        const char* name;
        bool emptyLanguage; // English.ini is there but empty
        bool settingFifo;   // setting.ini is a FIFO
    } cases[] = {
        {"an empty language file", true, false},
        {"a FIFO for setting.ini", false, true},
    };
    for (const auto& c : cases) {
        fresh();
        installRealLibrary();
        ASSERT_TRUE(QDir(folder()).mkpath(QStringLiteral("Language")));
        const QString language = folder() + QStringLiteral("Language/English.ini");
        if (c.emptyLanguage) {
            writeFile(language, QByteArray());
        } else {
            ASSERT_TRUE(QFile::copy(QStringLiteral(LED_PROGRAM_DIR "/Language/English.ini"), language));
        }
        const QString setting = folder() + QStringLiteral("setting.ini");
        if (c.settingFifo) {
            // The FIFO is created with owner read and write only.
            ASSERT_EQ(::mkfifo(QFile::encodeName(setting).constData(), 0600), 0);
        }
        m_prompter->answerMessage(MessageAnswer::Ok);
        CTaviscoApp app(m_frames, settings());
        ASSERT_TRUE(app.InitInstance()) << c.name;
        ASSERT_EQ(shownTexts().size(), 1) << c.name;
        EXPECT_TRUE(shownTexts().front().contains(c.settingFifo ? setting : language))
            << shownTexts().front().toStdString();
    }
}

// A window counts as the instance's when its mark equals 20100926, whatever its title, or when it
// has no mark and its title is Corvane. A longer title without a mark, or any other mark, does not
// count.
TEST(InstanceWindow, RecognisedByMarkOrTitle)
{
    EXPECT_TRUE(CTaviscoApp::IsInstanceWindow(QStringLiteral("anything"), 20100926));
    EXPECT_TRUE(CTaviscoApp::IsInstanceWindow(QStringLiteral("Corvane"), std::nullopt));
    EXPECT_FALSE(CTaviscoApp::IsInstanceWindow(QStringLiteral("Corvane - show"),
                                               std::nullopt)); // nine characters read
    EXPECT_FALSE(CTaviscoApp::IsInstanceWindow(QStringLiteral("Other"), 20100927));
}

// Two real starts of the program: the second ends at once and the first is asked to show itself.
TEST(StartupProcesses, SecondStartShowsTheFirstAndEnds)
{
    // Both processes of the built program share the offscreen platform, a private runtime and
    // configuration folder, and corvane.startup info logging, whose lines the test reads.
    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("run")));
    QFile::setPermissions(dir.path() + QStringLiteral("/run"),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), dir.path() + QStringLiteral("/run"));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), dir.path() + QStringLiteral("/config"));
    environment.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("corvane.startup.info=true"));
    const QString program = QStringLiteral(LED_PROGRAM_DIR "/corvane");

    QProcess first;
    first.setProcessEnvironment(environment);
    first.setProcessChannelMode(QProcess::MergedChannels);
    first.start(program, QStringList());
    ASSERT_TRUE(first.waitForStarted(30000));
    QByteArray firstOutput;
    // Reads the first process's output for up to 60 seconds until it contains line, stopping early
    // if the process ends. Output accumulates across calls, so a later wait also sees earlier
    // lines.
    const auto waitFor = [&](const QByteArray& line) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!firstOutput.contains(line) && std::chrono::steady_clock::now() < deadline) {
            first.waitForReadyRead(1000);
            firstOutput += first.readAll();
            if (first.state() == QProcess::NotRunning)
                break;
        }
        return firstOutput.contains(line);
    };
    ASSERT_TRUE(waitFor("corvane.startup: started")) << firstOutput.toStdString();

    QProcess second;
    second.setProcessEnvironment(environment);
    second.setProcessChannelMode(QProcess::MergedChannels);
    second.start(program, QStringList());
    // The second start ends by itself with status 0, says another instance runs, and never logs
    // started.
    ASSERT_TRUE(second.waitForFinished(60000));
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0);
    const QByteArray secondOutput = second.readAll();
    EXPECT_TRUE(secondOutput.contains("another instance runs")) << secondOutput.toStdString();
    EXPECT_FALSE(secondOutput.contains("started")) << secondOutput.toStdString();

    // The first process logs that it was asked to show itself and keeps running until it is
    // killed.
    EXPECT_TRUE(waitFor("asked to show itself")) << firstOutput.toStdString();
    EXPECT_EQ(first.state(), QProcess::Running);
    first.kill();
    first.waitForFinished(30000);
}

// The only language file cannot be used (larger than any language file): the operator hears
// which file and why, once, instead of reading "Not found" everywhere without a word.
TEST_F(Startup, ALanguageFileThatCannotBeUsedIsToldToTheOperator)
{
    installRealLibrary();
    ASSERT_TRUE(QDir(folder()).mkpath(QStringLiteral("Language")));
    const QString language = folder() + QStringLiteral("Language/English.ini");
    {
        QFile file(language);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // 3 << 29 is 1610612736 bytes; resize grows the file without writing its contents, so it
        // takes little disk space.
        ASSERT_TRUE(file.resize(qint64(3) << 29)); // sparse
    }
    m_prompter->answerMessage(MessageAnswer::Ok);
    CTaviscoApp app(m_frames, settings());
    // The start still succeeds, and its one message names the file and says it is too large.
    ASSERT_TRUE(app.InitInstance());
    ASSERT_EQ(shownTexts().size(), 1);
    EXPECT_TRUE(shownTexts().front().contains(language)) << shownTexts().front().toStdString();
    EXPECT_TRUE(shownTexts().front().contains(QStringLiteral("too large")))
        << shownTexts().front().toStdString();
}

namespace {

// Only the time of day of the stored seconds counts; the next moment with that time after now is
// today if still to come, otherwise tomorrow. With now at 12:00:00, a stored 12:00:30 gives today,
// while 07:30:00 and 12:00:00 itself give tomorrow.
TEST(ProgramRestart, TheOpeningTimeIsTheNextMomentOfItsTimeOfDay)
{
    const QDate today(2026, 3, 2);
    const QDateTime now(today, QTime(12, 0, 0));
    const auto at = [](const QDate& date, const QTime& time) {
        return QDateTime(date, time).toSecsSinceEpoch();
    };
    const struct
    {
        const char* name;
        std::int64_t stored;
        QDateTime expected;
    } cases[] = {
        {"later today", at(QDate(2020, 1, 5), QTime(12, 0, 30)), QDateTime(today, QTime(12, 0, 30))},
        {"earlier in the day: tomorrow", at(QDate(2020, 1, 5), QTime(7, 30, 0)),
         QDateTime(today.addDays(1), QTime(7, 30, 0))},
        {"this very second: tomorrow", at(QDate(2030, 6, 1), QTime(12, 0, 0)),
         QDateTime(today.addDays(1), QTime(12, 0, 0))},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ProgramRestart::nextTimeOfDay(c.stored, now), c.expected) << c.name;
}

// The arguments of a run the program starts again: those it was started with (its program file
// and Qt's options kept), without the resume options of an earlier restart, then the new ones.
TEST(ProgramRestart, TheNextRunIsToldWhichProgramToComeBackWith)
{
    using Args = std::vector<std::string>;
    // kept asks for all three resume options, with a path containing a space; fileOnly asks for
    // the program path alone.
    ProgramRestart::Resume kept;
    kept.fromAutoProgram = true;
    kept.programPath = QStringLiteral("/shows/show 2.pro");
    kept.unsaved = true;
    ProgramRestart::Resume fileOnly;
    fileOnly.programPath = QStringLiteral("/shows/show2.pro");
    const struct
    {
        const char* name;
        Args original;
        ProgramRestart::Resume resume;
        Args expected;
    } cases[] = {
        {"nothing to come back with", {"corvane", "show3.pro"}, {}, {"corvane", "show3.pro"}},
        {"from auto.pro, changed",
         {"corvane", "-platform", "xcb", "show3.pro"},
         kept,
         {"corvane", "-platform", "xcb", "show3.pro", "--resume", "--resume-program=/shows/show 2.pro",
          "--resume-unsaved"}},
        {"a second restart replaces the first's options",
         {"corvane", "show3.pro", "--resume", "--resume-program=/old.pro", "--resume-unsaved"},
         fileOnly,
         {"corvane", "show3.pro", "--resume-program=/shows/show2.pro"}},
    };
    // restartArguments keeps the original arguments and drops any resume options from an earlier
    // restart. It then appends --resume, --resume-program= with the path, and --resume-unsaved as
    // the Resume asks; a path with a space stays one argument.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Args arguments = ProgramRestart::restartArguments(c.original, c.resume);
        EXPECT_EQ(arguments, c.expected);
        // The next run reads back what it is to come back with.
        QStringList commandLine;
        // The first argument, the program itself, is left out, as in the next run's command line.
        for (std::size_t i = 1; i < arguments.size(); ++i)
            commandLine << QString::fromStdString(arguments[i]);
        // resumeFrom must give back exactly the Resume the arguments were built from.
        const ProgramRestart::Resume read = ProgramRestart::resumeFrom(commandLine);
        EXPECT_EQ(read.fromAutoProgram, c.resume.fromAutoProgram);
        EXPECT_EQ(read.programPath, c.resume.programPath);
        EXPECT_EQ(read.unsaved, c.resume.unsaved);
    }
}

} // namespace
