#include "QtTranslations.h"
#include "QtOwnTexts.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <vector>

namespace {

std::vector<QString> g_warnings;

void keepWarnings(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    if (type == QtWarningMsg && QByteArray(context.category) == "platform.translations")
        g_warnings.push_back(text);
}

} // namespace

// The box's buttons read as the catalogue of the language has them while its translations are
// installed, and English again once they are gone.
TEST(QtTranslations, AMessageBoxReadsTheLanguageOfTheInstalledCatalogue)
{
    for (const char* name : {QtTranslations::SimplifiedChinese, QtTranslations::TraditionalChinese}) {
        SCOPED_TRACE(name);
        const QString locale = QString::fromLatin1(name);
        if (!QFileInfo::exists(QtTranslations::catalogueFile(locale)))
            GTEST_SKIP() << "Qt's translations (qttranslations5-l10n, scripts/setup) are not installed";
        const QString expected = QtOwnTexts::yesInCatalogue(locale);
        ASSERT_FALSE(expected.isEmpty()) << "the catalogue does not translate Yes";
        ASSERT_NE(expected, QStringLiteral("&Yes"));
        {
            const QtTranslations translations(locale);
            EXPECT_TRUE(translations.isInstalled());
            EXPECT_EQ(QtOwnTexts::yesButton().toStdString(), expected.toStdString());
        }
        EXPECT_EQ(QtOwnTexts::yesButton().toStdString(), "&Yes");
    }
}

// Without a catalogue that holds texts Qt's texts stay English, and the catalogue is logged once,
// by its name.
TEST(QtTranslations, WithoutAUsableCatalogueQtsTextsStayEnglishAndItIsLoggedOnce)
{
    const struct
    {
        const char* name;
        bool present;
        QByteArray contents;
    } cases[] = {
        {"no catalogue", false, QByteArray()},
        {"a file that is no catalogue", true, "not a catalogue"},
        // A catalogue's magic number alone: a catalogue without texts (Qt's own for English).
        {"a catalogue without texts", true, QByteArray::fromHex("3cb86418caef9c95cd211cbf60a1bddd")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir folder;
        ASSERT_TRUE(folder.isValid());
        const QString locale = QString::fromLatin1(QtTranslations::SimplifiedChinese);
        const QString file = QtTranslations::catalogueFile(locale, folder.path());
        if (c.present) {
            QFile out(file);
            ASSERT_TRUE(out.open(QIODevice::WriteOnly));
            ASSERT_EQ(out.write(c.contents), c.contents.size());
        }
        g_warnings.clear();
        const QtMessageHandler previous = qInstallMessageHandler(keepWarnings);
        {
            const QtTranslations translations(locale, folder.path());
            EXPECT_FALSE(translations.isInstalled());
            EXPECT_EQ(QtOwnTexts::yesButton().toStdString(), "&Yes");
        }
        qInstallMessageHandler(previous);
        ASSERT_EQ(g_warnings.size(), 1u);
        EXPECT_TRUE(g_warnings.front().contains(folder.path() + QStringLiteral("/qtbase_zh_CN.qm")))
            << g_warnings.front().toStdString();
    }
}
