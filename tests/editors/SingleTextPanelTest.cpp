/*
 * Tests the single-text window panel: loading an item into its controls, each control writing the
 * item back and refreshing the preview, text read from a file, a background picture, and how font
 * state carries between windows. Preview checks read lastPreview(), the record most recently sent
 * for display, so each assertion sees the effect of the control touched just before it. One test
 * calls PanelPreview::singleLineText directly, to check that a FIFO named as the text file cannot
 * stall the preview.
 */
#include "PanelFixture.h"

#include "CProgramSingleTextDlg.h"

#include "PanelLists.h"
#include "PanelPreview.h"
#include "StandInFiles.h"

#include <QGuiApplication>
#include <QRadioButton>
#include <QScreen>
#include <QTemporaryDir>

namespace {

using SingleTextPanel = PanelFixture;

TEST_F(SingleTextPanel, LoadsTheItemIntoItsControls)
{
    addWindow(KindSingleText);
    editItem(0, 0, [](PLAYITEMINFO& item) {
        item.strText = QStringLiteral("Hello");
        item.nEffect = 13;
        item.nSpeed = 7;
        item.nStayTime = 33;
        item.crBack = 0x112233;
        item.bTransparent = 1;
        item.lfFont.lfWeight = 700;
    });
    // Selecting the page and then the item makes the panel reload from the item just edited.
    view.SelectTreeItem(0, -1);
    view.SelectTreeItem(0, 0);
    PropertyPanel& panel = *panels->windowPanel(KindSingleText);
    EXPECT_EQ(panel.control<QLineEdit>(CProgramSingleTextDlg::IDC_TEXT)->text(), QStringLiteral("Hello"));
    EXPECT_EQ(panel.control<QComboBox>(CProgramSingleTextDlg::IDC_EFFECT)->currentIndex(), 13);
    EXPECT_EQ(panel.control<QLineEdit>(CProgramSingleTextDlg::IDC_SPEED)->text(), QStringLiteral("7"));
    EXPECT_EQ(panel.control<QLineEdit>(CProgramSingleTextDlg::IDC_STAY)->text(), QStringLiteral("33"));
    EXPECT_EQ(panel.color(CProgramSingleTextDlg::IDC_BACKCOLOR), 0x112233u);
    EXPECT_TRUE(panel.control<QCheckBox>(CProgramSingleTextDlg::IDC_TRANSPARENT)->isChecked());
    // The bold toggle keeps its state; the loaded font is kept and saved as it was.
    EXPECT_FALSE(panel.control<CButtonST>(CProgramSingleTextDlg::IDC_BOLD)->GetCheck());
    EXPECT_EQ(item().lfFont.lfWeight, 700);
    // The preview shows the text opaque, with its effect.
    EXPECT_EQ(text(lastPreview().record), QStringLiteral("Hello"));
    // The preview's effect number is the item's plus 4000: 13 here gives 4013, and 43 in the next
    // test gives 4043.
    EXPECT_EQ(lastPreview().record.effectBlock.nEffect, 4013);
    EXPECT_EQ(lastPreview().record.effectBlock.nStay, 33);
    // The item's transparency does not reach the preview: the record holds 0 while the item holds
    // 1.
    EXPECT_EQ(lastPreview().record.effectBlock.bTransparent, 0);
}

TEST_F(SingleTextPanel, EachKindOfControlWritesTheItemAndReplaysIt)
{
    PropertyPanel& panel = addWindow(KindSingleText);
    type(panel.control<QLineEdit>(CProgramSingleTextDlg::IDC_TEXT), QStringLiteral("Sale today"));
    EXPECT_EQ(item().strText, QStringLiteral("Sale today"));
    EXPECT_EQ(text(lastPreview().record), QStringLiteral("Sale today"));

    choose(panel.control<QComboBox>(CProgramSingleTextDlg::IDC_EFFECT), 43); // "IS_FADE_IN"
    EXPECT_EQ(item().nEffect, 43);
    EXPECT_EQ(lastPreview().record.effectBlock.nEffect, 4043);

    type(panel.control<QLineEdit>(CProgramSingleTextDlg::IDC_SPEED), QStringLiteral("25"));
    type(panel.control<QLineEdit>(CProgramSingleTextDlg::IDC_STAY), QStringLiteral("40"));
    EXPECT_EQ(item().nSpeed, 25);
    EXPECT_EQ(item().nStayTime, 40);
    EXPECT_EQ(lastPreview().record.effectBlock.nSpeed, 25);

    prompter.answerColor(QColor(255, 0, 0));
    panel.control<CButtonST>(CProgramSingleTextDlg::IDC_TEXTCOLOR)->click();
    // The dialog's pure red arrives as 0x0000FF, because the stored colour keeps red in the lowest
    // byte.
    EXPECT_EQ(item().crText, 0x0000FFu);
    EXPECT_EQ(lastPreview().record.effectBlock.crText, 0x0000FFu);

    panel.control<QCheckBox>(CProgramSingleTextDlg::IDC_TRANSPARENT)->click();
    EXPECT_EQ(item().bTransparent, 1);
    EXPECT_EQ(lastPreview().record.effectBlock.bTransparent, 0);

    panel.control<CButtonST>(CProgramSingleTextDlg::IDC_BOLD)->click();
    EXPECT_EQ(item().lfFont.lfWeight, 700);
    // The height follows the screen's logical pixels per inch (-16 for 12 points at 96).
    const int dpi = qRound(QGuiApplication::primaryScreen()->logicalDotsPerInchY());
    panel.control<QComboBox>(CProgramSingleTextDlg::IDC_FONT_SIZE)->setCurrentText(QStringLiteral("20"));
    // fontHeight converts points to the stored height for this screen's DPI, so the test holds on
    // any display.
    EXPECT_EQ(item().lfFont.lfHeight, PanelLists::fontHeight(20, dpi));
    panel.control<QComboBox>(CProgramSingleTextDlg::IDC_FONT_SIZE)->setCurrentText(QStringLiteral("200"));
    EXPECT_EQ(item().lfFont.lfHeight, PanelLists::fontHeight(20, dpi)); // outside 8..128: unchanged
    EXPECT_EQ(lastPreview().record.effectBlock.nTextKind, 3);
    // The preview record carries text kind 3 and a font handle; only that the handle is set is
    // checked.
    EXPECT_NE(lastPreview().record.effectBlock.hFont, 0u);
}

TEST_F(SingleTextPanel, TheTextFromAFileIsItsFirstLineAndASpace)
{
    PropertyPanel& panel = addWindow(KindSingleText);
    const QString path = m_dir.filePath(QStringLiteral("news.txt"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Lines end in CRLF, so the preview must drop the line break as well as the second line.
    file.write("ABC\r\nDEF\r\n");
    file.close();
    prompter.answerOpenFile(path);
    panel.control<QPushButton>(CProgramSingleTextDlg::IDC_TEXTFILE_BROWSE)->click();
    // Browse first, then switch the source to the file; the preview then reads it and gives "ABC"
    // plus a space.
    panel.control<QRadioButton>(CProgramSingleTextDlg::IDC_SOURCE_FILE)->click();
    EXPECT_EQ(item().bTextFromFile, 1);
    EXPECT_EQ(item().strTextFile, path);
    EXPECT_EQ(text(lastPreview().record), QStringLiteral("ABC "));
    // Switching back replays the typed text at once.
    panel.control<QRadioButton>(CProgramSingleTextDlg::IDC_SOURCE_TEXT)->click();
    EXPECT_EQ(item().bTextFromFile, 0);
    EXPECT_EQ(text(lastPreview().record), item().strText);
    // A file that cannot be read previews one space.
    type(panel.control<QLineEdit>(CProgramSingleTextDlg::IDC_TEXTFILE),
         m_dir.filePath(QStringLiteral("gone.txt")));
    // The typed path, which does not exist, has replaced the browsed one before the source is
    // switched back to the file.
    panel.control<QRadioButton>(CProgramSingleTextDlg::IDC_SOURCE_FILE)->click();
    EXPECT_EQ(text(lastPreview().record), QStringLiteral(" "));
}

// A FIFO named as the text file previews one space at once instead of holding the
// user-interface thread in open().
TEST(PanelPreview, ATextFileThatIsAFifoPreviewsASpaceAtOnce)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    // The item is built by hand with no panel, so only singleLineText is under test.
    PLAYITEMINFO item;
    item.nKind = KindSingleText;
    item.bTextFromFile = 1;
    item.strTextFile = folder.filePath(QStringLiteral("news.txt"));
    ASSERT_TRUE(makeFifo(item.strTextFile));
    QString text;
    // Bounds the call at 10 seconds, since opening a FIFO for reading with no writer would
    // otherwise wait.
    ASSERT_TRUE(returnsWithin(std::chrono::seconds(10), [&] { text = PanelPreview::singleLineText(item); }))
        << "the preview was held";
    EXPECT_EQ(text, QStringLiteral(" "));
}

TEST_F(SingleTextPanel, ABackgroundPictureGoesWithThePreview)
{
    PropertyPanel& panel = addWindow(KindSingleText);
    // LED_SOURCE_DIR is a macro joined to the sample path by literal string concatenation.
    const QString picture = QStringLiteral(LED_SOURCE_DIR "/resources/samples/sample.bmp");
    prompter.answerOpenFile(picture);
    panel.control<QPushButton>(CProgramSingleTextDlg::IDC_PICTURE_BROWSE)->click();
    EXPECT_EQ(item().strBackPicture, picture);
    EXPECT_EQ(lastPreview().record.effectBlock.bBackPicture, 1);
    // A loaded picture handle goes with the flag, not just the path.
    EXPECT_NE(lastPreview().record.effectBlock.hPicture, 0u);
    choose(panel.control<QComboBox>(CProgramSingleTextDlg::IDC_PICTURE_MODE), 2);
    EXPECT_EQ(item().nPictureMode, 2);
    EXPECT_EQ(lastPreview().record.effectBlock.nPictureFit, 2);
}

TEST_F(SingleTextPanel, AnotherWindowKeepsTheFontControlsButUsesItsOwnFont)
{
    PropertyPanel& panel = addWindow(KindSingleText);
    panel.control<CButtonST>(CProgramSingleTextDlg::IDC_BOLD)->click();
    addWindow(KindSingleText);
    editItem(1, 0, [](PLAYITEMINFO& item) { item.lfFont.lfItalic = 1; });
    // Bold was clicked while the first window's item was selected; the second item has italic set
    // in its own font.
    view.SelectTreeItem(0, 0);
    view.SelectTreeItem(0, 1);
    // The bold toggle stays down after the switch, yet the second item's weight is not bold: its
    // font is loaded as stored.
    EXPECT_TRUE(panel.control<CButtonST>(CProgramSingleTextDlg::IDC_BOLD)->GetCheck());
    EXPECT_EQ(item(1).lfFont.lfItalic, 1);
    EXPECT_NE(item(1).lfFont.lfWeight, 700);
}

} // namespace
