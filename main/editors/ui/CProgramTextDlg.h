#pragma once

#include "PropertyPanel.h"
#include "RichTextPageFiles.h"

#include <QStringList>

#include <functional>

class CTextEditDlg;
class QListWidget;

// The rich-text window panel (dialog 1246): the window's pages in play order with add,
// delete, up and down, the selected page's transparency and its preview, and the window
// part. A page is edited in CTextEditDlg, opened on a double click and after an add. A
// save stores the window part only and previews nothing. GUI thread only.
class CProgramTextDlg : public PropertyPanel
{
    Q_OBJECT
public:
    static constexpr int kDialogId = 1246;
    static constexpr WindowIds kWindowIds{1238, 1239, 1240, 1241, 1243, 1242, 1244, 1245};
    enum Control
    {
        IDC_TRANSPARENT = 1090,
        IDC_ADD = 1217,
        IDC_UNUSED_1 = 1222,
        IDC_UNUSED_2 = 1223,
        IDC_BACKCOLOR = 1225,
        IDC_PAGES = 1250,
        IDC_DELETE = 1252,
        IDC_UP = 1253,
        IDC_DOWN = 1254,
    };

    explicit CProgramTextDlg(PanelContext& context, QWidget* parent = nullptr);
    ~CProgramTextDlg() override;

    void SyncWindowData(int page, int window, int item, bool save) override;

    void OnAdd();
    void OnDelete();
    void OnUp();
    void OnDown();
    // Opens the page editor on `position` when it is a page of the window.
    void OpenEditor(int position);
    // The editor open now, if any, writes its page (before the program is saved); why it could
    // not, or nothing.
    QStringList writeOpenEditor();
    QListWidget* pageList() const { return m_pages; }

    // Where the page files are (the program folder unless a test says otherwise).
    void setPageFolder(const QString& folder) { m_files = RichTextPageFiles(folder); }
    const RichTextPageFiles& pageFiles() const { return m_files; }
    // How an editor runs: modally unless a test runs it otherwise.
    using EditorRunner = std::function<void(CTextEditDlg&)>;
    void setEditorRunner(EditorRunner runner) { m_runEditor = std::move(runner); }

protected:
    void loadItem(const PLAYITEMINFO&) override {}
    void storeItem(PLAYITEMINFO&) override {}
    int editedItem(int) const override { return -1; }
    bool previews() const override { return false; }

private:
    int pageCount() const;
    void onTransparent();
    void previewPage();
    void changed();

    QListWidget* m_pages = nullptr;
    RichTextPageFiles m_files;
    EditorRunner m_runEditor;
    CTextEditDlg* m_openEditor = nullptr; // the editor running now (not owned)
};
