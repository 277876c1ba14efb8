// Programs the end-to-end tests compose in their own process (CProgramData::AddPage and the
// like) name their pages as the main program names them, from the language texts of the
// program folder in the language its runs start in. Without a catalogue every such page was
// named "Not found1", a name no program the operator makes carries. Linked into the tests
// that compose programs; the catalogue is a copy, so nothing is written into the program folder.
#include "LanguageCatalog.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <memory>

namespace {

class ProgramLanguage : public ::testing::Environment
{
public:
    void SetUp() override
    {
        m_folder = std::make_unique<QTemporaryDir>();
        ASSERT_TRUE(m_folder->isValid());
        const QDir program(QStringLiteral(LED_PROGRAM_DIR));
        QStringList files{QStringLiteral("setting.ini")};
        for (const QString& name : QDir(program.filePath(QStringLiteral("Language"))).entryList(QDir::Files))
            files << QStringLiteral("Language/") + name;
        ASSERT_TRUE(QDir(m_folder->path()).mkpath(QStringLiteral("Language")));
        for (const QString& name : files)
            ASSERT_TRUE(QFile::copy(program.filePath(name), m_folder->filePath(name))) << name.toStdString();
        m_catalog.selectLanguage(m_folder->path() + QLatin1Char('/'), 0x0409);
        ASSERT_FALSE(m_catalog.languageFile().isEmpty()) << m_catalog.problems().toStdString();
        LanguageCatalog::install(&m_catalog);
    }

    void TearDown() override
    {
        LanguageCatalog::install(nullptr);
        m_folder.reset();
    }

private:
    std::unique_ptr<QTemporaryDir> m_folder;
    LanguageCatalog m_catalog;
};

// gtest owns the environment.
[[maybe_unused]] ::testing::Environment* const programLanguage =
    ::testing::AddGlobalTestEnvironment(new ProgramLanguage);

} // namespace
