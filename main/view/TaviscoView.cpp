/*
 * Holds the loaded program (pages, each with play windows) and mirrors it in a two-level tree
 * model. The tree's current index sets m_nPage and m_nWindow, and those pick the property panel
 * and the tracker rectangle on the output window. Commands and outside requests change the program
 * first, then the tree, then reselect, so that onSelectionChanged or an explicit FindTreeItem
 * refreshes the indices and the panel; QSignalBlocker keeps selection signals quiet while rows are
 * cleared or removed. Page positions go through PagePlacement, which may refuse a layout; a
 * refused layout changes nothing and is reported. Play runs m_engine on the output window's host
 * handle, and every stop path goes through stopPlay, which undoes what OnPlay set.
 */
#include "TaviscoView.h"

#include "AppPaths.h"
#include "DXGraph.h"
#include "LanguageCatalog.h"
#include "MessageIds.h"
#include "MessageTarget.h"
#include "PanelSet.h"
#include "ProgramFileLimits.h"
#include "Prompter.h"
#include "RWRegistry.h"
#include "RichTextPageFiles.h"
#include "TableItemGrid.h"
#include "TextPagePictures.h"
#include "ThreadMessages.h"
#include "ViewFrame.h"
#include "ViewLog.h"
#include "ViewOutput.h"

#include <algorithm>

namespace {

// One row of kKinds; both keys are language-catalogue keys. hasFirstItem makes AddWindow add a
// first item even when firstItemKey is null, as for KindExternal, whose first item then gets an
// empty text.
struct KindEntry
{
    int kind;
    const char* labelKey; // null: the literal "VCD/DVD"
    const char* firstItemKey;
    bool hasFirstItem;
};

// Window kinds: the tree label and the first item a new window gets.
constexpr KindEntry kKinds[] = {
    {KindFile, "IS_FILE", nullptr, false},
    {KindText, "IS_TEXT", nullptr, false},
    {KindSingleText, "IS_SINGLETEXT", "IS_SINGLETEXT", true},
    {KindStaticText, "IS_STATICTEXT", "IS_STATICTEXT", true},
    {KindGrid, "IS_GRID", nullptr, false},
    {KindCountdown, "IS_TIMER", "IS_TIMER", true},
    {KindDateTime, "IS_DATE", "IS_DATE", true},
    {KindVcd, nullptr, nullptr, true},
    {KindExternal, "IS_EXTERNAL", nullptr, true},
    {KindVideoInput, "IS_VIDEOINPUT", "IS_VIDEOINPUT", true},
    {KindWeather, "IS_WEATHER", "IS_WEATHER", true},
};

// Linear search; an unknown kind gives null, which AddWindow treats as nothing to do and kindLabel
// as an empty label.
const KindEntry* kindEntry(int kind)
{
    for (const KindEntry& entry : kKinds)
        if (entry.kind == kind)
            return &entry;
    return nullptr;
}

// Default tree label of a window kind; an unknown kind gives an empty string.
QString kindLabel(int kind)
{
    const KindEntry* entry = kindEntry(kind);
    if (!entry)
        return QString();
    return entry->labelKey ? GetLanguageString(QLatin1String(entry->labelKey)) : QStringLiteral("VCD/DVD");
}

// KindVcd is tested first because both its keys are null yet it has a first item.
QString firstItemText(const KindEntry& entry)
{
    if (entry.kind == KindVcd)
        return QStringLiteral("VCD/DVD");
    return entry.firstItemKey ? GetLanguageString(QLatin1String(entry.firstItemKey)) : QString();
}

// True for zero or negative width or height: {5, 5, 5, 10} is empty.
bool isEmpty(const RECT& r)
{
    return r.right <= r.left || r.bottom <= r.top;
}

constexpr int kPageRole = Qt::UserRole + 1;

} // namespace

// Current-index changes reload the page and window indices and the panel; text edits of tree items
// become renames in the program.
CTaviscoView::CTaviscoView(ViewOutput& output, ViewFrame& frame, QObject* parent)
    : QObject(parent), m_output(output), m_frame(frame), m_selection(&m_tree)
{
    connect(&m_selection, &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current, const QModelIndex&) { onSelectionChanged(current); });
    connect(&m_tree, &QStandardItemModel::itemChanged, this,
            [this](QStandardItem* item) { onItemRenamed(item); });
}

// Stops the engine before the members it uses are destroyed.
CTaviscoView::~CTaviscoView()
{
    m_engine.Stop();
}

bool CTaviscoView::PreTranslateMessage(const Message& message)
{
    constexpr WParam kEnter = 13;
    constexpr WParam kEscape = 27;
    CDXGraph* graph = m_previews.filterGraph();
    // Graph notifications are handled here and still passed on (false).
    if (message.message == WM_GRAPHNOTIFY) {
        if (graph)
            graph->HandleEvent();
        return false;
    }
    // Enter and Escape are always swallowed, even when the preview graph is not full screen; full
    // screen is left first when it is.
    if (message.message == WM_KEYDOWN && (message.wParam == kEnter || message.wParam == kEscape)) {
        if (graph && graph->GetFullScreen())
            graph->SetFullScreen(false);
        return true;
    }
    return false;
}

// Applies the stored colours, starts with panel 0 (no panel) and creates the preview controls on
// the output host.
void CTaviscoView::OnInitialUpdate()
{
    m_output.setBackColor(m_crBack);
    m_output.setTrackerColor(m_crFrame);
    ShowPropertyPanel(0);
    CreatePreviewControls();
}

// ---- tree ----

QString CTaviscoView::pageLabel(int number) const
{
    return GetLanguageString(QStringLiteral("IS_PAGE")) + QString::number(number);
}

// Top-level rows are pages and their children windows. Both indices stay -1 for an invalid index
// or one from another model; window stays -1 when a page is given.
void CTaviscoView::FindTreeItem(const QModelIndex& item, int& page, int& window) const
{
    page = -1;
    window = -1;
    if (!item.isValid() || item.model() != &m_tree)
        return;
    if (item.parent().isValid()) {
        page = item.parent().row();
        window = item.row();
    } else {
        page = item.row();
    }
}

// An out-of-range page or window row gives an invalid index, which clears the current item.
// setCurrentIndex emits currentChanged only when the index changes, so callers that want no
// refresh wrap this call in a QSignalBlocker.
void CTaviscoView::SelectTreeItem(int page, int window)
{
    QModelIndex index;
    if (page >= 0 && page < m_tree.rowCount())
        index = m_tree.index(page, 0);
    if (index.isValid() && window >= 0)
        index = m_tree.index(window, 0, index);
    m_selection.setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
}

void CTaviscoView::onSelectionChanged(const QModelIndex& current)
{
    FindTreeItem(current, m_nPage, m_nWindow);
    UpdatePropertyPanel();
}

// A blank stored name falls back to the default label: the page label with a 1-based number, or
// the window kind's label.
QString CTaviscoView::treeLabel(int page, int window) const
{
    if (window < 0) {
        PAGEINFO info;
        m_program.GetPage(info, page);
        return info.strName.isEmpty() ? pageLabel(page + 1) : info.strName;
    }
    PLAYWINDOWINFO info;
    m_program.GetWindow(info, page, window);
    return info.strName.isEmpty() ? kindLabel(info.nKind) : info.strName;
}

void CTaviscoView::onItemRenamed(QStandardItem* item)
{
    // Labels the view sets itself already match the program; anything else is the
    // operator's rename in the tree and becomes the page's or window's name. An emptied
    // label gives the entry its default label back.
    int page = -1;
    int window = -1;
    FindTreeItem(item->index(), page, window);
    // This also ends recursion: the setText below re-emits itemChanged, but then the text equals
    // treeLabel and the call returns here.
    if (page < 0 || page >= m_program.GetPageCount() || window >= m_program.GetWindowCount(page) ||
        item->text() == treeLabel(page, window))
        return;
    const QString name = item->text();
    if (window < 0) {
        PAGEINFO info;
        m_program.GetPage(info, page);
        info.strName = name;
        m_program.SetPage(info, page);
    } else {
        PLAYWINDOWINFO info;
        m_program.GetWindow(info, page, window);
        info.strName = name;
        m_program.SetWindow(info, page, window);
    }
    // A cleared name is stored empty in the program while the tree shows the default label again.
    if (name.isEmpty())
        item->setText(treeLabel(page, window));
}

void CTaviscoView::rebuildTree()
{
    // Blocks the selection model so clearing does not run onSelectionChanged on stale rows;
    // m_nPage and m_nWindow are left as they were, and callers reselect.
    const QSignalBlocker block(&m_selection);
    m_tree.clear();
    for (int p = 0; p < m_program.GetPageCount(); ++p) {
        auto* pageItem = new QStandardItem(pageLabel(p + 1));
        PAGEINFO page;
        m_program.GetPage(page, p);
        if (!page.strName.isEmpty())
            pageItem->setText(page.strName);
        for (const PLAYWINDOWINFO& window : page.vecWindows)
            pageItem->appendRow(
                new QStandardItem(window.strName.isEmpty() ? kindLabel(window.nKind) : window.strName));
        m_tree.appendRow(pageItem);
    }
}

// Copies every page rectangle with the output's client size and screen origin; PagePlacement works
// on this copy, not on the program.
PagePlacement CTaviscoView::placement() const
{
    std::vector<RECT> pages;
    for (int p = 0; p < m_program.GetPageCount(); ++p)
        pages.push_back(m_program.pageRecord(p)->rcPage);
    return PagePlacement(std::move(pages), m_output.clientSize(), m_output.screenOrigin());
}

bool CTaviscoView::applyPlacement(const PagePlacement& placement, bool operatorAsked)
{
    // A refused layout leaves the program and the client size untouched.
    if (const std::optional<PagePlacement::Refusal> refusal = placement.refusal()) {
        refusePlacement(*refusal, operatorAsked);
        return false;
    }
    const std::vector<RECT>& pages = placement.pages();
    for (int p = 0; p < m_program.GetPageCount() && p < int(pages.size()); ++p) {
        PAGEINFO page;
        m_program.GetPage(page, p);
        // Only pages whose rectangle changed are written back.
        if (page.rcPage == pages[std::size_t(p)])
            continue;
        page.rcPage = pages[std::size_t(p)];
        m_program.SetPage(page, p);
    }
    if (placement.clientSize() != m_output.clientSize())
        m_output.setClientSize(placement.clientSize());
    return true;
}

void CTaviscoView::refusePlacement(const PagePlacement::Refusal& refusal, bool operatorAsked)
{
    // A page index at or past the page count is not in the program, so it gets the default label
    // from its 1-based number.
    const QString page =
        refusal.page < m_program.GetPageCount() ? treeLabel(refusal.page, -1) : pageLabel(refusal.page + 1);
    const RECT& r = refusal.rect;
    const QString text =
        GetLanguageString(refusal.outputWindow ? QStringLiteral("IS_PAGE_OUTPUT_BEYOND_FILE")
                                               : QStringLiteral("IS_PAGE_BEYOND_FILE"))
            .arg(page, QString::number(r.left), QString::number(r.top), QString::number(r.right),
                 QString::number(r.bottom), QString::number(ProgramFileLimits::MaxOutputSide));
    qCWarning(lcView).noquote() << text;
    m_frame.pagePlacementRefused(text);
    // The log and the frame always hear of the refusal; only an operator's request also gets a
    // message box.
    if (operatorAsked)
        Prompter::instance().message(text, GetLanguageString(QStringLiteral("IS_TITLE_STATUS")),
                                     MessageButtons::Ok, MessageIcon::Warning);
}

// Direction 0 puts a 150x150 page at the top, right of the furthest right edge; otherwise at the
// left, below the lowest bottom edge. Pages ending at right 800 and 600 give {800, 0, 950, 150}
// for direction 0. Colours alternate by the count before adding: 0x808080 when even, 0xC0C0C0 when
// odd.
void CTaviscoView::AddPage(int direction)
{
    const int n = m_program.GetPageCount();
    int edge = 0;
    for (int p = 0; p < n; ++p) {
        PAGEINFO page;
        m_program.GetPage(page, p);
        edge = std::max(edge, direction == 0 ? page.rcPage.right : page.rcPage.bottom);
    }
    const RECT rect = direction == 0 ? RECT{edge, 0, edge + 150, 150} : RECT{0, edge, 150, edge + 150};
    if (!addPlacedPage(rect, (n % 2) ? 0xC0C0C0 : 0x808080))
        return;
    // The label number is the new page count, so a third page is labelled with 3.
    m_tree.appendRow(new QStandardItem(pageLabel(m_program.GetPageCount())));
    SelectTreeItem(m_tree.rowCount() - 1, -1);
}

bool CTaviscoView::addPlacedPage(const RECT& rect, COLORREF colour)
{
    // The candidate layout is checked before the program changes, so a refused page is never
    // added.
    PagePlacement moved = placement();
    moved.add(rect);
    if (const std::optional<PagePlacement::Refusal> refusal = moved.refusal()) {
        refusePlacement(*refusal, true);
        return false;
    }
    m_program.AddPage(0, rect, colour);
    // Cannot be refused now; it writes any page positions and client size the placement computed
    // with the new page.
    applyPlacement(moved, true);
    pagesPlaced();
    return true;
}

void CTaviscoView::AddWindow(int kind)
{
    const KindEntry* entry = kindEntry(kind);
    if (!entry)
        return;
    // m_nPage < 0 means no page is selected, so the operator is told to add one.
    if (m_nPage < 0) {
        Prompter::instance().message(GetLanguageString(QStringLiteral("IS_PLEASEADDPAGE")), QString(),
                                     MessageButtons::Ok, MessageIcon::Information);
        return;
    }
    const QModelIndex current = m_selection.currentIndex();
    if (!current.isValid())
        return;
    const QModelIndex pageIndex = current.parent().isValid() ? current.parent() : current;
    const int page = pageIndex.row();
    PAGEINFO info;
    m_program.GetPage(info, page);
    const RECT& pr = info.rcPage;
    // A 100x100 window at the page's top-left, clipped to a smaller page: page {0, 0, 80, 300}
    // gives {0, 0, 80, 100}.
    RECT rect{pr.left, pr.top, pr.left + 100, pr.top + 100};
    if (pr.right - pr.left < 100)
        rect.right = pr.right;
    if (pr.bottom - pr.top < 100)
        rect.bottom = pr.bottom;
    m_program.AddWindow(page, kind, rect);
    QStandardItem* pageItem = m_tree.itemFromIndex(pageIndex);
    pageItem->appendRow(new QStandardItem(kindLabel(kind)));
    // Selecting the new row runs onSelectionChanged, which sets m_nPage and m_nWindow to it;
    // AddItem below relies on those indices.
    SelectTreeItem(page, pageItem->rowCount() - 1);
    if (entry->hasFirstItem)
        m_program.AddItem(m_nPage, m_nWindow, kind, firstItemText(*entry));
    // storeWindow true makes the panel's values the new window's first stored values.
    updatePanel(true);
}

void CTaviscoView::DeleteSelected()
{
    int page = -1;
    int window = -1;
    FindTreeItem(m_selection.currentIndex(), page, window);
    if (page < 0)
        return;
    const bool isWindow = window >= 0;
    const QString question =
        GetLanguageString(isWindow ? QStringLiteral("IS_ISDELETEFILE") : QStringLiteral("IS_ISDELETEAREA"));
    if (Prompter::instance().message(question, QString(), MessageButtons::YesNo, MessageIcon::Question) !=
        MessageAnswer::Yes)
        return;
    const QModelIndex item = m_selection.currentIndex();
    if (isWindow) {
        m_program.DeleteWindow(page, window);
    } else {
        m_program.DeletePage(page);
        // Only a page deletion can shrink the output window.
        ShrinkOutputWindow();
    }
    {
        // The selection follows the removed item's neighbour; it is shown once below.
        const QSignalBlocker block(&m_selection);
        m_tree.removeRow(item.row(), item.parent());
    }
    if (isWindow) {
        // Deleting window 0 gives -1, so its page becomes selected; otherwise the previous sibling
        // is.
        m_nWindow = window - 1;
    } else {
        // Deleting page 0 gives -1, which selects nothing.
        m_nPage = page - 1;
        m_nWindow = -1;
        DWORD mode = 0;
        // Double-screen mode 1 is switched off, and the frame's channel list copied, when the
        // selection falls to the first page or to nothing.
        if (m_nPage < 1 && CRWRegistry::GetDoubleScreenMode(mode) && mode == 1) {
            CRWRegistry::SetDoubleScreenMode(0);
            m_frame.copyChlList(0);
        }
    }
    // Keep the tree's current item on what the indices now name.
    {
        const QSignalBlocker block(&m_selection);
        SelectTreeItem(m_nPage, m_nWindow);
    }
    // Reread because an out-of-range index leaves no current item, and the blocked signal did not
    // update the indices.
    FindTreeItem(m_selection.currentIndex(), m_nPage, m_nWindow);
    UpdatePropertyPanel();
    StopPreviews();
}

void CTaviscoView::MoveSelectedUp()
{
    int page = -1;
    int window = -1;
    FindTreeItem(m_selection.currentIndex(), page, window);
    if (page < 0)
        return;
    // A page move rebuilds the whole tree, since its window rows move with it. A window move only
    // swaps two labels; after MoveWindowUp they already match the program, so onItemRenamed
    // ignores the itemChanged they emit.
    if (window < 0) {
        if (page == 0)
            return;
        m_program.MovePageUp(page);
        rebuildTree();
        SelectTreeItem(page - 1, -1);
    } else {
        if (window == 0)
            return;
        m_program.MoveWindowUp(page, window);
        QStandardItem* pageItem = m_tree.item(page);
        QStandardItem* moved = pageItem->child(window);
        QStandardItem* previous = pageItem->child(window - 1);
        const QString text = moved->text();
        moved->setText(previous->text());
        previous->setText(text);
        SelectTreeItem(page, window - 1);
    }
}

// PagePlacement::place decides where the pages go; a refusal is shown in a box as an operator's
// request.
bool CTaviscoView::MovePagesAside(int p)
{
    if (p < 0 || p >= m_program.GetPageCount())
        return false;
    PagePlacement moved = placement();
    moved.place(p);
    if (!applyPlacement(moved, true))
        return false;
    pagesPlaced();
    return true;
}

void CTaviscoView::pagesPlaced()
{
    refreshSelectionDisplay();
    // The selected page's panel shows where the pages now are.
    if (m_panels && m_nPage >= 0 && m_nWindow < 0)
        m_panels->syncPageData(m_nPage, false);
}

// With a page or nothing selected, the tracker is emptied; with nothing selected, the picture flag
// and background are also reset.
void CTaviscoView::refreshSelectionDisplay()
{
    if (m_nPage < 0) {
        m_output.clearPictureFlag();
        m_output.resetBackground();
        m_output.setTrackerRect(RECT{});
    } else if (m_nWindow < 0) {
        m_output.setTrackerRect(RECT{});
    } else {
        PLAYWINDOWINFO window;
        m_program.GetWindow(window, m_nPage, m_nWindow);
        m_output.setTrackerRect(window.rcWindow);
    }
    m_output.refresh();
}

// Comes from an outside sender: negative sizes are rejected, zero is allowed.
bool CTaviscoView::ResizePage(int p, int width, int height)
{
    if (p < 0 || p >= m_program.GetPageCount() || width < 0 || height < 0)
        return false;
    PagePlacement resized = placement();
    resized.resize(p, width, height);
    // Asked by an outside sender: nobody may be there to answer a box.
    if (!applyPlacement(resized, false))
        return false;
    UpdatePropertyPanel();
    return true;
}

// Shrinks only when the client exceeds the pages' extent by more than 10 in either direction, then
// sets it to exactly that extent. Pages reaching 1920x1080 with a client of 1935x1080 give
// 1920x1080, while 1925x1080 stays. Both sides are set, even when only one exceeded.
void CTaviscoView::ShrinkOutputWindow()
{
    const int n = m_program.GetPageCount();
    if (n == 0)
        return;
    int right = 0;
    int bottom = 0;
    for (int p = 0; p < n; ++p) {
        PAGEINFO page;
        m_program.GetPage(page, p);
        right = std::max<int>(right, page.rcPage.right);
        bottom = std::max<int>(bottom, page.rcPage.bottom);
    }
    // Pages with no positive extent leave the size alone.
    if (right < 1 || bottom < 1)
        return;
    const QSize size = m_output.clientSize();
    if (size.width() > right + 10 || size.height() > bottom + 10)
        m_output.setClientSize(QSize(right, bottom));
}

// Allowed only with exactly one page; otherwise a fixed message is shown.
bool CTaviscoView::AddSecondScreenPage()
{
    if (m_program.GetPageCount() != 1) {
        Prompter::instance().message(QStringLiteral("当区域数量为1时才可以开启双屏模式!"), QString(),
                                     MessageButtons::Ok, MessageIcon::Information);
        return false;
    }
    PAGEINFO first;
    m_program.GetPage(first, 0);
    const RECT& f = first.rcPage;
    // The second page sits right of the first at top 0, with the same width and height. First {0,
    // 0, 1920, 1080} gives {1920, 0, 3840, 1080}; first {100, 50, 1920, 1080} gives {1920, 0,
    // 3740, 1030}.
    const RECT rect{f.right, 0, 2 * f.right - f.left, f.bottom - f.top};
    if (isEmpty(rect) || !addPlacedPage(rect, 0xC0C0C0))
        return false;
    m_tree.appendRow(new QStandardItem(pageLabel(m_program.GetPageCount())));
    SelectTreeItem(m_tree.rowCount() - 1, -1);
    return true;
}

// Only for a selected page. Unlike DeleteSelected, there is no question and no change to the
// double-screen registry setting.
void CTaviscoView::DeletePageForDoubleScreen()
{
    int page = -1;
    int window = -1;
    FindTreeItem(m_selection.currentIndex(), page, window);
    if (page < 0 || window >= 0)
        return;
    m_program.DeletePage(page);
    ShrinkOutputWindow();
    {
        const QSignalBlocker block(&m_selection);
        m_tree.removeRow(page);
        // Deleting page 0 selects -1, which clears the current item.
        SelectTreeItem(page - 1, -1);
    }
    FindTreeItem(m_selection.currentIndex(), m_nPage, m_nWindow);
    UpdatePropertyPanel();
    StopPreviews();
}

// Puts the tracker back on the selected window; with no window selected, the tracker is left as it
// is.
void CTaviscoView::SyncTrackerRect()
{
    if (m_program.GetPageCount() > 0 && hasSelectedWindow()) {
        PLAYWINDOWINFO window;
        m_program.GetWindow(window, m_nPage, m_nWindow);
        m_output.setTrackerRect(window.rcWindow);
    }
}

// Editing the current item emits itemChanged, so onItemRenamed stores the text as a name unless it
// equals the default label.
void CTaviscoView::SetWindowItemText(const QString& text)
{
    if (QStandardItem* item = m_tree.itemFromIndex(m_selection.currentIndex()))
        item->setText(text);
}

// Pages and windows share the tree's current item, so the same setter serves both.
void CTaviscoView::SetPageItemText(const QString& text)
{
    SetWindowItemText(text);
}

void CTaviscoView::setTrackerColor(COLORREF colour)
{
    m_output.setTrackerColor(colour);
}

void CTaviscoView::clearOutputPicture()
{
    m_output.clearPictureFlag();
}

void CTaviscoView::refreshOutput()
{
    m_output.refresh();
}

void CTaviscoView::ApplyBackColor()
{
    m_output.setBackColor(m_crBack);
    m_output.clearPictureFlag();
    m_output.refresh();
}

void CTaviscoView::ApplyFrameColor()
{
    m_output.setTrackerColor(m_crFrame);
    m_output.refresh();
}

// Both entries are enabled; OnCommand routes them to AddPage(0) and AddPage(1).
std::vector<CTaviscoView::MenuEntry> CTaviscoView::PageMenu()
{
    return {{ID_ADDPAGE_NORMAL, GetLanguageString(QStringLiteral("IS_PAGENORMAL")), true},
            {ID_ADDPAGE_SPECIAL, GetLanguageString(QStringLiteral("IS_PAGESPECIAL")), true}};
}

// The two disabled ids are the same two that IsCommandEnabled refuses.
std::vector<CTaviscoView::MenuEntry> CTaviscoView::WindowMenu()
{
    static const struct
    {
        int id;
        const char* key;
    } entries[] = {
        {32861, "IS_PROGRAM_FILE"},        {32862, "IS_PROGRAM_TEXT"}, {32863, "IS_PROGRAM_SINGLE_TEXT"},
        {32864, "IS_PROGRAM_STATIC_TEXT"}, {32865, "IS_PROGRAM_GRID"}, {32866, "IS_PROGRAM_TIME"},
        {32867, "IS_PROGRAM_DATE"},        {32868, "IS_PROGRAM_VCD"},  {32870, "IS_PROGRAM_VIDEO_INPUT"},
    };
    std::vector<MenuEntry> menu;
    for (const auto& entry : entries) {
        // The text and static-text windows are not offered.
        const bool enabled = entry.id != 32862 && entry.id != 32864;
        menu.push_back({entry.id, GetLanguageString(QLatin1String(entry.key)), enabled});
    }
    return menu;
}

// A disabled play, stop or pause, or a disabled id in the add range, still reports handled so
// nothing else acts on it; other disabled ids return false.
bool CTaviscoView::OnCommand(int id)
{
    if (!IsCommandEnabled(id))
        return id == ID_PLAY || id == ID_STOP || id == ID_PAUSE ||
               (id >= ID_ADDPAGE_NORMAL && id <= ID_ADDWINDOW_LAST);
    switch (id) {
    case ID_PLAY:
        OnPlay();
        return true;
    case ID_STOP:
        OnStop();
        return true;
    case ID_PAUSE:
        OnPause();
        return true;
    case ID_ADDPAGE_NORMAL:
        AddPage(0);
        return true;
    case ID_ADDPAGE_SPECIAL:
        AddPage(1);
        return true;
    default:
        break;
    }
    if (id >= ID_ADDWINDOW_FIRST && id <= ID_ADDWINDOW_LAST) {
        AddWindow(id - ID_ADDPAGE_NORMAL);
        return true;
    }
    return false;
}

// Play is enabled unless playing (so also when paused), Stop unless stopped, Pause only while
// playing.
bool CTaviscoView::IsCommandEnabled(int id) const
{
    switch (id) {
    case ID_PLAY:
        return m_playState != PlayState::Playing;
    case ID_STOP:
        return m_playState != PlayState::Stopped;
    case ID_PAUSE:
        return m_playState == PlayState::Playing;
    case 32862:
    case 32864:
        return false;
    default:
        return true;
    }
}

// ---- loading ----

void CTaviscoView::AfterAutoProgramLoad()
{
    // Double-screen mode is kept only when the auto-loaded program has exactly two pages.
    if (m_program.GetPageCount() != 2)
        CRWRegistry::SetDoubleScreenMode(0);
}

void CTaviscoView::discardProgram()
{
    {
        const QSignalBlocker block(&m_selection);
        m_tree.clear();
    }
    // Deleted from last to first, so the lower indices stay valid as pages go.
    for (int page = m_program.GetPageCount() - 1; page >= 0; --page)
        m_program.DeletePage(page);
    m_nPage = -1;
    m_nWindow = -1;
    // The preview of the window that was selected would stay on the output window.
    StopPreviews();
}

// Takes the program by move; the colours are stored so ApplyBackColor and ApplyFrameColor below
// use them.
void CTaviscoView::loadProgram(CProgramData program, COLORREF screenBack, COLORREF trackerFrame,
                               bool noSelection)
{
    m_program = std::move(program);
    m_crBack = screenBack;
    m_crFrame = trackerFrame;
    rebuildTree();
    // The output window shows every page whole: its stored size (kept at close, and bounded
    // there) may be smaller than the program it shows. A program that fits keeps it.
    QSize size = m_output.clientSize();
    const QSize stored = size;
    for (int p = 0; p < m_program.GetPageCount(); ++p) {
        PAGEINFO page;
        m_program.GetPage(page, p);
        // The size only grows: a stored 800x600 and a page ending at (1920, 500) give 1920x600.
        size = size.expandedTo(QSize(page.rcPage.right, page.rcPage.bottom));
    }
    if (size != stored)
        m_output.setClientSize(size);
    ApplyBackColor();
    ApplyFrameColor();
    // After the reset, SelectTreeItem changes the current index and onSelectionChanged sets both
    // indices. With noSelection or no pages, the panel is updated for an empty selection.
    m_nPage = -1;
    m_nWindow = -1;
    if (!noSelection && m_program.GetPageCount() > 0)
        SelectTreeItem(0, -1);
    else
        UpdatePropertyPanel();
}

// ---- panels ----

void CTaviscoView::ShowPropertyPanel(int kind)
{
    // Kinds run from 0 (no panel) to KindWeather; updatePanel uses 1 for a page. The kind is
    // stored even while m_panels is null.
    if (kind < 0 || kind > KindWeather)
        return;
    m_nShownPanel = kind;
    m_bNoPanel = kind == 0;
    if (m_panels)
        m_panels->showPanel(kind);
}

bool CTaviscoView::hasSelectedWindow() const
{
    // Both indices must lie inside the current program.
    return m_nPage >= 0 && m_nPage < m_program.GetPageCount() && m_nWindow >= 0 &&
           m_nWindow < m_program.GetWindowCount(m_nPage);
}

void CTaviscoView::UpdatePropertyPanel()
{
    updatePanel(false);
}

// Three cases: nothing valid selected, a page, or a window.
void CTaviscoView::updatePanel(bool storeWindow)
{
    if (m_nPage < 0 || m_nPage >= m_program.GetPageCount()) {
        ShowPropertyPanel(0);
        m_output.clearPictureFlag();
        m_bNoPanel = 1;
        m_output.setTrackerRect(RECT{});
        m_output.resetBackground();
        m_output.refresh();
        return;
    }
    if (m_nWindow < 0) {
        if (m_panels)
            m_panels->syncPageData(m_nPage, false);
        ShowPropertyPanel(1);
        m_output.setTrackerRect(RECT{});
        m_output.refresh();
        return;
    }
    if (!hasSelectedWindow())
        return;
    PLAYWINDOWINFO window;
    m_program.GetWindow(window, m_nPage, m_nWindow);
    m_output.setTrackerRect(window.rcWindow);
    m_output.refresh();
    // A window of a kind outside the range gets its tracker but no panel.
    if (window.nKind < KindFile || window.nKind > KindWeather)
        return;
    if (m_panels)
        m_panels->syncWindowData(window.nKind, m_nPage, m_nWindow, 0, false);
    ShowPropertyPanel(window.nKind);
    // Any running preview is stopped before another window's preview may start.
    StopPreviews();
    // Disc and capture windows are only loaded: their preview starts from their panel. The
    // others show their preview. A selection stores nothing, only the operator's edits do; a
    // window just added takes its panel's values as a first edit would.
    if (!m_panels || window.nKind == KindVcd || window.nKind == KindVideoInput)
        return;
    if (storeWindow)
        m_panels->syncWindowData(window.nKind, m_nPage, m_nWindow, 0, true);
    else
        m_panels->previewWindow(window.nKind, m_nPage, m_nWindow);
}

void CTaviscoView::OnWindowRectChanged(const RECT& rect)
{
    if (m_program.GetPageCount() < 1 || !hasSelectedWindow())
        return;
    // While a program plays the tracker is empty, and the output window still reports it
    // when it moves or becomes top-most: that is no size the operator gave the window.
    if (isPlaying() || isEmpty(rect))
        return;
    PLAYWINDOWINFO window;
    m_program.GetWindow(window, m_nPage, m_nWindow);
    window.rcWindow = rect;
    m_program.SetWindow(window, m_nPage, m_nWindow);
    m_previews.moveAll(rect);
    // Stored as left, top, width, height: {10, 20, 110, 70} gives {10, 20, 100, 50}.
    m_positionFields = RECT{rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top};
    if (m_panels)
        m_panels->refreshPosition(window.nKind, m_nPage, m_nWindow);
}

// ---- play ----

void CTaviscoView::CreatePreviewControls()
{
    m_previews.create(m_output.hostHandle());
}

void CTaviscoView::StopPreviews()
{
    m_previews.stopAll();
}

// With no pages, nothing plays. OnStop first ends any earlier run.
void CTaviscoView::OnPlay()
{
    if (m_program.GetPageCount() == 0)
        return;
    OnStop();
    StopPreviews();
    m_output.setTrackerRect(RECT{});
    m_output.refresh();
    // Text pages and tables of a program just read have their content in their files only.
    QStringList unusablePages;
    // Pages whose content cannot be rendered are collected and reported to the frame; play still
    // goes on.
    TextPagePictures::renderMissing(m_program, RichTextPageFiles(GetAppDirectory()), &unusablePages);
    if (!unusablePages.isEmpty())
        m_frame.pageFilesMissing(unusablePages);
    TableItemGrid::renderMissing(m_program, GetAppDirectory());
    m_engine.SetProgram(m_program, m_output.hostHandle());
    m_engine.Start();
    m_frame.setProgramStart(1);
    // Follow-mouse is saved and switched off so that stopPlay can restore it.
    SuspendMouseDrag();
    m_output.setTopMost(true);
    m_frame.moveAside(1);
    m_frame.playingLayout(0);
    m_playState = PlayState::Playing;
    m_output.refresh();
}

void CTaviscoView::restoreMouseDrag()
{
    // Restores only what SuspendMouseDrag turned off, so a following the operator had off stays
    // off.
    if (m_bSavedMouseDrag) {
        m_bSavedMouseDrag = 0;
        m_output.setFollowMouse(true);
    }
}

// tellLibraryFirst tells the frame before the engine stops and tellLibrary after; with both set,
// it is told twice.
void CTaviscoView::stopPlay(const StopOptions& options)
{
    // Captured before the state changes, for layoutOnlyWhenPlaying.
    const bool played = isPlaying();
    if (options.tellLibraryFirst)
        m_frame.setProgramStart(0);
    // m_drawPages stays false while stopping and is always set true again at the end.
    if (options.hidePages)
        m_drawPages = false;
    // The tracker goes back on the selected window, which OnPlay had emptied.
    SyncTrackerRect();
    m_engine.Stop();
    m_output.playStopped();
    if (options.tellLibrary)
        m_frame.setProgramStart(0);
    m_output.refresh();
    restoreMouseDrag();
    if (played || !options.layoutOnlyWhenPlaying)
        m_frame.playingLayout(1);
    m_playState = PlayState::Stopped;
    m_output.setTopMost(false);
    m_output.refresh();
    m_drawPages = true;
}

void CTaviscoView::OnStop()
{
    stopPlay(StopOptions());
}

void CTaviscoView::OnPause()
{
    // Does nothing while the frame's play list is empty; only Playing becomes Paused.
    if (m_frame.playListCount() == 0)
        return;
    // The form's media graphs are never created, so only the state changes; the workers go on.
    if (m_playState == PlayState::Playing)
        m_playState = PlayState::Paused;
}

void CTaviscoView::StopForTest()
{
    StopOptions options;
    options.tellLibraryFirst = true;
    stopPlay(options);
}

void CTaviscoView::RestartPlay()
{
    if (isPlaying())
        OnStop(); // waits for every worker, so nothing more is needed before playing again
    OnPlay();
}

// On close: the library is not told, the pages are hidden while stopping, and the playing layout
// is restored only if a program was playing.
void CTaviscoView::StopOnClose()
{
    StopOptions options;
    options.tellLibrary = false;
    options.hidePages = true;
    options.layoutOnlyWhenPlaying = true;
    stopPlay(options);
}

// On exit: pages are hidden while stopping; the other options keep their values.
void CTaviscoView::StopForExit()
{
    StopOptions options;
    options.hidePages = true;
    stopPlay(options);
}

// Each worker gets the insert file, then WM_PLAYITEMDONE is posted to that worker's thread.
void CTaviscoView::InsertPlay(const QString& file)
{
    if (!isPlaying())
        OnPlay(); // Start returns with every worker set up; no pause is needed
    for (const auto& worker : m_engine.Workers()) {
        worker->SetInsertPlay(1, file);
        postThreadMessage(worker->threadId(), WM_PLAYITEMDONE, 0, 0);
    }
}

// Clears the insert file on each worker and posts the same message.
void CTaviscoView::EndInsertPlay()
{
    for (const auto& worker : m_engine.Workers()) {
        worker->SetInsertPlay(0, QString());
        postThreadMessage(worker->threadId(), WM_PLAYITEMDONE, 0, 0);
    }
}

// m_bSavedMouseDrag is set only when following was on, so restoreMouseDrag switches it back on
// only then.
void CTaviscoView::SuspendMouseDrag()
{
    if (m_output.followMouse()) {
        m_bSavedMouseDrag = 1;
        m_output.setFollowMouse(false);
    }
}
