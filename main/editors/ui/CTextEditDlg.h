#pragma once

#include "RichTextPageFiles.h"
#include "WinTypes.h"

#include <QDialog>

#include <functional>
#include <map>

struct PanelContext;
class CButtonST;
class CFontComboBox;
class QComboBox;
class QLineEdit;
class QListWidget;
class QTextEdit;
struct PLAYITEMINFO;

// The editor of one rich-text page (dialog 255), run modally by the rich-text window panel:
// the page's formatted text with its effect, speed, stay time, background colour and name.
// Every change renders the page into the item's picture (what the text window plays) and
// previews it; closing the editor, by its button, the Escape key or the title bar, writes
// the page file when the text changed (or the page has no file of its own yet). A file that
// a saved program may name is never written: the edited page gets a file of a new key (see
// RichTextPageFiles). A page whose file is missing is said so, and gets a file again only when
// text is written. The editor edits item `item` of the view's selected window. GUI thread only.
class CTextEditDlg : public QDialog
{
    Q_OBJECT
public:
    static constexpr int kDialogId = 255;
    enum Control
    {
        IDC_CLOSE = 2,
        IDC_STAY = 1135,
        IDC_BACKCOLOR = 1263,
        IDC_EFFECT = 1267,
        IDC_TEXTCOLOR = 1271,
        IDC_FONT_FACE = 1279,
        IDC_FONT_SIZE = 1280,
        IDC_BOLD = 1281,
        IDC_ITALIC = 1282,
        IDC_UNDERLINE = 1283,
        IDC_ALIGN_LEFT = 1284,
        IDC_ALIGN_CENTER = 1285,
        IDC_ALIGN_RIGHT = 1286,
        IDC_PICTURE = 1305,
        IDC_NAME = 1323,
        IDC_PICTURE_MODE = 1324,
        IDC_SPEED = 1325,
        IDC_TEXT = 1326,
    };

    // `pageList`, when given, is the panel's list whose entry at `item` shows the page's
    // name (not owned). `files` says where the page files are.
    CTextEditDlg(PanelContext& context, int item, const RichTextPageFiles& files, QListWidget* pageList,
                 QWidget* parent = nullptr);
    ~CTextEditDlg() override;

    QWidget* control(int id) const;
    int itemIndex() const { return m_item; }
    QTextEdit* textEdit() const { return m_text; }
    COLORREF background() const { return m_background; }
    COLORREF textColor() const { return m_textColor; }
    // The close command: renders, writes the page file and closes.
    void OnClose();
    // Writes the page file when it has to be written (see above); false when it could not be,
    // with why in `error` when given, else told the operator in a box.
    bool writePage(QString* error = nullptr);
    // The colour swatches' effects once a colour is chosen.
    void setTextColor(COLORREF colour);
    void setBackground(COLORREF colour);

protected:
    void reject() override;
    void closeEvent(QCloseEvent* event) override;

private:
    void buildControls();
    void loadItem();
    void loadPage();
    // The selection's (or the word's at the caret) character format from the toggles, the
    // size list, the face list and the text colour.
    void applyCharFormat();
    void onAlignment(int id);
    void onChanged();
    void render();
    void preview();
    bool editItem(const std::function<void(PLAYITEMINFO&)>& change);
    void onNameChanged();
    // Whether closing now has a page file to write.
    bool pageToWrite() const;
    QSize windowSize() const;
    template <typename T> T* adopt(T* control, int id);

    PanelContext& m_context;
    const int m_item;
    const int m_page;
    const int m_window;
    RichTextPageFiles m_files;
    QListWidget* m_pageList; // not owned
    QTextEdit* m_text = nullptr;
    std::map<int, QWidget*> m_controls;
    COLORREF m_background = 0;
    COLORREF m_textColor = 0xFFFFFF;
    QString m_key;
    RichTextPageFiles::Source m_source = RichTextPageFiles::Source::None; // where the text came from
    mode_t m_sourcePermissions = AnySource; // of the file the text was read from, lent to the file written
    QString m_unreadable;             // a page file that could not be read; set aside before the first save
    QString m_missing;                // the page's file, which was not there when the editor opened
    bool m_writeOnlyIfEdited = false; // the page file was too large to read
    bool m_loading = false;
    bool m_closed = false;
};
