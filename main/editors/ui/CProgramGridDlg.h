#pragma once

#include "PropertyPanel.h"

#include <QStringList>

#include <vector>

class CGridEditDlg;
class QListWidget;

// The table window panel (dialog 1249): the window part, and the window's tables in play
// order with add, delete, up and down. A double click opens a table's editor, a selection
// previews the table's picture. Editors belong to the panel and follow their tables: they
// stay open while another window is selected and go when their table is deleted. A save
// stores the window only and plays nothing. Each table keeps its cells in a table file of its
// own in the table folder (the program folder unless set), named by a key its item keeps; a
// load draws the pictures of the window's tables from their files. GUI thread only.
class CProgramGridDlg : public PropertyPanel
{
    Q_OBJECT
public:
    static constexpr int kDialogId = 1249;
    static constexpr WindowIds kWindowIds{1238, 1239, 1309, 1241, 1243, 1242, 1244, 1245};
    enum Control
    {
        IDC_ADD = 1217,
        IDC_TABLES = 1224,
        IDC_DELETE = 1252,
        IDC_UP = 1253,
        IDC_DOWN = 1254,
    };

    explicit CProgramGridDlg(PanelContext& context, QWidget* parent = nullptr);
    ~CProgramGridDlg() override;

    void SyncWindowData(int page, int window, int item, bool save) override;
    // Where the table files are read and written.
    void setTableFolder(const QString& folder) { m_folder = folder; }
    const QString& tableFolder() const { return m_folder; }

    // The handlers of the buttons and the list.
    void OnAdd();
    void OnDelete();
    void OnUp();
    void OnDown();
    void OnDoubleClick(int entry);
    void OnSelectionChanged(int entry);

    QListWidget* tableList() const { return m_tables; }
    // The open editors, in the order they were made.
    const std::vector<CGridEditDlg*>& editors() const { return m_editors; }
    // The editor of table `entry` of the selected window, or nullptr.
    CGridEditDlg* editorOf(int entry) const;
    // The editors of the program's tables write what they hold (before the program is saved);
    // why a table could not be written, one line each.
    QStringList writeOpenEditors();

protected:
    void loadItem(const PLAYITEMINFO&) override {}
    void storeItem(PLAYITEMINFO&) override {}
    int editedItem(int) const override { return -1; }
    bool previews() const override { return false; }

private:
    int selectedEntry() const;
    int itemCount() const;
    PlayItemRef itemAt(int entry) const;
    void fillList(int page, int window);
    void dropEditor(CGridEditDlg* editor);
    void dropOrphanEditors();
    void moveEntry(int from, int to);
    void markChanged();
    CGridEditDlg* openEditor(int entry);

    QString m_folder;
    QListWidget* m_tables = nullptr;
    std::vector<CGridEditDlg*> m_editors; // Qt children of the panel
};
