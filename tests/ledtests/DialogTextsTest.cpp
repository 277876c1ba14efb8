/*
 * Checks that every dialog caption, every label or button with text, the fixed message keys and
 * every menu command key have an entry in each of the three shipped language files. The files are
 * copied into a temporary folder that the catalog is pointed at. All nine dialogs are built once,
 * and their controls are then looked up again for each language.
 */
#include "CFadeTestDlg.h"
#include "CGrayTestDlg.h"
#include "CSetGridDlg.h"
#include "CSetPositionDlg.h"
#include "CSetSingleColorDlg.h"
#include "CTestChlAutoDlg.h"
#include "CTestChlDotDlg.h"
#include "CTestLightCountDlg.h"
#include "DialogTestSupport.h"
#include "LanguageCatalog.h"
#include "LedTestCommands.h"
#include "Localize.h"

#include <QAbstractButton>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QSet>
#include <QTemporaryDir>

namespace {

using DialogTexts = DialogFixture;

// Every caption, label and button text of the dialogs, every menu item and every message
// they show has a text in each shipped language.
TEST_F(DialogTexts, EveryTextHasAKeyInEachLanguage)
{
    // The catalog expects a Language subfolder under the folder it is given, so the shipped .ini
    // files are copied into that layout.
    QTemporaryDir copy;
    ASSERT_TRUE(QDir(copy.path()).mkpath(QStringLiteral("Language")));
    const QString folder = copy.path() + QLatin1Char('/');
    for (const char* language : {"English", "Chinese", "Traditional"}) {
        const QString name = QStringLiteral("Language/%1.ini").arg(QLatin1String(language));
        ASSERT_TRUE(QFile::copy(QStringLiteral(LED_PROGRAM_DIR "/") + name, folder + name)) << language;
    }

    std::vector<std::unique_ptr<LedTestDialog>> dialogs;
    dialogs.push_back(std::make_unique<CSetSingleColorDlg>(m_host, nullptr));
    dialogs.push_back(std::make_unique<CSetPositionDlg>(m_host, nullptr));
    dialogs.push_back(std::make_unique<CSetGridDlg>(m_host, nullptr));
    dialogs.push_back(std::make_unique<CSetShadowDlg>(m_host, nullptr));
    dialogs.push_back(std::make_unique<CSetShadow2Dlg>(m_host, nullptr));
    dialogs.push_back(std::make_unique<CGrayTestDlg>(m_host, nullptr));
    dialogs.push_back(std::make_unique<CTestChlAutoDlg>(m_host, nullptr));
    dialogs.push_back(std::make_unique<CTestChlDotDlg>(m_host, nullptr));
    dialogs.push_back(std::make_unique<CTestLightCountDlg>(m_host, nullptr));
    // Numbers and signs that read the same in every language.
    const QSet<int> figures = {CTestChlAutoDlg::IDC_PLUS, CTestChlAutoDlg::IDC_MINUS,
                               CTestChlAutoDlg::IDC_CURRENT};

    for (const char* language : {"English", "Chinese", "Traditional"}) {
        LanguageCatalog catalog;
        catalog.selectLanguage(folder, 0x0409);
        ASSERT_TRUE(catalog.loadLanguage(QLatin1String(language))) << language;
        for (const auto& dialog : dialogs) {
            // Captions are looked up as IDD<dialog id>_Title.
            const int id = dialog->dialogId();
            EXPECT_FALSE(catalog.dialogText(QStringLiteral("IDD%1_Title").arg(id)).isEmpty())
                << language << " " << id;
            for (QWidget* control : dialog->findChildren<QWidget*>()) {
                bool hasId = false;
                // The control id comes from a widget property; hasId tells a real 0 apart from a
                // missing property.
                const int controlId = control->property(kControlIdProperty).toInt(&hasId);
                QString text;
                if (auto* label = qobject_cast<QLabel*>(control))
                    text = label->text();
                else if (auto* button = qobject_cast<QAbstractButton*>(control))
                    text = button->text();
                // Only labels and buttons with non-empty text are checked; other widgets, and the
                // figures above, are skipped.
                if (text.isEmpty() || figures.contains(controlId))
                    continue;
                // A texted control without an id could never be translated, so this stops the test
                // at once.
                ASSERT_TRUE(hasId) << id << " " << text.toStdString() << " has no control id";
                // The key joins the dialog and control ids, so dialog 130 with control 1514 is
                // looked up as IDD130_1514.
                EXPECT_FALSE(catalog.dialogText(QStringLiteral("IDD%1_%2").arg(id).arg(controlId)).isEmpty())
                    << language << " IDD" << id << "_" << controlId;
            }
        }
        // Message and menu keys are looked up with text(), and a missing key is detected by its
        // "Not found" result.
        std::vector<QString> keys = {QStringLiteral("TEST"), QStringLiteral("EFFECT"),
                                     QStringLiteral("IS_PLAYINGISNOTTEST"), QStringLiteral("IS_PAUSE"),
                                     QStringLiteral("IS_CONTINUE")};
        for (const LedTestCommands::Item& item : LedTestCommands::kItems)
            keys.push_back(QLatin1String(item.key));
        for (const QString& key : keys)
            EXPECT_NE(catalog.text(key), QStringLiteral("Not found")) << language << " " << key.toStdString();
    }
}

} // namespace
