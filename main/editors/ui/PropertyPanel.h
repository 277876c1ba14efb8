#pragma once

#include "PanelHooks.h"
#include "ProgramFileLimits.h"
#include "ProgramRecords.h"

#include <QWidget>

#include <functional>
#include <map>
#include <memory>

class CButtonST;
class CFontComboBox;
class PanelGrid;
class QCheckBox;
class QComboBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;

// The shared shape of the property panels: a panel without OK or Cancel that edits the
// selected window of the view (its record and one item) and writes every change back at
// once, then previews it. Each control is a direct child named by its control id, so the
// dialog's language keys "IDD<dialog>_<control>" translate it and tests find it.
// Subclasses build their controls, then call finishInit(). GUI thread only.
class PropertyPanel : public QWidget
{
    Q_OBJECT
public:
    // Control ids of the window part: name, border list, border colour, X, Y, W, H, lock.
    struct WindowIds
    {
        int name, border, borderColor, x, y, w, h, lock;
    };

    // Control ids of the background rows of the text kinds: colour and transparency,
    // picture path with its "..." button, picture mode; each row with its label.
    struct BackgroundIds
    {
        int colorLabel, color, transparent, pictureLabel, picture, browse, modeLabel, mode;
    };

    PropertyPanel(int dialogId, PanelContext& context, QWidget* parent = nullptr);
    ~PropertyPanel() override;

    int dialogId() const { return m_dialogId; }
    // Load (false) or store and preview (true). The item is the one the panel edits.
    virtual void SyncWindowData(int page, int window, int item, bool save);
    // The preview of the window as the program holds it, for a selection: nothing is stored
    // (a store writes the panel's fixed values and its lists' reading of odd values).
    virtual void PreviewWindow(int page, int window);
    // X, Y, W and H from the window's rectangle.
    virtual void RefreshPosition(int page, int window);
    // The border colour on its swatch and as the tracker's colour.
    void ApplyBorderColor();

    // The control of id `id`, or nullptr.
    template <typename T> T* control(int id) const
    {
        const auto found = m_controls.find(id);
        return found == m_controls.end() ? nullptr : qobject_cast<T*>(found->second);
    }
    COLORREF color(int swatchId) const;
    const LOGFONTW& font() const { return m_font; }

protected:
    // Item part: copy the item into the controls and back. The font controls are never set
    // from a loaded item; the loaded font is kept in m_font.
    virtual void loadItem(const PLAYITEMINFO& item) = 0;
    virtual void storeItem(PLAYITEMINFO& item) = 0;
    // The index of the item a save writes (0 but for the file list).
    virtual int editedItem(int item) const { return item; }
    // Window fields beyond the shared ones.
    virtual void storeWindowExtra(PLAYWINDOWINFO&) {}
    // Whether a save previews (the kinds that show their item at once).
    virtual bool previews() const { return true; }

    // Makes `control` a direct child known by `id` (its object name and control id); with
    // `needsText` its text comes from the language file.
    template <typename T> T* adopt(T* control, int id, bool needsText = false)
    {
        registerControl(control, id, needsText);
        return control;
    }
    // Builders: each control becomes a direct child with its control id. `needsText`
    // controls take their text from the language file.
    QGridLayout& grid();
    QLabel* addLabel(int id, int row, int column, int span = 1);
    QLineEdit* addEdit(int id, int row, int column, int span = 1);
    QLineEdit* addNumber(int id, int row, int column, int span = 1);
    QComboBox* addList(int id, const QStringList& entries, int row, int column, int span = 1);
    QCheckBox* addCheck(int id, int row, int column, int span = 1);
    QRadioButton* addRadio(int id, int row, int column, int span = 1);
    QPushButton* addButton(int id, int row, int column, int span = 1);
    // A colour swatch; a click asks for a colour, shows it and runs `chosen` (default: save).
    CButtonST* addSwatch(int id, COLORREF initial, int row, int column, std::function<void()> chosen = {});
    // The window part in rows `row` to `row` + 3; returns the next free row.
    int addWindowPart(const WindowIds& ids, int row);
    // A label, a picture path edit and its "..." button in row `row`; the button asks for a
    // picture, shows its path and saves.
    QLineEdit* addPicturePath(int labelId, int editId, int buttonId, int row);
    // The background rows from row `row`; returns the next free row. loadItem and storeItem
    // of the panel call loadBackground and storeBackground for them.
    int addBackground(const BackgroundIds& ids, int row);
    void loadBackground(const PLAYITEMINFO& item);
    void storeBackground(PLAYITEMINFO& item) const;
    // Font name, size, bold, italic and underline, in one row.
    void addFontControls(int face, int size, int bold, int italic, int underline, int row);
    // Translates the panel; the last step of a subclass's construction.
    void finishInit();

    void setColor(int swatchId, COLORREF colour);
    // Saves item 0 of the view's selected window (the end of every handler).
    virtual void save();
    // While a load writes the controls no handler runs.
    bool loading() const { return m_loading; }
    // Connects a change signal to save (skipped while loading).
    template <typename Signal, typename Sender> void saveOn(Sender* sender, Signal signal)
    {
        connect(sender, signal, this, [this] {
            if (!m_loading)
                save();
        });
    }
    int selectedPage() const;
    int selectedWindow() const;
    // Asks for a file through the prompter; empty when cancelled.
    QString askPicture();
    void setList(QComboBox* list, int position);
    // Moves a list entry from `from` to `to` (no handler runs); the list takes the focus
    // and keeps the moved entry selected.
    void moveListEntry(QListWidget* list, int from, int to);
    static int number(const QLineEdit* edit);
    static void setNumber(QLineEdit* edit, int value);
    // The values that can be typed into a number edit (its range holds 0).
    static void setNumberRange(QLineEdit* edit, int bottom, int top);
    // The number edits of a rectangle's X, Y, W and H take only what a program file holds
    // (ProgramFileLimits::fitsOutput), the right and bottom edges no more than `lastEdge`
    // either (itself at most that bound): each edit's range follows the others' values, so it
    // is set again whenever one of them changed.
    void boundRectFields(int x, int y, int w, int h, const QPoint& lastEdge = kLastEdge);
    static constexpr QPoint kLastEdge{ProgramFileLimits::MaxOutputSide, ProgramFileLimits::MaxOutputSide};

    PanelContext& m_context;
    LOGFONTW m_font;
    bool m_loading = false;

private:
    void registerControl(QWidget* control, int id, bool needsText);
    void onPositionChanged();
    void onBorderChanged();
    void onLockChanged();
    void onNameChanged();
    void onFontSize(const QString& text);
    void onFontStyle();
    void cutToScreen();

    const int m_dialogId;
    std::unique_ptr<PanelGrid> m_grid; // its layout is the panel's (Qt parent)
    WindowIds m_ids{};
    bool m_hasWindowPart = false;
    BackgroundIds m_background{};
    std::map<int, COLORREF> m_colors;
    std::map<int, QWidget*> m_controls; // children by control id
    int m_boldId = 0;
    int m_italicId = 0;
    int m_underlineId = 0;
};
