/*
 * Checks that LocalizeDialog, LocalizeFormView and the about box take their texts from the
 * installed LanguageCatalog. A dialog number n gives the key IDDn_Title for the window caption,
 * and IDDn_<control id> for each direct child given a control id by setControlId. The fixture
 * writes one English language file, selects it, and installs the catalog for the whole process in
 * SetUp. TearDown uninstalls it before the catalog is destroyed.
 */
#include "Localize.h"
#include "AboutDlg.h"
#include "LanguageCatalog.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>

namespace {

// A language folder with one English file, installed as the current language.
class Localize : public ::testing::Test
{
protected:
    // The file is written like the shipped ones: the FF FE mark, then the UTF-16 text, with keys
    // for dialogs 300 and 100.
    void SetUp() override
    {
        ASSERT_TRUE(QDir(m_dir.path()).mkpath(QStringLiteral("Language")));
        const QString text =
            QStringLiteral("[Setting]\r\nLanguage=English\r\n[String]\r\n"
                           "IDD300_Title=Translated caption\r\n"
                           "IDD300_10=Label\\ntwo\r\n"
                           "IDD300_11=\r\n"
                           "IDD300_12=Group\r\n"
                           "IDD300_13=Inner\r\n"
                           "IDD300_14=Check\r\n"
                           "IDD100_Title=About it\r\nIDD100_1001=Name line\r\nIDD100_1=Close\r\n");
        QFile file(m_dir.path() + QStringLiteral("/Language/English.ini"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("\xFF\xFE", 2);
        file.write(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
        file.close();
        // No setting.ini exists and 0x0409 leads to English, so English.ini is chosen and the name
        // is saved.
        m_catalog.selectLanguage(m_dir.path() + QLatin1Char('/'), 0x0409);
        // Stops the test early if no file was found, since every later check would then see
        // untranslated texts.
        ASSERT_FALSE(m_catalog.languageFile().isEmpty());
        LanguageCatalog::install(&m_catalog);
    }
    // The installed pointer refers to m_catalog, which is destroyed with the fixture, so it is
    // cleared first.
    void TearDown() override { LanguageCatalog::install(nullptr); }

    QTemporaryDir m_dir;
    LanguageCatalog m_catalog;
};

} // namespace

TEST_F(Localize, CaptionAndDirectChildrenByControlId)
{
    QWidget dialog;
    dialog.setWindowTitle(QStringLiteral("Resource caption"));
    auto* label = new QLabel(QStringLiteral("resource label"), &dialog);
    setControlId(label, 10);
    auto* empty = new QPushButton(QStringLiteral("resource button"), &dialog);
    setControlId(empty, 11); // present but empty: keeps its text
    auto* group = new QGroupBox(QStringLiteral("resource group"), &dialog);
    setControlId(group, 12);
    auto* inner = new QLabel(QStringLiteral("inner resource"), group); // not a direct child
    setControlId(inner, 13);
    auto* check = new QCheckBox(QStringLiteral("resource check"), &dialog);
    setControlId(check, 14);
    auto* noId = new QLabel(QStringLiteral("no id"), &dialog);
    auto* missing = new QLabel(QStringLiteral("missing key"), &dialog);
    setControlId(missing, 99);

    // Dialog number 300 selects keys IDD300_Title and IDD300_<id>.
    LocalizeDialog(&dialog, 300);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Translated caption"));
    EXPECT_EQ(label->text(), QStringLiteral("Label\\ntwo")); // no line-break replacement
    EXPECT_EQ(empty->text(), QStringLiteral("resource button"));
    EXPECT_EQ(group->title(), QStringLiteral("Group"));
    // IDD300_13 exists, but the label's parent is the group box, not the dialog, so it is not
    // translated.
    EXPECT_EQ(inner->text(), QStringLiteral("inner resource"));
    EXPECT_EQ(check->text(), QStringLiteral("Check"));
    EXPECT_EQ(noId->text(), QStringLiteral("no id"));
    // Control id 99 has no IDD300_99 key, so the resource text stays.
    EXPECT_EQ(missing->text(), QStringLiteral("missing key"));

    // Without a caption key the caption stays.
    QWidget other;
    other.setWindowTitle(QStringLiteral("kept"));
    // No IDD101_Title key exists, so the caption is kept rather than replaced by "Not found".
    LocalizeFormView(&other, 101);
    EXPECT_EQ(other.windowTitle(), QStringLiteral("kept"));
}

TEST_F(Localize, AboutBoxTranslatesItself)
{
    // Construction alone must translate the box from the IDD100 keys; the test calls nothing else.
    CAboutDlg about;
    EXPECT_EQ(about.windowTitle(), QStringLiteral("About it"));
    QStringList texts;
    for (QLabel* label : about.findChildren<QLabel*>(QString(), Qt::FindDirectChildrenOnly))
        texts << label->text();
    for (QPushButton* button : about.findChildren<QPushButton*>(QString(), Qt::FindDirectChildrenOnly))
        texts << button->text();
    // Labels come first, then buttons, so exactly one direct label with IDD100_1001 and one direct
    // button with IDD100_1 are expected.
    EXPECT_EQ(texts, (QStringList{QStringLiteral("Name line"), QStringLiteral("Close")}));
}
