// The table window panel: its list of tables, their editors and the preview of a table.
#include "FileModes.h"
#include "ItemAttribute.h"
#include "ProgramFile.h"
#include "RichTextPageFiles.h"
#include "TableFixture.h"
#include "TableItemFile.h"

#include <QDir>

namespace {

class TablePanel : public TableFixture
{
protected:
    QStringList entries()
    {
        QStringList texts;
        for (int i = 0; i < panel().tableList()->count(); ++i)
            texts << panel().tableList()->item(i)->text();
        return texts;
    }
    std::vector<int> editorIndices()
    {
        std::vector<int> indices;
        for (const CGridEditDlg* editor : panel().editors())
            indices.push_back(editor->itemIndex());
        return indices;
    }
    // Gives table `index` a text in its first cell and renders it.
    void writeCell(CGridEditDlg& editor, const QString& text) { editor.grid()->CommitCellEdit(1, 1, text); }
    QString firstCell(int entry) { return panel().editorOf(entry)->grid()->GetItemText(1, 1); }

    // The program saved to a program file and read back into the view, as at the next start:
    // items without pictures, nothing open.
    void saveAndReopen()
    {
        ProgramFileData data;
        data.rcScreen = RECT{0, 0, 400, 300};
        data.program = view.program();
        int mark = 0;
        const QString file = tableFolder.filePath(QStringLiteral("tables.pro"));
        ASSERT_TRUE(ProgramFile::Save(file, data, TimerSection::Saved, mark));
        ProgramFile::Load load = ProgramFile::Open(file, TimerSection::Saved, mark);
        ASSERT_EQ(load.status, ProgramFile::Status::Loaded) << load.error.toStdString();
        view.discardProgram();
        view.SelectTreeItem(0, -1); // the panel lets go of the old program's editors
        view.loadProgram(std::move(load.data.program), 0, 0, false);
        view.SelectTreeItem(0, 0);
    }
    QString keyOf(int window, int index) const { return TableFixture::item(window, index).strReserved; }
    QString fileOf(int window, int index) const
    {
        return TableItemFile::pathFor(tableFolder.path(), keyOf(window, index));
    }
};

TEST_F(TablePanel, AddingTwoTablesGivesTwoEntriesItemsAndOpenEditors)
{
    addTableWindow();
    CGridEditDlg& first = addTable();
    CGridEditDlg& second = addTable();
    const QString text = GetLanguageString("IS_TEXT");
    EXPECT_EQ(entries(), QStringList({text, text}));
    ASSERT_EQ(view.program().GetItemCount(0, 0), 2);
    EXPECT_EQ(item(0, 1).nKind, KindText);
    EXPECT_EQ(item(0, 1).strPath, text);
    EXPECT_EQ(panel().editors().size(), 2u);
    EXPECT_TRUE(first.isVisible());
    EXPECT_TRUE(second.isVisible());
    EXPECT_EQ(second.itemIndex(), 1);
    EXPECT_EQ(second.parentWidget(), &panel());
    EXPECT_NE(std::find(calls.begin(), calls.end(), "programChanged"), calls.end());
}

TEST_F(TablePanel, DeletingTheMiddleTableKeepsTheOthersWithTheirEditors)
{
    addTableWindow();
    for (const char* text : {"one", "two", "three"})
        writeCell(addTable(), QString::fromLatin1(text));
    PlayItemRef middle;
    view.program().GetItem(middle, 0, 0, 1);
    const HBITMAP middlePicture = middle->load()->hBitmap;
    ASSERT_TRUE(DrawingObjects::bitmap(middlePicture));

    selectEntry(1);
    panel().control<QPushButton>(CProgramGridDlg::IDC_DELETE)->click();

    EXPECT_EQ(entries().size(), 2);
    EXPECT_EQ(view.program().GetItemCount(0, 0), 2);
    // Each remaining editor still edits its own table, now at positions 0 and 1.
    EXPECT_EQ(editorIndices(), std::vector<int>({0, 1}));
    EXPECT_EQ(firstCell(0), "one");
    EXPECT_EQ(firstCell(1), "three");
    EXPECT_FALSE(DrawingObjects::bitmap(middlePicture)) << "the deleted table's picture is freed";
}

TEST_F(TablePanel, MovingATableMovesItsEditorWithIt)
{
    addTableWindow();
    for (const char* text : {"one", "two", "three"})
        writeCell(addTable(), QString::fromLatin1(text));
    selectEntry(2);
    panel().control<QPushButton>(CProgramGridDlg::IDC_UP)->click();
    EXPECT_EQ(panel().tableList()->currentRow(), -1);
    EXPECT_EQ(firstCell(1), "three");
    EXPECT_EQ(firstCell(2), "two");
    selectEntry(0);
    panel().control<QPushButton>(CProgramGridDlg::IDC_DOWN)->click();
    EXPECT_EQ(firstCell(0), "three");
    EXPECT_EQ(firstCell(1), "one");
    // An editor renders into its own table, wherever that table moved.
    const QImage before = picture(0, 0);
    const QImage other = picture(0, 1);
    panel().editorOf(0)->grid()->CommitCellEdit(2, 2, QStringLiteral("moved"));
    EXPECT_NE(picture(0, 0), before);
    EXPECT_EQ(picture(0, 1), other);
}

TEST_F(TablePanel, OutOfRangeOrMissingSelectionsDoNothing)
{
    addTableWindow();
    addTable();
    addTable();
    struct Case
    {
        int id;
        int entry;
    };
    const Case cases[] = {{CProgramGridDlg::IDC_DELETE, -1},
                          {CProgramGridDlg::IDC_UP, -1},
                          {CProgramGridDlg::IDC_UP, 0},
                          {CProgramGridDlg::IDC_DOWN, -1},
                          {CProgramGridDlg::IDC_DOWN, 1}};
    for (const Case& c : cases) {
        selectEntry(c.entry);
        panel().control<QPushButton>(c.id)->click();
        EXPECT_EQ(view.program().GetItemCount(0, 0), 2) << c.id;
        EXPECT_EQ(editorIndices(), std::vector<int>({0, 1})) << c.id;
    }
    panel().OnDoubleClick(5);
    panel().OnDoubleClick(-1);
    EXPECT_EQ(panel().editors().size(), 2u);
}

TEST_F(TablePanel, SelectingATablePreviewsItsPicture)
{
    addTableWindow();
    CGridEditDlg& editor = addTable();
    addTable(); // never rendered
    writeCell(editor, QStringLiteral("shown"));
    editItem(0, 0, [](PLAYITEMINFO& info) {
        info.nEffect = 13;
        info.nSpeed = 30;
    });
    view.previews().record(1).effectBlock.bTransparent = 1; // left by another kind's preview
    shown.clear();
    selectEntry(0);
    ASSERT_EQ(shown.size(), 1u);
    const WINDOWATTRIBUTE& record = shown.back().record;
    EXPECT_EQ(record.rcWindow.left, windowRecord().rcWindow.left);
    EXPECT_EQ(record.rcWindow.bottom, windowRecord().rcWindow.bottom);
    EXPECT_EQ(record.effectBlock.nEffect, 4013);
    EXPECT_EQ(record.effectBlock.nSpeed, 30);
    EXPECT_EQ(record.effectBlock.bBackPicture, 1);
    EXPECT_EQ(record.effectBlock.nPictureMode, 1);
    EXPECT_EQ(record.effectBlock.nPictureFit, 3);
    EXPECT_EQ(record.effectBlock.bTransparent, 0);
    EXPECT_EQ(shown.back().picture, picture(0, 0));

    // A table never rendered plays an empty picture.
    selectEntry(1);
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown.back().record.effectBlock.hPicture, kNoHandle);
}

TEST_F(TablePanel, APlayedTableWindowShowsTheRenderedTable)
{
    addTableWindow();
    writeCell(addTable(), QStringLiteral("played"));
    const PLAYITEMINFO table = item(0, 0);
    WINDOWATTRIBUTE record{};
    const ItemPlan plan = fillItemAttribute(record, windowRecord(), table, table);
    ASSERT_NE(record.effectBlock.hPicture, kNoHandle);
    EXPECT_NE(record.effectBlock.hPicture, table.hBitmap) << "the player gets a copy";
    EXPECT_EQ(DrawingObjects::bitmap(record.effectBlock.hPicture)->image(), picture(0, 0));
    EXPECT_EQ(record.effectBlock.bBackPicture, 1);
    for (const std::uint32_t made : plan.madeObjects)
        DrawingObjects::deleteObject(made);
}

TEST_F(TablePanel, TheListFollowsTheSelectedWindowAndEditorsFollowTheirTables)
{
    addTableWindow();
    CGridEditDlg& first = addTable();
    addTableWindow(); // a second table window, selected now
    EXPECT_TRUE(entries().isEmpty());
    EXPECT_EQ(panel().editors().size(), 1u) << "the first window's editor stays open";
    addTable();
    EXPECT_EQ(view.program().GetItemCount(0, 1), 1);
    EXPECT_EQ(view.program().GetItemCount(0, 0), 1);

    // Editing the first window's table while the second is selected writes the first's item.
    writeCell(first, QStringLiteral("first"));
    EXPECT_FALSE(picture(0, 0).isNull());
    EXPECT_TRUE(picture(1, 0).isNull());

    view.SelectTreeItem(0, 0);
    EXPECT_EQ(entries().size(), 1);
    EXPECT_EQ(panel().editorOf(0), &first);

    // Once the first window is deleted, its editor closes at the next load.
    prompter.answerMessage(MessageAnswer::Yes);
    view.DeleteSelected();
    view.SelectTreeItem(0, 0);
    EXPECT_EQ(panel().editors().size(), 1u);
    EXPECT_EQ(panel().editors().front()->itemIndex(), 0);
}

TEST_F(TablePanel, ASaveStoresTheWindowWithItsBorderAndPlaysNothing)
{
    addTableWindow();
    addTable();
    shown.clear();
    type(panel().control<QLineEdit>(CProgramGridDlg::kWindowIds.name), QStringLiteral("Prices"));
    choose(panel().control<QComboBox>(CProgramGridDlg::kWindowIds.border), 2);
    EXPECT_EQ(windowRecord().strName, "Prices");
    EXPECT_EQ(windowRecord().nBorderStyle, 2);
    EXPECT_EQ(lineTypes.back(), 2);
    EXPECT_TRUE(shown.empty());
    // The border comes back with the next load.
    view.SelectTreeItem(0, -1);
    view.SelectTreeItem(0, 0);
    EXPECT_EQ(panel().control<QComboBox>(CProgramGridDlg::kWindowIds.border)->currentIndex(), 2);
}

// A table composed, closed, saved with its program and opened again shows its list, its picture
// and, in its editor, its cells as they were.
TEST_F(TablePanel, TablesComeBackWithTheirProgram)
{
    addTableWindow();
    CGridEditDlg& first = addTable();
    CGridEditDlg& second = addTable();
    EXPECT_TRUE(RichTextPageFiles::isKey(keyOf(0, 0))) << "a new table has its key at once";
    EXPECT_NE(keyOf(0, 0), keyOf(0, 1));

    select(first, {1, 1}, {1, 1});
    click(first, CGridEditDlg::IDC_BOLD);
    prompter.answerColor(QColor(255, 0, 0));
    click(first, CGridEditDlg::IDC_BACKCOLOR);
    writeCell(first, QStringLiteral("Tea"));
    first.grid()->CommitCellEdit(2, 2, QStringLiteral("3.20"));
    first.OnClose();
    writeCell(second, QStringLiteral("Coffee"));
    second.OnClose();
    ASSERT_TRUE(QFile::exists(fileOf(0, 0)));
    ASSERT_TRUE(QFile::exists(fileOf(0, 1)));
    const QImage firstPicture = picture(0, 0);
    ASSERT_FALSE(firstPicture.isNull());

    saveAndReopen();
    EXPECT_TRUE(panel().editors().empty());
    EXPECT_EQ(entries().size(), 2);
    EXPECT_EQ(picture(0, 0), firstPicture) << "drawn again from its file";
    EXPECT_FALSE(picture(0, 1).isNull());
    EXPECT_EQ(TableFixture::item(0, 0).crBack, 0x0000FFu);

    panel().OnDoubleClick(0);
    CGridEditDlg* reopened = panel().editorOf(0);
    ASSERT_NE(reopened, nullptr);
    EXPECT_EQ(reopened->grid()->GetItemText(1, 1), QStringLiteral("Tea"));
    EXPECT_EQ(reopened->grid()->GetItemText(2, 2), QStringLiteral("3.20"));
    EXPECT_EQ(reopened->grid()->GetItemFont(1, 1).lfWeight, 700);
    EXPECT_EQ(reopened->grid()->GetCell(1, 1)->GetBackColour(), 0x0000FFu);
    EXPECT_EQ(reopened->backColor(), 0x0000FFu) << "the editor's colours come back too";
    EXPECT_EQ(reopened->grid()->GetItemText(0, 2), QStringLiteral("B"));
    EXPECT_EQ(panel().editorOf(1), nullptr) << "an editor is made when it is asked for";
    panel().OnDoubleClick(1);
    EXPECT_EQ(firstCell(1), QStringLiteral("Coffee"));
}

// A table whose file a saved program may name (here one from an earlier run) is never written:
// an edit marks the program changed and goes, at the close, to a file of a new key that the
// table takes; a close without an edit writes nothing. The new file is the table's own until a
// program naming it is saved: edits, written at a close or before a save, go on in place. An
// editor whose program was left writes nothing.
TEST_F(TablePanel, AnEditNeverWritesATableFileASavedProgramMayName)
{
    addTableWindow();
    CGridEditDlg& made = addTable();
    writeCell(made, QStringLiteral("saved"));
    made.OnClose();
    // The table as a program of an earlier run has it.
    const QString saved = QStringLiteral("0123456789abcdef0123456789abcdef");
    const QString savedFile = TableItemFile::pathFor(tableFolder.path(), saved);
    ASSERT_TRUE(QFile::rename(fileOf(0, 0), savedFile));
    editItem(0, 0, [&saved](PLAYITEMINFO& table) { table.strReserved = saved; });
    saveAndReopen();
    const auto bytes = [](const QString& path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    };
    const auto cellOf = [&bytes](const QString& path) {
        TableContent content;
        TableItemFile::decode(bytes(path), content);
        for (const TableContent::Cell& cell : content.cells)
            if (cell.row == 1 && cell.column == 1)
                return cell.text;
        return QString();
    };
    const auto changes = [this] { return std::count(calls.begin(), calls.end(), "programChanged"); };
    const QByteArray before = bytes(savedFile);

    calls.clear();
    panel().OnDoubleClick(0);
    CGridEditDlg* editor = panel().editorOf(0);
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(firstCell(0), QStringLiteral("saved"));
    editor->OnClose();
    EXPECT_EQ(keyOf(0, 0), saved);
    EXPECT_EQ(changes(), 0) << "looking at a table changes nothing";

    writeCell(*editor, QStringLiteral("edited"));
    EXPECT_GE(changes(), 1) << "an edit of a table counts as a change of the program";
    editor->OnClose();
    const QString copy = keyOf(0, 0);
    EXPECT_TRUE(RichTextPageFiles::isKey(copy));
    EXPECT_NE(copy, saved);
    EXPECT_EQ(bytes(savedFile), before) << "the edit reached the saved program's table";
    EXPECT_EQ(cellOf(fileOf(0, 0)), QStringLiteral("edited"));

    // Written before a save with the editor still open: in place, the file being its own.
    editor->show();
    writeCell(*editor, QStringLiteral("again"));
    panel().writeOpenEditors();
    EXPECT_EQ(keyOf(0, 0), copy);
    EXPECT_EQ(cellOf(fileOf(0, 0)), QStringLiteral("again"));

    // The program is left with the editor open: what it still held goes nowhere.
    writeCell(*editor, QStringLiteral("left"));
    const QStringList tables = QDir(tableFolder.path()).entryList({QStringLiteral("_table-*.json")});
    saveAndReopen();
    EXPECT_TRUE(panel().editors().empty());
    EXPECT_EQ(cellOf(fileOf(0, 0)), QStringLiteral("again"));
    EXPECT_EQ(QDir(tableFolder.path()).entryList({QStringLiteral("_table-*.json")}), tables);
    EXPECT_EQ(bytes(savedFile), before);
}

// A table written to a file of a new key, its own file being one a saved program may name,
// grants the group and others nothing that file did not.
TEST_F(TablePanel, ATableCopiedToANewKeyIsNoMoreOpenThanItsFile)
{
    const UmaskScope umask(022);
    const mode_t modes[] = {0600, 0644}; // of the saved file of table 0 and table 1
    addTableWindow();
    QStringList saved;
    for (int entry = 0; entry < 2; ++entry) {
        CGridEditDlg& made = addTable();
        writeCell(made, QStringLiteral("saved"));
        made.OnClose();
        // The table as a program of an earlier run has it.
        saved << QStringLiteral("%1").arg(entry, 32, 10, QLatin1Char('0'));
        const QString savedFile = TableItemFile::pathFor(tableFolder.path(), saved.last());
        ASSERT_TRUE(QFile::rename(fileOf(0, entry), savedFile));
        ASSERT_TRUE(setFilePermissions(savedFile, modes[entry]));
        editItem(0, entry, [&saved](PLAYITEMINFO& table) { table.strReserved = saved.last(); });
    }
    saveAndReopen();
    for (int entry = 0; entry < 2; ++entry) {
        panel().OnDoubleClick(entry);
        CGridEditDlg* editor = panel().editorOf(entry);
        ASSERT_NE(editor, nullptr);
        writeCell(*editor, QStringLiteral("edited"));
        editor->OnClose();
        ASSERT_NE(keyOf(0, entry), saved[entry]);
        EXPECT_EQ(filePermissions(fileOf(0, entry)), modes[entry]) << "table " << entry;
        EXPECT_EQ(filePermissions(TableItemFile::pathFor(tableFolder.path(), saved[entry])), modes[entry]);
    }
}

TEST_F(TablePanel, AnUnreadableTableFileIsReportedAndSetAsideNeverOverwritten)
{
    addTableWindow();
    CGridEditDlg& table = addTable();
    writeCell(table, QStringLiteral("kept"));
    table.OnClose();
    const QString file = fileOf(0, 0);
    QFile damaged(file);
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly | QIODevice::Truncate));
    const QByteArray garbage("{\"format\": \"corvane-table\", \"version\": 1, \"rows\": 99999");
    damaged.write(garbage);
    damaged.close();

    saveAndReopen();
    EXPECT_TRUE(picture(0, 0).isNull()) << "nothing to play";
    EXPECT_EQ(entries().size(), 1);
    prompter.answerMessage(MessageAnswer::Ok);
    panel().OnDoubleClick(0);
    ASSERT_EQ(prompter.shown().size(), 1u);
    EXPECT_TRUE(prompter.shown()[0].text.contains(file)) << prompter.shown()[0].text.toStdString();
    CGridEditDlg* editor = panel().editorOf(0);
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->grid()->GetItemText(1, 1), QString()) << "it opens empty";
    QFile unchanged(file);
    ASSERT_TRUE(unchanged.open(QIODevice::ReadOnly));
    EXPECT_EQ(unchanged.readAll(), garbage) << "opening writes nothing";
    unchanged.close();

    // The close keeps the damaged file under another name and writes the table's own.
    writeCell(*editor, QStringLiteral("new"));
    editor->OnClose();
    const QStringList aside =
        QDir(tableFolder.path()).entryList({QFileInfo(file).fileName() + QStringLiteral(".unreadable-*")});
    ASSERT_EQ(aside.size(), 1);
    QFile kept(tableFolder.filePath(aside[0]));
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), garbage);
    TableContent read;
    ASSERT_EQ(TableItemFile::load(file, read).status, TableItemFile::Status::Read);
}

} // namespace
