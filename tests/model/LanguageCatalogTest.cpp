/*
 * Checks how LanguageCatalog picks a language and serves its texts. Each test gets an empty
 * temporary program folder from the LanguageFolder fixture. It writes UTF-16LE files under
 * Language/ and a raw setting.ini, then calls selectLanguage with a locale id before reading
 * languageFile, languageIndex, text, dialogText, problems or settingProblem. The wanted name comes
 * from an explicit loadLanguage call, else from the [Setting] Language key of setting.ini; with no
 * setting.ini the locale id decides and the result is saved. That name is matched, with case,
 * against the Language value written inside each file, not against the file name. install makes
 * one catalog the source for the free GetLanguageString.
 */
#include "LanguageCatalog.h"
#include "ProfileFile.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <atomic>
#include <functional>
#include <thread>

#include <sys/stat.h>

namespace {

// A program folder with a Language folder, written fresh for each test.
class LanguageFolder : public ::testing::Test
{
protected:
    // Ends in a slash because every path here, and the folder passed to selectLanguage, is built
    // by plain concatenation, e.g. folder() + "setting.ini".
    QString folder() const { return m_dir.path() + QLatin1Char('/'); }

    // Writes a language file as UTF-16LE with its byte-order mark, as the shipped files are.
    void writeLanguage(const QString& fileName, const QString& language, const QString& strings)
    {
        // mkpath succeeds when the folder already exists, so several language files can be written
        // one after another into the same Language folder.
        QDir(m_dir.path()).mkpath(QStringLiteral("Language"));
        // The caller's strings go under [String] as they are, so each key=value line must bring
        // its own "\r\n"; an empty language leaves "Language=" with no value.
        const QString text =
            QStringLiteral("[Setting]\r\nLanguage=%1\r\n[String]\r\n%2").arg(language, strings);
        QFile file(folder() + QStringLiteral("Language/") + fileName);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("\xFF\xFE", 2);
        // QString holds 16-bit units, hence size() * 2 bytes; utf16() is in host order, so the
        // text matches its FF FE mark on a little-endian host.
        file.write(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
    }

    // Written as raw bytes with no byte-order mark, so each test controls setting.ini exactly,
    // including sections and keys that should not count.
    void writeSetting(const QByteArray& contents)
    {
        QFile file(folder() + QStringLiteral("setting.ini"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(contents);
    }

    QString savedLanguage() const
    {
        return ProfileFile::read(folder() + QStringLiteral("setting.ini"), QStringLiteral("Setting"),
                                 QStringLiteral("Language"), QStringLiteral("<none>"));
    }

    // Removed with its contents when the fixture is destroyed, so no test sees another's files.
    QTemporaryDir m_dir;
};

} // namespace

TEST_F(LanguageFolder, FirstStartWritesTheLanguageOfTheLocale)
{
    // Locale ids paired with the language name the test expects selectLanguage to save on a first
    // start; only the ids paired with Chinese or Traditional lead to something other than English.
    const struct
    {
        unsigned localeId;
        const char* language;
    } cases[] = {{0x0804, "Chinese"}, {0x0404, "Traditional"}, {0x0C04, "Traditional"},
                 {0x1404, "English"}, {0x0409, "English"},     {0x0411, "English"}};
    for (const auto& c : cases) {
        // Removing setting.ini makes every pass a first start; without it the first case's saved
        // name would decide all the others.
        QFile::remove(folder() + QStringLiteral("setting.ini"));
        LanguageCatalog catalog;
        catalog.selectLanguage(folder(), c.localeId);
        // std::hex streams the failing locale id in hexadecimal, as the table writes it.
        EXPECT_EQ(savedLanguage(), QLatin1String(c.language)) << std::hex << c.localeId;
        EXPECT_EQ(catalog.settingFile(), folder() + QStringLiteral("setting.ini"));
    }

    // An existing setting.ini is not replaced by the locale.
    writeSetting("[Setting]\r\nLanguage=Chinese\r\n");
    // setting.ini now exists, so the English locale id must not overwrite the Chinese name saved
    // in it.
    LanguageCatalog catalog;
    catalog.selectLanguage(folder(), 0x0409);
    EXPECT_EQ(savedLanguage(), QStringLiteral("Chinese"));
}

TEST_F(LanguageFolder, ChoosesTheFileNamingTheSavedLanguage)
{
    writeLanguage(QStringLiteral("English.ini"), QStringLiteral("English"),
                  QStringLiteral("IS_PAGE=Page\r\n"));
    writeLanguage(QStringLiteral("Chinese.ini"), QStringLiteral("Chinese"),
                  QStringLiteral(u"IS_PAGE=页面\r\n"));
    writeLanguage(QStringLiteral("Traditional.ini"), QStringLiteral("Traditional"),
                  QStringLiteral(u"IS_PAGE=頁面\r\n"));
    // The saved name Traditional differs from what locale 0x0409 gives, so the assertions below
    // show setting.ini winning over the locale.
    writeSetting("[Setting]\r\nLanguage=Traditional\r\n");

    LanguageCatalog catalog;
    catalog.selectLanguage(folder(), 0x0409);
    EXPECT_EQ(catalog.languageFile(), folder() + QStringLiteral("Language/Traditional.ini"));
    EXPECT_EQ(catalog.languageIndex(), LanguageCatalog::Traditional);
    EXPECT_EQ(catalog.text(QStringLiteral("IS_PAGE")), QStringLiteral(u"頁面"));

    // An explicit name wins over setting.ini and is saved.
    LanguageCatalog chosen;
    chosen.selectLanguage(folder(), 0x0409);
    // loadLanguage takes the name directly, ignores setting.ini, returns true on a match and
    // writes the name back, as savedLanguage shows below.
    EXPECT_TRUE(chosen.loadLanguage(QStringLiteral("Chinese")));
    EXPECT_EQ(chosen.languageIndex(), LanguageCatalog::Chinese);
    EXPECT_EQ(chosen.text(QStringLiteral("IS_PAGE")), QStringLiteral(u"页面"));
    EXPECT_EQ(savedLanguage(), QStringLiteral("Chinese"));
}

TEST_F(LanguageFolder, SettingWithoutTheKeyMeansEnglish)
{
    writeLanguage(QStringLiteral("English.ini"), QStringLiteral("English"),
                  QStringLiteral("IS_PAGE=Page\r\n"));
    // The key sits in another section, so it counts as missing; the result is English, not the
    // locale's Chinese.
    writeSetting("[Other]\r\nLanguage=Chinese\r\n");
    LanguageCatalog catalog;
    catalog.selectLanguage(folder(), 0x0804);
    EXPECT_EQ(catalog.languageIndex(), LanguageCatalog::English);
    EXPECT_EQ(catalog.text(QStringLiteral("IS_PAGE")), QStringLiteral("Page"));
    EXPECT_EQ(savedLanguage(), QStringLiteral("English")); // written back in any case
}

TEST_F(LanguageFolder, NameMatchesOnlyWithTheSameCase)
{
    writeLanguage(QStringLiteral("English.ini"), QStringLiteral("english"),
                  QStringLiteral("IS_PAGE=Page\r\n"));
    writeSetting("[Setting]\r\nLanguage=English\r\n");
    LanguageCatalog catalog;
    catalog.selectLanguage(folder(), 0x0409);
    // The only file names "english" in lower case, so the wanted "English" matches nothing: no
    // file is chosen, languageIndex keeps a fresh catalog's Chinese, text gives "Not found" and
    // dialogText an empty string.
    EXPECT_TRUE(catalog.languageFile().isEmpty());
    EXPECT_EQ(catalog.languageIndex(), LanguageCatalog::Chinese); // unchanged
    EXPECT_EQ(catalog.text(QStringLiteral("IS_PAGE")), QStringLiteral("Not found"));
    EXPECT_TRUE(catalog.dialogText(QStringLiteral("IDD100_Title")).isEmpty());
}

TEST_F(LanguageFolder, NoLanguageFolderGivesNotFoundAndKeepsTheWantedName)
{
    writeSetting("[Setting]\r\nLanguage=Klingon\r\n");
    LanguageCatalog catalog;
    catalog.selectLanguage(folder(), 0x0409);
    // An empty name asks for the name in setting.ini again; with no Language folder there is
    // nothing to load, so it fails, and the unmatched name is left in setting.ini.
    EXPECT_FALSE(catalog.loadLanguage(QString()));
    EXPECT_EQ(catalog.text(QStringLiteral("IS_PAGE")), QStringLiteral("Not found"));
    EXPECT_EQ(savedLanguage(), QStringLiteral("Klingon"));
}

TEST_F(LanguageFolder, OfTwoFilesNamingOneLanguageTheFirstListedWins)
{
    writeLanguage(QStringLiteral("a.ini"), QStringLiteral("Chinese"), QStringLiteral("IS_PAGE=from a\r\n"));
    writeLanguage(QStringLiteral("b.ini"), QStringLiteral("Chinese"), QStringLiteral("IS_PAGE=from b\r\n"));
    writeSetting("[Setting]\r\nLanguage=Chinese\r\n");
    // NoSort gives the order the file system lists, which the test cannot know in advance, so it
    // lists the folder itself to learn which of the two files must win.
    const QStringList listed =
        QDir(folder() + QStringLiteral("Language"), QStringLiteral("*.ini"), QDir::NoSort, QDir::Files)
            .entryList();
    ASSERT_EQ(listed.size(), 2);

    LanguageCatalog catalog;
    catalog.selectLanguage(folder(), 0x0409);
    // The expected value is "from " plus the first letter of the first listed file, e.g. "from b"
    // when b.ini is listed first.
    EXPECT_EQ(catalog.text(QStringLiteral("IS_PAGE")), QStringLiteral("from ") + listed.first().left(1));
}

TEST_F(LanguageFolder, TextsAndDialogTexts)
{
    // 1200 characters is over the 999 that text and dialogText return; 999 is the longest value
    // that comes back whole.
    const QString long1200(1200, QLatin1Char('x'));
    const QString exactly999(999, QLatin1Char('y'));
    writeLanguage(QStringLiteral("English.ini"), QStringLiteral("English"),
                  QStringLiteral("IS_TWO=first\\nsecond\r\nIDD100_1001=first\\nsecond\r\nIS_EMPTY=\r\n"
                                 "IS_LONG=%1\r\nIDD100_1002=%1\r\nIDD100_1003=%2\r\n")
                      .arg(long1200, exactly999));
    writeSetting("[Setting]\r\nLanguage=English\r\n");
    LanguageCatalog catalog;
    catalog.selectLanguage(folder(), 0x0409);

    // text turns the two characters backslash and n into a line break; dialogText, one line below,
    // leaves them as written.
    EXPECT_EQ(catalog.text(QStringLiteral("IS_TWO")), QStringLiteral("first\nsecond"));
    EXPECT_EQ(catalog.dialogText(QStringLiteral("IDD100_1001")), QStringLiteral("first\\nsecond"));
    EXPECT_EQ(catalog.text(QStringLiteral("IS_MISSING")), QStringLiteral("Not found"));
    // A key that is present with an empty value gives an empty string, not "Not found".
    EXPECT_EQ(catalog.text(QStringLiteral("IS_EMPTY")), QString());
    EXPECT_TRUE(catalog.dialogText(QStringLiteral("IDD100_Title")).isEmpty());
    EXPECT_EQ(catalog.text(QStringLiteral("IS_LONG")).size(), 999);
    EXPECT_EQ(catalog.dialogText(QStringLiteral("IDD100_1002")).size(), 999);
    EXPECT_EQ(catalog.dialogText(QStringLiteral("IDD100_1003")), exactly999);

    // After install, GetLanguageString reads from this catalog; after install(nullptr) it has none
    // and answers "Not found".
    LanguageCatalog::install(&catalog);
    EXPECT_EQ(GetLanguageString(QStringLiteral("IS_TWO")), QStringLiteral("first\nsecond"));
    LanguageCatalog::install(nullptr);
    EXPECT_EQ(GetLanguageString(QStringLiteral("IS_TWO")), QStringLiteral("Not found"));
}

TEST_F(LanguageFolder, UnreadableFilesGiveTheDefaults)
{
    // setting.ini that cannot be read or written, and a language file of garbage.
    ASSERT_TRUE(QDir(m_dir.path()).mkpath(QStringLiteral("setting.ini")));
    ASSERT_TRUE(QDir(m_dir.path()).mkpath(QStringLiteral("Language")));
    QFile garbage(folder() + QStringLiteral("Language/Broken.ini"));
    ASSERT_TRUE(garbage.open(QIODevice::WriteOnly));
    // Nine bytes that do not make a usable language file; the catalog must skip it and still find
    // English.ini.
    garbage.write(QByteArray("\xFF\xFE\x00\xD8[Set", 9));
    garbage.close();
    writeLanguage(QStringLiteral("English.ini"), QStringLiteral("English"),
                  QStringLiteral("IS_PAGE=Page\r\n"));

    LanguageCatalog catalog;
    catalog.selectLanguage(folder(), 0x0804);
    EXPECT_EQ(catalog.languageIndex(), LanguageCatalog::English);
    EXPECT_EQ(catalog.text(QStringLiteral("IS_PAGE")), QStringLiteral("Page"));
    // Saving fails because setting.ini is a folder; the call reports the failure rather than
    // dropping it.
    EXPECT_FALSE(catalog.saveLanguageSetting(QStringLiteral("Chinese")));
}

TEST_F(LanguageFolder, ReadersOnOtherThreadsSeeOneWholeFileWhileTheLanguageChanges)
{
    writeLanguage(QStringLiteral("English.ini"), QStringLiteral("English"),
                  QStringLiteral("IS_PAGE=Page\r\n"));
    writeLanguage(QStringLiteral("Chinese.ini"), QStringLiteral("Chinese"),
                  QStringLiteral(u"IS_PAGE=页面\r\n"));
    LanguageCatalog catalog;
    catalog.selectLanguage(folder(), 0x0409);

    std::atomic<bool> stop{false};
    std::atomic<int> wrong{0};
    // Reads as fast as it can while the main thread swaps languages; any text other than one of
    // the two whole values counts as wrong.
    std::thread reader([&] {
        while (!stop.load()) {
            const QString text = catalog.text(QStringLiteral("IS_PAGE"));
            if (text != QLatin1String("Page") && text != QStringLiteral(u"页面"))
                ++wrong;
        }
    });
    // The last pass is i = 99, which is odd and loads English, so "Page" is expected once the
    // reader has stopped.
    for (int i = 0; i < 100; ++i)
        catalog.loadLanguage(i % 2 ? QStringLiteral("English") : QStringLiteral("Chinese"));
    stop = true;
    reader.join();
    EXPECT_EQ(wrong.load(), 0);
    EXPECT_EQ(catalog.text(QStringLiteral("IS_PAGE")), QStringLiteral("Page"));
}

// A language file that cannot be used is told with its name, never passed over in silence:
// every text would read "Not found".
TEST_F(LanguageFolder, ALanguageFileThatCannotBeUsedIsNamedInTheProblems)
{
    const QString english = folder() + QStringLiteral("Language/English.ini");
    const struct
    {
        const char* name;
        // A std::function, so each lambda can capture the path of English.ini.
        std::function<void()> make;
    } cases[] = {
        {"empty", [&] { ASSERT_TRUE(QFile(english).open(QIODevice::WriteOnly)); }},
        {"a FIFO", [&] { ASSERT_EQ(::mkfifo(QFile::encodeName(english).constData(), 0600), 0); }},
        {"without a language name",
         [&] {
             writeLanguage(QStringLiteral("English.ini"), QString(), QStringLiteral("IS_PAGE=Page\r\n"));
         }},
    };
    for (const auto& c : cases) {
        // Starting over clears the previous case's English.ini, which may be a FIFO, before this
        // case's file is made.
        QDir(folder() + QStringLiteral("Language")).removeRecursively();
        ASSERT_TRUE(QDir(m_dir.path()).mkpath(QStringLiteral("Language")));
        writeLanguage(QStringLiteral("Chinese.ini"), QStringLiteral("Chinese"),
                      QStringLiteral(u"IS_PAGE=页面\r\n"));
        c.make();
        writeSetting("[Setting]\r\nLanguage=English\r\n");
        LanguageCatalog catalog;
        catalog.selectLanguage(folder(), 0x0409);
        EXPECT_TRUE(catalog.languageFile().isEmpty()) << c.name;
        EXPECT_EQ(catalog.text(QStringLiteral("IS_PAGE")), QStringLiteral("Not found")) << c.name;
        EXPECT_TRUE(catalog.problems().contains(english))
            << c.name << ": " << catalog.problems().toStdString();
        // Only the language file is at fault; setting.ini is readable, so nothing is reported
        // about it.
        EXPECT_TRUE(catalog.settingProblem().isEmpty()) << c.name;
    }

    // Files that all hold other languages: the wanted one is named.
    QFile::remove(english);
    LanguageCatalog catalog;
    catalog.selectLanguage(folder(), 0x0409);
    // With no file holding the wanted language, the report names the language itself, in double
    // quotes, rather than a file path.
    EXPECT_TRUE(catalog.problems().contains(QStringLiteral("\"English\"")))
        << catalog.problems().toStdString();
}

// setting.ini that cannot be read: the language falls back to English, the operator hears
// which file, and the file is left as it is.
TEST_F(LanguageFolder, AnUnreadableSettingFileIsNamedAndLeftAsItIs)
{
    writeLanguage(QStringLiteral("English.ini"), QStringLiteral("English"),
                  QStringLiteral("IS_PAGE=Page\r\n"));
    const QString setting = folder() + QStringLiteral("setting.ini");
    // A FIFO where setting.ini should be: it exists but is not a regular file.
    ASSERT_EQ(::mkfifo(QFile::encodeName(setting).constData(), 0600), 0);

    LanguageCatalog catalog;
    // Locale 0x0804 would give Chinese on a first start; because setting.ini exists, the fallback
    // is English instead.
    catalog.selectLanguage(folder(), 0x0804);
    EXPECT_EQ(catalog.languageIndex(), LanguageCatalog::English);
    EXPECT_EQ(catalog.text(QStringLiteral("IS_PAGE")), QStringLiteral("Page"));
    // English.ini is usable, so only settingProblem names a file.
    EXPECT_TRUE(catalog.problems().isEmpty());
    EXPECT_TRUE(catalog.settingProblem().contains(setting)) << catalog.settingProblem().toStdString();
    // If a regular file stood here now, the saved name would have replaced the FIFO.
    EXPECT_EQ(QFileInfo(setting).isFile(), false) << "the FIFO was replaced";
    EXPECT_TRUE(QFileInfo::exists(setting));

    // A readable file clears what the last read said.
    ASSERT_TRUE(QFile::remove(setting));
    writeSetting("[Setting]\r\nLanguage=English\r\n");
    // loadLanguage with an empty name reads setting.ini again, and a successful read clears the
    // earlier settingProblem.
    EXPECT_TRUE(catalog.loadLanguage(QString()));
    EXPECT_TRUE(catalog.settingProblem().isEmpty());
}
