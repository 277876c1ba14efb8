// The three programs show Qt's own texts (its boxes' buttons, its dialogs) in their language:
// Corvane in the one chosen, Pelmark and Sorbeck in Chinese, from Qt's catalogue of it. Without
// the catalogue each starts all the same, Qt's texts English, and says so once.
#include "ChildRun.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QLibraryInfo>

namespace {

struct Program
{
    const char* name;
    const char* language;  // Corvane's choice in setting.ini; null: the program's own
    const char* catalogue; // Qt's catalogue it takes; null: none (English)
    const char* running;   // what it says once it runs
    const char* closed;    // what it says of a close by a signal once it ran; null: nothing
};

const Program kPrograms[] = {
    {"corvane", "Chinese", "qtbase_zh_CN.qm", "corvane.frame: welcome box shown", nullptr},
    {"corvane", "Traditional", "qtbase_zh_TW.qm", "corvane.frame: welcome box shown", nullptr},
    {"corvane", "English", nullptr, "corvane.frame: welcome box shown", nullptr},
    {"pelmark", nullptr, "qtbase_zh_CN.qm", "pelmark.window: new project dialog", nullptr},
    // Sorbeck says nothing while it runs: what it says of the close shows that it ran.
    {"sorbeck", nullptr, "qtbase_zh_CN.qm", "platform.translations",
     "sorbeck.close: close requested: no card write in progress"},
};

const QByteArray kTaken = "platform.translations: Qt's own texts from ";
const QByteArray kMissing = "platform.translations: Qt's own texts stay English: ";

// A run of `program` whose log says which catalogue it took; Corvane's language chosen first.
::testing::AssertionResult prepare(ChildRun& run, const Program& program)
{
    const ::testing::AssertionResult prepared = run.prepare();
    if (!prepared || !program.language)
        return prepared;
    QFile setting(run.path(QStringLiteral("bin/setting.ini")));
    if (!setting.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        setting.write(QByteArray("[Setting]\nLanguage=") + program.language + '\n') < 0)
        return ::testing::AssertionFailure() << "setting.ini not written";
    return ::testing::AssertionSuccess();
}

ChildRun::Setup setup()
{
    return ChildRun::Setup()
        .withFolders({QStringLiteral("config/Tavisco"), QStringLiteral("no-translations")})
        .workingIn(QStringLiteral("work"))
        .logging(QStringLiteral("platform.translations.debug=true;corvane.frame.info=true;"
                                "pelmark.window.debug=true"));
}

// Starts the run's program and waits until its window runs; then closes it as a close signal
// does, which must end it cleanly.
::testing::AssertionResult startAndClose(ChildRun& run, const Program& program)
{
    ::testing::AssertionResult result = run.start(QLatin1String(program.name));
    if (!result)
        return result;
    if (!run.waitForOutput(program.running))
        return ::testing::AssertionFailure() << program.name << " did not run\n"
                                             << run.output().toStdString();
    result = run.terminate();
    if (result && program.closed && !run.output().contains(program.closed))
        return ::testing::AssertionFailure() << program.name << " did not run\n"
                                             << run.output().toStdString();
    return result;
}

} // namespace

TEST(QtTextsRun, EachProgramTakesQtsCatalogueOfItsLanguage)
{
    const QString translations = QLibraryInfo::location(QLibraryInfo::TranslationsPath);
    if (!QFile::exists(translations + QStringLiteral("/qtbase_zh_CN.qm")))
        GTEST_SKIP() << "Qt's translations (qttranslations5-l10n, scripts/setup) are not installed";
    for (const Program& program : kPrograms) {
        SCOPED_TRACE(std::string(program.name) + " " + (program.language ? program.language : ""));
        ChildRun run(setup());
        ASSERT_TRUE(prepare(run, program));
        ASSERT_TRUE(startAndClose(run, program));
        const QByteArray output = run.output();
        if (program.catalogue)
            EXPECT_TRUE(output.contains(kTaken + QFile::encodeName(translations) + '/' + program.catalogue))
                << output.toStdString();
        else
            EXPECT_FALSE(output.contains("platform.translations")) << output.toStdString();
        EXPECT_FALSE(output.contains(kMissing)) << output.toStdString();
    }
}

TEST(QtTextsRun, WithoutQtsCatalogueEachProgramStartsAndSaysSoOnce)
{
    for (const Program& program : kPrograms) {
        if (!program.catalogue)
            continue;
        SCOPED_TRACE(std::string(program.name) + " " + (program.language ? program.language : ""));
        ChildRun run(setup());
        ASSERT_TRUE(prepare(run, program));
        // Qt's folders for the copy of the program folder: its plug-ins where Qt keeps them, its
        // translations in an empty folder.
        const QString empty = run.path(QStringLiteral("no-translations"));
        QFile conf(run.path(QStringLiteral("bin/qt.conf")));
        ASSERT_TRUE(conf.open(QIODevice::WriteOnly));
        conf.write(
            "[Paths]\nPlugins=" + QFile::encodeName(QLibraryInfo::location(QLibraryInfo::PluginsPath)) +
            "\nTranslations=" + QFile::encodeName(empty) + '\n');
        conf.close();

        ASSERT_TRUE(startAndClose(run, program));
        const QByteArray output = run.output();
        const QByteArray said = kMissing + QFile::encodeName(empty) + '/' + program.catalogue;
        EXPECT_EQ(output.count(kMissing), 1) << output.toStdString();
        EXPECT_TRUE(output.contains(said)) << output.toStdString();
        EXPECT_FALSE(output.contains(kTaken)) << output.toStdString();
    }
}
