#pragma once

#include "AtomicFile.h"
#include "CCellID.h"
#include "GRIDCELLNOTIFY.h"
#include "PanelHooks.h"
#include "SharedPlayItem.h"

#include <QDialog>

#include <array>
#include <functional>

class CButtonST;
class CFontComboBox;
class CGridCtrl;
class CGridInsertDlg;
class QComboBox;

// The editor of one table of a table window (dialog 1256): a grid in which the operator
// types cell texts and formats cells, and inserts rows or columns. After every change the
// grid's visible area is rendered into the item's picture and previewed in the output
// window. The editor is bound to the item it was made for, wherever that item moves in its
// window. Every change marks the program changed. It opens with the table of the item's table
// file in the table folder (TableItemFile) and writes that file at a close (and before the
// program is saved) when the table differs from it, or when a new table has no file yet. A
// file that a saved program may name is never written: the edited table gets a file of a new
// key (see RichTextPageFiles). A file it cannot read is reported, and never overwritten.
// Modeless; owned by its Qt parent. GUI thread.
class CGridEditDlg : public QDialog
{
    Q_OBJECT
public:
    static constexpr int kDialogId = 1256;
    enum Control
    {
        IDC_BACKCOLOR = 1263,
        IDC_TEXTCOLOR = 1271,
        IDC_UNUSED_1 = 1272,
        IDC_INSERT = 1273,
        IDC_UNUSED_2 = 1274,
        IDC_UNUSED_3 = 1275,
        IDC_FONTNAME = 1279,
        IDC_FONTSIZE = 1280,
        IDC_BOLD = 1281,
        IDC_ITALIC = 1282,
        IDC_UNDERLINE = 1283,
        IDC_ALIGN_LEFT = 1284,
        IDC_ALIGN_CENTER = 1285,
        IDC_ALIGN_RIGHT = 1286,
        IDC_GRID = 32845,
    };
    static constexpr int kMaxInsert = 100;
    // Runs the insert dialog modally; true when it was confirmed.
    using InsertRunner = std::function<bool(CGridInsertDlg&)>;

    // The editor of item `item` of the view's selected window; its table file is in `folder`.
    CGridEditDlg(PanelContext& context, int item, const QString& folder, QWidget* parent = nullptr);
    ~CGridEditDlg() override;

    CGridCtrl* grid() const { return m_grid; }
    const PlayItemRef& item() const { return m_item; }
    // The item's position in its window now; -1 once the item is gone.
    int itemIndex() const;
    COLORREF backColor() const { return m_crBack; }
    COLORREF textColor() const { return m_crText; }
    CCellID startCell() const { return m_start; }
    CCellID endCell() const { return m_end; }
    void setInsertRunner(InsertRunner runner) { m_runInsert = std::move(runner); }

    // Handlers of the controls.
    void OnFormatChanged();     // bold, italic, underline, font name, size
    void OnAlign(int toggleId); // one of the three alignment toggles was clicked
    void OnTextColor();
    void OnBackColor();
    void OnInsert();
    LResult OnGridNotify(GRIDCELLNOTIFY& notice);
    // The close command: the table is rendered, then the window hides.
    void OnClose();
    // Escape and the close box end here too.
    void reject() override;
    // Writes the table's file when it has to be written (see above), under the table's key or
    // a new one the table then takes; false when it could not be written, with why in `error`
    // when given, else told the operator in a box.
    bool saveTable(QString* error = nullptr);

    // The grid's client area into the item's picture, then its preview.
    void Render();
    void Preview();

private:
    void buildGrid();
    void loadTable();
    void buildControls();
    CButtonST* addToggle(int id, int icon, int x);
    void paintSwatch(int id, COLORREF colour);
    bool toggled(int id) const;
    // The work font: `base` with the face, size and style of the controls.
    LOGFONTW workFont(const LOGFONTW& base) const;
    // The alignment of the first toggle down (left, centre, right); 0 with none down.
    std::uint32_t chosenAlignment() const;
    void ApplyCellFormat(int row, int col);
    void FormatSelection();
    void insertRows(int count);
    void insertColumns(int count);
    void numberRows();
    void letterColumns();
    void changed();
    // The table was edited: rendered, previewed, and the program marked changed when the
    // table now differs from its file.
    void tableEdited();
    // The table as its file would hold it, but for the picture's size (the editor's size is
    // no edit).
    QByteArray tableState() const;
    bool tableToWrite(const QString& key) const;
    // A table that could not be written: into `failure` when given, else in a box.
    static void reportNotSaved(const QString& path, const QString& error, QString* failure);

    PanelContext& m_context;
    PlayItemRef m_item;
    CGridCtrl* m_grid = nullptr; // owned as a Qt child
    CFontComboBox* m_fontName = nullptr;
    QComboBox* m_fontSize = nullptr;
    COLORREF m_crBack = 0x000000;
    COLORREF m_crText = 0xFFFFFF;
    CCellID m_start;
    CCellID m_end;
    LOGFONTW m_workFont;
    InsertRunner m_runInsert;
    QString m_folder;
    QString m_unreadable; // the table's own file when it could not be read
    // The permissions of the file the table was read from, lent to the file it is written to.
    mode_t m_sourcePermissions = AnySource;
    QByteArray m_written; // tableState() as the table's file holds it
};
