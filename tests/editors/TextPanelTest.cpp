#include "PanelFixture.h"

#include "CProgramTextDlg.h"
#include "CTextEditDlg.h"
#include "DrawingObjects.h"
#include "FileModes.h"
#include "ItemAttribute.h"
#include "RtfReader.h"
#include "StandInFiles.h"
#include "Surface.h"
#include "TextPagePreview.h"

#include <QBuffer>
#include <QClipboard>
#include <QDateTime>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QListWidget>
#include <QMimeData>
#include <QPixmap>
#include <QTextBlock>
#include <QTextEdit>
#include <QUrl>

namespace {

using Editor = CTextEditDlg;

constexpr int kSize48 = 15;                    // position of 48 in the size list
const QString kBlock = QString(QChar(0x2588)); // a solid glyph: its pixels do not depend on the face

class TextPanel : public PanelFixture
{
protected:
    void SetUp() override
    {
        PanelFixture::SetUp();
        panel().setPageFolder(m_pages.path());
        // Each editor the panel opens runs this script instead of a modal loop.
        panel().setEditorRunner([this](Editor& editor) {
            positions.push_back(editor.itemIndex());
            if (script)
                script(editor);
            editor.OnClose();
        });
    }

    CProgramTextDlg& panel() { return *static_cast<CProgramTextDlg*>(panels->windowPanel(KindText)); }

    QStringList entries()
    {
        QStringList texts;
        for (int i = 0; i < panel().pageList()->count(); ++i)
            texts << panel().pageList()->item(i)->text();
        return texts;
    }
    QStringList names(int window = 0)
    {
        QStringList out;
        for (int i = 0; i < view.program().GetItemCount(0, window); ++i)
            out << item(window, i).strPath;
        return out;
    }
    void selectWindow(int window) { view.SelectTreeItem(0, window); }
    // A page typed in the editor: `text` in size 48, on the default black background.
    void addPage(const QString& text)
    {
        script = [text](Editor& editor) {
            choose(static_cast<QComboBox*>(editor.control(Editor::IDC_FONT_SIZE)), kSize48);
            editor.textEdit()->insertPlainText(text);
        };
        panel().control<QPushButton>(CProgramTextDlg::IDC_ADD)->click();
        script = nullptr;
    }
    void select(int row) { panel().pageList()->setCurrentRow(row); }
    QString pageText(int window, int index)
    {
        QString text;
        script = [&text](Editor& editor) { text = editor.textEdit()->toPlainText(); };
        selectWindow(window);
        panel().OpenEditor(index);
        script = nullptr;
        return text;
    }
    static std::shared_ptr<Surface> picture(HBITMAP bitmap) { return DrawingObjects::bitmap(bitmap); }

    QTemporaryDir m_pages;
    std::function<void(Editor&)> script;
    std::vector<int> positions;
};

// Add opens the editor on the new page; what is typed there is rendered into the item's
// picture, which the play engine hands the text window; closing writes the page file.
TEST_F(TextPanel, TheEditorsPageIsWrittenAndPlayed)
{
    addWindow(KindText);
    playedPreviews().clear();
    addPage(kBlock);
    ASSERT_EQ(view.program().GetItemCount(0, 0), 1);
    EXPECT_EQ(positions, std::vector<int>{0});
    EXPECT_EQ(entries(), QStringList{GetLanguageString(QStringLiteral("IS_TEXT"))});
    const PLAYITEMINFO page = item();
    EXPECT_EQ(page.nKind, KindText);
    EXPECT_TRUE(RichTextPageFiles::isKey(page.strReserved));

    // The page file holds the text.
    QByteArray rtf;
    ASSERT_EQ(panel().pageFiles().load(page.strReserved, 0, rtf), RichTextPageFiles::Source::Keyed);
    QTextDocument document;
    ASSERT_TRUE(RtfReader::read(rtf, document).usable());
    EXPECT_EQ(document.toPlainText(), kBlock);

    // Typing previewed at once, on the text-and-effect player.
    ASSERT_FALSE(playedPreviews().empty());
    EXPECT_EQ(lastPreview().kind, 1);
    EXPECT_EQ(lastPreview().record.effectBlock.nPictureFit, 4);
    EXPECT_EQ(lastPreview().record.effectBlock.bBackPicture, 1);

    // What the window plays: the engine's record for the item carries a copy of the page.
    WINDOWATTRIBUTE record{};
    const ItemPlan plan = fillItemAttribute(record, windowRecord(), page, page);
    ASSERT_EQ(plan.player, ItemPlan::Player::Text);
    const std::shared_ptr<Surface> shown = picture(record.effectBlock.hPicture);
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->width(), 100);
    EXPECT_EQ(shown->height(), 100);
    EXPECT_EQ(shown->colourAt(95, 95), 0x000000u); // the black background
    EXPECT_EQ(shown->colourAt(8, 30), 0xFFFFFFu);  // the white block, from the top-left corner
    EXPECT_EQ(shown->colourAt(90, 30), 0x000000u); // beside it
    for (std::uint32_t object : plan.madeObjects)
        DrawingObjects::deleteObject(object);
}

// The page's preview is prepared in the background from the page as it was asked for: a new
// rendering meanwhile (the editor deletes the old picture at once) neither blanks nor changes it.
TEST_F(TextPanel, APagePreviewShowsThePictureItWasAskedFor)
{
    addWindow(KindText);
    addPage(kBlock);
    settlePreviews();
    const QImage asked = picture(item().hBitmap)->image().copy();
    QImage shown;
    view.previews().setPlayObserver([&shown](int, const WINDOWATTRIBUTE& record) {
        const std::shared_ptr<Surface> surface = DrawingObjects::bitmap(record.effectBlock.hPicture);
        shown = surface ? surface->image().copy() : QImage();
    });
    HeldPreparations preparations(view.previews());
    ASSERT_TRUE(
        TextPagePreview::play(view.previews(), view.program(), 0, 0, 0, TextPagePreview::Stop::AllPlayers));
    ASSERT_TRUE(preparations.waitForStarts(1));
    QImage red(asked.size(), QImage::Format_RGB32);
    red.fill(Qt::red);
    const HBITMAP rendered = DrawingObjects::adoptBitmap(std::make_shared<Surface>(red));
    HBITMAP old = kNoHandle;
    editItem(0, 0, [&](PLAYITEMINFO& page) {
        old = page.hBitmap;
        page.hBitmap = rendered;
    });
    DrawingObjects::deleteObject(old);

    preparations.release();
    settlePreviews();
    EXPECT_FALSE(shown.isNull()) << "the page's picture was gone when the preview was prepared";
    EXPECT_EQ(shown, asked);
}

TEST_F(TextPanel, AReopenedPageShowsItsTextAndBackground)
{
    addWindow(KindText);
    prompter.answerColor(QColor(255, 0, 0));
    script = [](Editor& editor) {
        editor.textEdit()->insertPlainText(QStringLiteral("红 text"));
        static_cast<CButtonST*>(editor.control(Editor::IDC_BACKCOLOR))->click();
    };
    panel().control<QPushButton>(CProgramTextDlg::IDC_ADD)->click();
    script = nullptr;
    EXPECT_EQ(item().crBack, 0x0000FFu);
    EXPECT_EQ(picture(item().hBitmap)->colourAt(99, 99), 0x0000FFu);
    COLORREF background = 0;
    script = [&background](Editor& editor) { background = editor.background(); };
    panel().OpenEditor(0);
    EXPECT_EQ(background, 0x0000FFu);
    EXPECT_EQ(pageText(0, 0), QStringLiteral("红 text"));
}

// Two rich-text windows: their first pages have files of their own, and deleting one page
// removes only its own file.
TEST_F(TextPanel, PagesOfTwoWindowsAreKeptApart)
{
    addWindow(KindText);
    addPage(QStringLiteral("first window"));
    addWindow(KindText);
    ASSERT_EQ(view.selectedWindow(), 1);
    addPage(QStringLiteral("second window"));
    const QString first = item(0, 0).strReserved;
    const QString second = item(1, 0).strReserved;
    ASSERT_NE(first, second);
    EXPECT_EQ(pageText(0, 0), QStringLiteral("first window"));
    EXPECT_EQ(pageText(1, 0), QStringLiteral("second window"));

    selectWindow(0);
    select(0);
    panel().control<QPushButton>(CProgramTextDlg::IDC_DELETE)->click();
    EXPECT_EQ(view.program().GetItemCount(0, 0), 0);
    EXPECT_TRUE(entries().isEmpty());
    EXPECT_FALSE(QFile::exists(panel().pageFiles().pathFor(first)));
    EXPECT_TRUE(QFile::exists(panel().pageFiles().pathFor(second)));
    EXPECT_EQ(pageText(1, 0), QStringLiteral("second window"));
}

// A program from before page keys: its page is read from the position's old file, then
// saved under a key of its own; the old file stays for whichever window it belongs to.
TEST_F(TextPanel, AnOldPageIsReadFromItsPositionFile)
{
    addWindow(KindText);
    view.editProgram().AddItem(0, 0, KindText, QStringLiteral("old page"));
    QFile old(m_pages.filePath(QStringLiteral("_0.rtf")));
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("{\\rtf1\\ansi{\\fonttbl{\\f0\\fcharset134 \\'cb\\'ce\\'cc\\'e5;}}\\f0 \\'be\\'c9\\'d2\\'b3}");
    old.close();
    EXPECT_EQ(pageText(0, 0), QStringLiteral("旧页"));
    const QString key = item().strReserved;
    ASSERT_TRUE(RichTextPageFiles::isKey(key));
    EXPECT_TRUE(QFile::exists(panel().pageFiles().pathFor(key)));
    EXPECT_TRUE(old.exists());
    EXPECT_TRUE(std::find(calls.begin(), calls.end(), "programChanged") != calls.end());
}

// A page of a saved program whose file is gone: the editor says which file, and closing it
// writes no empty page in its place; text written there makes the file again.
TEST_F(TextPanel, AMissingPageFileIsToldAndNotReplacedByAnEmptyOne)
{
    addWindow(KindText);
    view.editProgram().AddItem(0, 0, KindText, QStringLiteral("saved page"));
    const QString key = QStringLiteral("0123456789abcdef0123456789abcdef");
    PlayItemRef page;
    view.program().GetItem(page, 0, 0, 0);
    page->edit([&](PLAYITEMINFO& item) { item.strReserved = key; });
    const QString file = panel().pageFiles().pathFor(key);

    prompter.answerMessage(MessageAnswer::Ok);
    EXPECT_EQ(pageText(0, 0), QString());
    ASSERT_EQ(prompter.shown().size(), 1u);
    EXPECT_TRUE(prompter.shown().back().text.contains(file)) << prompter.shown().back().text.toStdString();
    EXPECT_FALSE(QFile::exists(file)) << "an empty page took the missing one's place";
    EXPECT_EQ(item().strReserved, key);

    // Text written there goes to a file of the page's own: the missing one, which a saved
    // program may name, stays missing.
    prompter.answerMessage(MessageAnswer::Ok);
    script = [](Editor& editor) { editor.textEdit()->insertPlainText(QStringLiteral("written again")); };
    panel().OpenEditor(0);
    script = nullptr;
    EXPECT_FALSE(QFile::exists(file));
    EXPECT_NE(item().strReserved, key);
    EXPECT_TRUE(QFile::exists(panel().pageFiles().pathFor(item().strReserved)));
    EXPECT_EQ(pageText(0, 0), QStringLiteral("written again"));
}

// A page whose file a saved program may name (here one from an earlier run, which any program
// saved anywhere may name) is never written: an edit goes to a file of a new key, which the
// page takes, and the program counts as changed; a page only looked at writes nothing. The new
// file is the page's own until a program naming it is saved, so further edits go on in place,
// and deleting the page removes only it. Deleting a saved page leaves its file.
TEST_F(TextPanel, AnEditNeverWritesAPageFileASavedProgramMayName)
{
    addWindow(KindText);
    const QString saved = QStringLiteral("0123456789abcdef0123456789abcdef");
    const QString other = QStringLiteral("fedcba9876543210fedcba9876543210");
    for (const QString& key : {saved, other}) {
        view.editProgram().AddItem(0, 0, KindText, QStringLiteral("saved page"));
        editItem(0, view.program().GetItemCount(0, 0) - 1,
                 [&key](PLAYITEMINFO& page) { page.strReserved = key; });
        QFile file(panel().pageFiles().pathFor(key));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("{\\rtf1\\ansi saved text}");
    }
    const auto bytes = [this](const QString& key) {
        QFile file(panel().pageFiles().pathFor(key));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    };
    const auto changes = [this] { return std::count(calls.begin(), calls.end(), "programChanged"); };
    const QByteArray before = bytes(saved);
    const auto append = [this](const QString& text) {
        script = [text](Editor& editor) {
            editor.textEdit()->moveCursor(QTextCursor::End);
            editor.textEdit()->insertPlainText(text);
        };
        panel().OpenEditor(0);
        script = nullptr;
    };

    EXPECT_EQ(pageText(0, 0), QStringLiteral("saved text"));
    EXPECT_EQ(item().strReserved, saved);
    EXPECT_EQ(changes(), 0) << "looking at a page changes nothing";

    append(QStringLiteral(" edited"));
    const QString copy = item().strReserved;
    EXPECT_TRUE(RichTextPageFiles::isKey(copy));
    EXPECT_NE(copy, saved);
    EXPECT_EQ(bytes(saved), before) << "the edit reached the saved program's page";
    EXPECT_EQ(changes(), 1);
    EXPECT_EQ(pageText(0, 0), QStringLiteral("saved text edited"));

    append(QStringLiteral("!"));
    EXPECT_EQ(item().strReserved, copy) << "the page's own file is written in place";
    EXPECT_EQ(pageText(0, 0), QStringLiteral("saved text edited!"));
    EXPECT_EQ(bytes(saved), before);

    view.SelectTreeItem(0, -1);
    selectWindow(0); // the list shows both pages
    for (int row : {1, 0}) {
        select(row);
        panel().control<QPushButton>(CProgramTextDlg::IDC_DELETE)->click();
    }
    EXPECT_EQ(view.program().GetItemCount(0, 0), 0);
    EXPECT_FALSE(QFile::exists(panel().pageFiles().pathFor(copy)));
    EXPECT_EQ(bytes(saved), before);
    EXPECT_EQ(bytes(other), before) << "a saved page's file went with the page";
}

// A page written to a file of a new key, from its own file that a saved program may name or
// from the old file of its position, grants the group and others nothing that file did not.
TEST_F(TextPanel, APageCopiedToANewKeyIsNoMoreOpenThanItsFile)
{
    const UmaskScope umask(022);
    addWindow(KindText);
    const struct
    {
        const char* name;
        bool keyed; // else the old file of its position
        mode_t source;
    } cases[] = {
        {"a saved page only its owner reads", true, 0600},
        {"a saved page all may read", true, 0644},
        {"an old page only its owner reads", false, 0600},
        {"an old page all may read", false, 0644},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const int index = view.program().GetItemCount(0, 0);
        view.editProgram().AddItem(0, 0, KindText, QLatin1String(c.name));
        const QString key = QStringLiteral("%1").arg(index, 32, 10, QLatin1Char('0'));
        if (c.keyed)
            editItem(0, index, [&key](PLAYITEMINFO& page) { page.strReserved = key; });
        const QString source =
            c.keyed ? panel().pageFiles().pathFor(key) : panel().pageFiles().legacyPathFor(index);
        QFile file(source);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("{\\rtf1\\ansi saved text}");
        file.close();
        ASSERT_TRUE(setFilePermissions(source, c.source));

        script = [](Editor& editor) { editor.textEdit()->insertPlainText(QStringLiteral("edited ")); };
        panel().OpenEditor(index);
        script = nullptr;
        const QString copy = item(0, index).strReserved;
        ASSERT_TRUE(RichTextPageFiles::isKey(copy));
        ASSERT_NE(copy, key);
        EXPECT_EQ(filePermissions(panel().pageFiles().pathFor(copy)), c.source);
        EXPECT_EQ(filePermissions(source), c.source);
    }
}

TEST_F(TextPanel, MovesKeepListAndModelInOneOrder)
{
    addWindow(KindText);
    for (const char* name : {"a", "b", "c"}) {
        addPage(QString());
        script = [name](Editor& editor) {
            auto* edit = static_cast<QLineEdit*>(editor.control(Editor::IDC_NAME));
            type(edit, QString::fromLatin1(name));
        };
        panel().OpenEditor(view.program().GetItemCount(0, 0) - 1);
        script = nullptr;
    }
    // Renaming in the editor changed the entries in place.
    EXPECT_EQ(entries(), (QStringList{"a", "b", "c"}));
    EXPECT_EQ(names(), entries());
    const QString keyOfB = item(0, 1).strReserved;

    const struct
    {
        int row, button;
        QStringList order;
    } steps[] = {
        {1, CProgramTextDlg::IDC_UP, {"b", "a", "c"}},
        {0, CProgramTextDlg::IDC_UP, {"b", "a", "c"}}, // first cannot go up
        {0, CProgramTextDlg::IDC_DOWN, {"a", "b", "c"}},
        {2, CProgramTextDlg::IDC_DOWN, {"a", "b", "c"}}, // last cannot go down
        {1, CProgramTextDlg::IDC_DOWN, {"a", "c", "b"}},
        {-1, CProgramTextDlg::IDC_UP, {"a", "c", "b"}}, // no selection
    };
    for (const auto& step : steps) {
        select(step.row);
        panel().control<QPushButton>(step.button)->click();
        EXPECT_EQ(entries(), step.order);
        EXPECT_EQ(names(), step.order);
    }
    // A moved page keeps its own file: its text follows it.
    EXPECT_EQ(item(0, 2).strReserved, keyOfB);

    // Another window and back: the list is rebuilt from the model.
    addWindow(KindText);
    EXPECT_TRUE(entries().isEmpty());
    selectWindow(0);
    EXPECT_EQ(entries(), (QStringList{"a", "c", "b"}));
}

TEST_F(TextPanel, TransparencyFollowsTheSelectedPageAndSavesLeavePagesAlone)
{
    addWindow(KindText);
    addPage(kBlock);
    addPage(kBlock);
    const HBITMAP before = item(0, 1).hBitmap;
    select(1);
    EXPECT_EQ(lastPreview().kind, 1);
    auto* transparent = panel().control<QCheckBox>(CProgramTextDlg::IDC_TRANSPARENT);
    EXPECT_FALSE(transparent->isChecked());
    playedPreviews().clear();
    transparent->click();
    EXPECT_EQ(item(0, 1).bTransparent, 1);
    EXPECT_EQ(item(0, 0).bTransparent, 0);
    ASSERT_EQ(playedPreviews().size(), 1u);
    EXPECT_EQ(lastPreview().record.effectBlock.bTransparent, 0); // the preview shows it opaque
    select(0);
    EXPECT_FALSE(transparent->isChecked());
    select(1);
    EXPECT_TRUE(transparent->isChecked());

    // The window part saves without touching a page or starting a preview.
    playedPreviews().clear();
    type(panel().control<QLineEdit>(CProgramTextDlg::kWindowIds.name), QStringLiteral("news"));
    type(panel().control<QLineEdit>(CProgramTextDlg::kWindowIds.w), QStringLiteral("80"));
    EXPECT_EQ(windowRecord().strName, QStringLiteral("news"));
    EXPECT_EQ(windowRecord().rcWindow.right - windowRecord().rcWindow.left, 80);
    EXPECT_TRUE(playedPreviews().empty());
    EXPECT_EQ(item(0, 1).hBitmap, before);
    EXPECT_EQ(item(0, 1).bTransparent, 1);
}

TEST_F(TextPanel, TheEditorsFormatControls)
{
    addWindow(KindText);
    QTextCharFormat typed;
    Qt::Alignment alignment = Qt::AlignLeft;
    script = [&](Editor& editor) {
        QTextEdit* text = editor.textEdit();
        text->insertPlainText(QStringLiteral("word"));
        text->selectAll();
        choose(static_cast<QComboBox*>(editor.control(Editor::IDC_FONT_SIZE)), 4); // 12
        static_cast<CButtonST*>(editor.control(Editor::IDC_BOLD))->click();
        static_cast<CButtonST*>(editor.control(Editor::IDC_ALIGN_CENTER))->click();
        static_cast<CButtonST*>(editor.control(Editor::IDC_ALIGN_RIGHT))->click();
        EXPECT_EQ(static_cast<CButtonST*>(editor.control(Editor::IDC_ALIGN_CENTER))->GetCheck(), 0);
        QTextCursor cursor(text->document());
        cursor.setPosition(2);
        typed = cursor.charFormat();
        alignment = text->document()->begin().blockFormat().alignment();
    };
    panel().control<QPushButton>(CProgramTextDlg::IDC_ADD)->click();
    // Size 12 is a height of 180 twips: 9 points.
    EXPECT_EQ(typed.fontPointSize(), 9.0);
    EXPECT_EQ(typed.fontWeight(), QFont::Bold);
    EXPECT_EQ(typed.foreground().color(), QColor(Qt::white));
    EXPECT_EQ(alignment & Qt::AlignHorizontal_Mask, Qt::AlignRight);
}

TEST_F(TextPanel, AnUnreadablePageFileIsKeptAside)
{
    addWindow(KindText);
    addPage(QStringLiteral("x"));
    const QString path = panel().pageFiles().pathFor(item().strReserved);
    QFile broken(path);
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly | QIODevice::Truncate));
    broken.write("not a page");
    broken.close();
    prompter.answerMessage(MessageAnswer::Ok);
    EXPECT_TRUE(pageText(0, 0).isEmpty());
    // The new save did not overwrite the unreadable file: it was moved aside.
    const QStringList aside = QDir(m_pages.path()).entryList({QStringLiteral("*.unreadable-*")});
    ASSERT_EQ(aside.size(), 1);
    QFile kept(m_pages.filePath(aside[0]));
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), "not a page");
}

// A page file the editor cannot read is said so with the reason: something other than a regular
// file in its place, or a file that is not RTF.
TEST_F(TextPanel, AnUnreadablePageFileIsToldWithTheReason)
{
    addWindow(KindText);
    view.editProgram().AddItem(0, 0, KindText, QStringLiteral("saved page"));
    const QString key = QStringLiteral("0123456789abcdef0123456789abcdef");
    editItem(0, 0, [&key](PLAYITEMINFO& page) { page.strReserved = key; });
    const QString path = panel().pageFiles().pathFor(key);
    std::vector<RefusedStandIn> cases = refusedStandIns(RichTextPageFiles::kMaxPageBytes);
    cases.erase(cases.begin() + 1); // a file beyond the bound has a message of its own
    cases.push_back(contentStandIn("not RTF", "plain words", "not an RTF file"));
    for (const RefusedStandIn& c : cases) {
        SCOPED_TRACE(c.what);
        QFile::remove(path);
        ASSERT_TRUE(c.make(path));
        prompter.answerMessage(MessageAnswer::Ok);
        EXPECT_TRUE(pageText(0, 0).isEmpty());
        ASSERT_FALSE(prompter.shown().empty());
        const QString said = prompter.shown().back().text;
        EXPECT_TRUE(said.contains(path)) << said.toStdString();
        EXPECT_TRUE(said.contains(QLatin1String(c.reason))) << said.toStdString();
    }
}

// A page file larger than any page is not read: the operator is told its name and the bound,
// and closing the editor without writing the page leaves the file as it was.
TEST_F(TextPanel, APageFileBeyondTheBoundIsRefusedAndLeftAsItIs)
{
    addWindow(KindText);
    addPage(QStringLiteral("x"));
    const QString path = panel().pageFiles().pathFor(item().strReserved);
    QByteArray huge = "{\\rtf1 ";
    huge += QByteArray(int(RichTextPageFiles::kMaxPageBytes), 'a');
    huge += '}';
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(huge);
    file.close();
    const QDateTime written = QFileInfo(path).lastModified();
    prompter.answerMessage(MessageAnswer::Ok);
    EXPECT_TRUE(pageText(0, 0).isEmpty());
    ASSERT_FALSE(prompter.shown().empty());
    const QString said = prompter.shown().back().text;
    EXPECT_TRUE(said.contains(path)) << said.toStdString();
    EXPECT_TRUE(said.contains(QString::number(RichTextPageFiles::kMaxPageBytes >> 20))) << said.toStdString();

    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), huge);
    file.close();
    EXPECT_EQ(QFileInfo(path).lastModified(), written);
    EXPECT_TRUE(QDir(m_pages.path()).entryList({QStringLiteral("*.unreadable-*")}).isEmpty());

    // A page written in its place keeps the large file under another name.
    script = [](Editor& editor) { editor.textEdit()->insertPlainText(QStringLiteral("new")); };
    prompter.answerMessage(MessageAnswer::Ok);
    selectWindow(0);
    panel().OpenEditor(0);
    script = nullptr;
    EXPECT_EQ(pageText(0, 0), QStringLiteral("new"));
    EXPECT_EQ(QDir(m_pages.path()).entryList({QStringLiteral("*.unreadable-*")}).size(), 1);
}

// A page's picture lives in memory only: after the program is read again its pages have
// none, and showing the window draws them from their files.
TEST_F(TextPanel, PagesReadAgainAreDrawnFromTheirFiles)
{
    addWindow(KindText);
    addPage(kBlock);
    addWindow(KindFile);
    DrawingObjects::deleteObject(item(0, 0).hBitmap);
    editItem(0, 0, [](PLAYITEMINFO& page) { page.hBitmap = 0; });
    selectWindow(0);
    const std::shared_ptr<Surface> redrawn = picture(item(0, 0).hBitmap);
    ASSERT_TRUE(redrawn);
    EXPECT_EQ(redrawn->colourAt(8, 30), 0xFFFFFFu);
    EXPECT_EQ(redrawn->colourAt(95, 95), 0x000000u);
}

TEST_F(TextPanel, TheEditorIsTranslated)
{
    addWindow(KindText);
    QStringList texts;
    script = [&texts](Editor& editor) {
        texts << editor.windowTitle();
        for (const QWidget* child : editor.findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
            if (const auto* label = qobject_cast<const QLabel*>(child))
                texts << label->text();
        texts << static_cast<QPushButton*>(editor.control(Editor::IDC_CLOSE))->text();
    };
    panel().control<QPushButton>(CProgramTextDlg::IDC_ADD)->click();
    EXPECT_EQ(texts, (QStringList{"Text page", "Text colour", "Background", "Picture mode", "Name", "Effect",
                                  "Speed", "Stay (x 0.1 s)", "Close"}));
}

// RTF from another word processor is pasted with its formatting, at the caret.
TEST_F(TextPanel, PastedRtfKeepsItsFormatting)
{
    addWindow(KindText);
    auto* data = new QMimeData;
    data->setData(QStringLiteral("text/rtf"), "{\\rtf1\\ansi{\\fonttbl{\\f0\\fcharset134 "
                                              "\\'cb\\'ce\\'cc\\'e5;}}{\\colortbl;\\red255\\green0\\blue0;}"
                                              "\\f0\\fs48\\b\\cf1 \\'d6\\'d0\\par\\qc two}");
    data->setText(QStringLiteral("plain"));
    QGuiApplication::clipboard()->setMimeData(data);
    QString text;
    QTextCharFormat pasted;
    Qt::Alignment second = Qt::AlignLeft;
    script = [&](Editor& editor) {
        editor.textEdit()->insertPlainText(QStringLiteral(">"));
        editor.textEdit()->paste();
        text = editor.textEdit()->toPlainText();
        QTextCursor cursor(editor.textEdit()->document());
        cursor.setPosition(2);
        pasted = cursor.charFormat();
        second = editor.textEdit()->document()->lastBlock().blockFormat().alignment();
    };
    panel().control<QPushButton>(CProgramTextDlg::IDC_ADD)->click();
    EXPECT_EQ(text, QStringLiteral(">中\ntwo"));
    EXPECT_EQ(pasted.fontPointSize(), 24.0);
    EXPECT_EQ(pasted.fontWeight(), QFont::Bold);
    EXPECT_EQ(pasted.foreground().color(), QColor(255, 0, 0));
    EXPECT_EQ(pasted.fontFamily(), QStringLiteral("宋体"));
    EXPECT_EQ(second & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
}

// Pictures in pasted text are not read, named by their file or held in the text: reading one
// would decode it, whatever its size, on the GUI thread, and a page keeps none (its file holds
// none). They leave the text, so that no copy of the page reads them either.
TEST_F(TextPanel, PicturesInPastedTextAreNotRead)
{
    addWindow(KindText);
    QImage red(40, 40, QImage::Format_RGB32);
    red.fill(Qt::red);
    const QString path = m_dir.filePath(QStringLiteral("red.png"));
    ASSERT_TRUE(red.save(path, "PNG"));
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(red.save(&buffer, "PNG"));
    const QUrl named = QUrl::fromLocalFile(path);
    const QUrl held(QStringLiteral("data:image/png;base64,") + QString::fromLatin1(png.toBase64()));
    auto* data = new QMimeData;
    data->setHtml(QStringLiteral("<p>A<img src=\"%1\"/>B<img src=\"%2\"/>C</p>")
                      .arg(named.toString(), held.toString()));
    QGuiApplication::clipboard()->setMimeData(data);
    QString text;
    std::vector<QSize> read;
    script = [&](Editor& editor) {
        editor.textEdit()->paste();
        text = editor.textEdit()->toPlainText();
        // What the editor has or would read for each: read now unless it already has.
        for (const QUrl& url : {named, held}) {
            const QVariant picture =
                editor.textEdit()->document()->resource(QTextDocument::ImageResource, url);
            read.push_back(picture.userType() == QMetaType::QPixmap ? picture.value<QPixmap>().size()
                                                                    : picture.value<QImage>().size());
        }
    };
    panel().control<QPushButton>(CProgramTextDlg::IDC_ADD)->click();
    EXPECT_EQ(text, QStringLiteral("ABC"));
    ASSERT_EQ(read.size(), 2u);
    EXPECT_NE(read[0], red.size()) << "the named picture was read";
    EXPECT_NE(read[1], red.size()) << "the held picture was read";
    const std::shared_ptr<Surface> page = picture(item().hBitmap);
    ASSERT_TRUE(page);
    int redPixels = 0;
    for (int y = 0; y < page->height(); ++y)
        for (int x = 0; x < page->width(); ++x)
            redPixels += page->colourAt(x, y) == 0x0000FFu ? 1 : 0;
    EXPECT_EQ(redPixels, 0);
}

} // namespace
