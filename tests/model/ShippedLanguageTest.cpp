/*
 * Collects every literal key that the program's sources pass to GetLanguageString. It then checks
 * each shipped language file (English, Chinese, Traditional): the file must start with the
 * UTF-16LE byte-order mark and give every key a non-empty text other than "Not found". The files
 * are copied into a temporary folder first, and the catalog is pointed at that copy, because
 * choosing a language writes setting.ini there.
 */
#include "LanguageCatalog.h"

#include <gtest/gtest.h>

#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>

namespace {

// Every key the program's sources look up with GetLanguageString("...").
QSet<QString> keysUsedInSources()
{
    // Captures the first quoted literal, bare or inside QStringLiteral, QLatin1String or QString:
    // GetLanguageString(QStringLiteral("IS_PAGE")) yields IS_PAGE. A key passed in a variable is
    // not seen.
    static const QRegularExpression lookup(QStringLiteral(
        R"(GetLanguageString\s*\(\s*(?:QStringLiteral|QLatin1String|QString)?\s*\(?\s*"([^"]+)\")"));
    QSet<QString> keys;
    const QString source = QStringLiteral(LED_SOURCE_DIR);
    for (const char* folder :
         {"platform", "common", "main", "playback", "lampsettings", "lamplayout", "cardwriter"}) {
        QDirIterator it(source + QLatin1Char('/') + QLatin1String(folder),
                        {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            QFile file(it.next());
            if (!file.open(QIODevice::ReadOnly))
                continue;
            const QString text = QString::fromUtf8(file.readAll());
            auto matches = lookup.globalMatch(text);
            while (matches.hasNext())
                keys.insert(matches.next().captured(1));
        }
    }
    return keys;
}

} // namespace

TEST(ShippedLanguageFiles, HoldEveryKeyTheProgramLooksUp)
{
    const QSet<QString> keys = keysUsedInSources();
    // Guards against a scan that matches nothing, which would let the loops below pass with no key
    // checked.
    ASSERT_TRUE(keys.contains(QStringLiteral("IS_PAGE"))) << "the source scan found nothing";

    // The lookup saves its choice in setting.ini: work on a copy of the program folder's files.
    QTemporaryDir copy;
    ASSERT_TRUE(QDir(copy.path()).mkpath(QStringLiteral("Language")));
    const QString programFolder = copy.path() + QLatin1Char('/');
    for (const char* language : {"English", "Chinese", "Traditional"}) {
        const QString name = QStringLiteral("Language/%1.ini").arg(QLatin1String(language));
        QFile file(QStringLiteral(LED_PROGRAM_DIR "/") + name);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << file.fileName().toStdString();
        EXPECT_EQ(file.read(2), QByteArray("\xFF\xFE", 2)) << language << " is not UTF-16LE with its mark";
        file.close();
        ASSERT_TRUE(file.copy(programFolder + name));
    }
    for (const char* language : {"English", "Chinese", "Traditional"}) {
        // A fresh catalog for each language, so no text loaded for one language can answer for
        // another.
        LanguageCatalog catalog;
        catalog.selectLanguage(programFolder, 0x0409);
        ASSERT_TRUE(catalog.loadLanguage(QLatin1String(language))) << language;
        for (const QString& key : keys) {
            const QString text = catalog.text(key);
            EXPECT_NE(text, QStringLiteral("Not found")) << language << ": " << key.toStdString();
            EXPECT_FALSE(text.isEmpty()) << language << ": " << key.toStdString();
        }
    }
}
