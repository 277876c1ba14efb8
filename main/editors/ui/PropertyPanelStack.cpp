/*
 * Builds the stack beside the program tree, with one stack page per kind: the placeholder label as
 * page 0, the page panel as kind 1, and one panel per window kind. Each panel is wrapped in a
 * frameless, resizable scroll area and gets a wheel guard. m_pages maps a kind to the stack page
 * that shows it. m_windowPanels maps only the window kinds to their panels, and the PanelSet calls
 * are forwarded through it. A kind with no panel shows the placeholder, and the sync, preview and
 * refresh calls skip it.
 */
#include "PropertyPanelStack.h"

#include "CProgramDateTimeDlg.h"
#include "CProgramFileDlg.h"
#include "CProgramFromExternalDlg.h"
#include "CProgramGridDlg.h"
#include "CProgramPageDlg.h"
#include "CProgramSingleTextDlg.h"
#include "CProgramTextDlg.h"
#include "CProgramTextStaticDlg.h"
#include "CProgramTimeDlg.h"
#include "CProgramVcdDlg.h"
#include "CProgramVideoInputDlg.h"
#include "CProgramWeatherDlg.h"
#include "PanelView.h"
#include "WheelGuard.h"

#include <QLabel>
#include <QScrollArea>

namespace {

// Panels are 352 by 347 as the form places them; a taller one scrolls.
constexpr int kPanelWidth = 352;
constexpr int kPanelHeight = 347;

} // namespace

PropertyPanelStack::PropertyPanelStack(PanelView& view, ViewPreviews& previews, PanelHooks hooks,
                                       QWidget* parent)
    : QStackedWidget(parent), m_context{view, previews, std::move(hooks)}
{
    // The stack never shrinks below one panel's placed size. A taller panel scrolls inside its
    // scroll area.
    setMinimumSize(kPanelWidth, kPanelHeight);
    m_placeholder = new QLabel(this);
    m_placeholder->setObjectName(QStringLiteral("PanelPlaceholder"));
    m_placeholder->setAlignment(Qt::AlignCenter);
    addWidget(m_placeholder);
    // showPanel falls back to kind 0, so this entry must exist. Without it, m_pages[0] would
    // insert a null page.
    m_pages[0] = m_placeholder;

    // The page panel is registered under kind 1 but kept out of m_windowPanels. windowPanel(1)
    // therefore returns nullptr, and page data goes through syncPageData instead.
    m_page = new CProgramPageDlg(m_context);
    addPanel(1, m_page);
    const auto window = [this](int kind, PropertyPanel* panel) {
        m_windowPanels[kind] = panel;
        addPanel(kind, panel);
    };
    window(KindFile, new CProgramFileDlg(m_context));
    window(KindSingleText, new CProgramSingleTextDlg(m_context));
    window(KindStaticText, new CProgramTextStaticDlg(m_context));
    window(KindCountdown, new CProgramTimeDlg(m_context));
    window(KindDateTime, new CProgramDateTimeDlg(m_context));
    window(KindVcd, new CProgramVcdDlg(m_context));
    window(KindExternal, new CProgramFromExternalDlg(m_context));
    window(KindVideoInput, new CProgramVideoInputDlg(m_context));
    window(KindWeather, new CProgramWeatherDlg(m_context));
    window(KindGrid, new CProgramGridDlg(m_context));
    window(KindText, new CProgramTextDlg(m_context));
    setCurrentWidget(m_placeholder);
}

PropertyPanelStack::~PropertyPanelStack()
{
    // The view keeps no pointer to panels that are gone.
    m_context.view.setPanels(nullptr);
}

void PropertyPanelStack::addPanel(int kind, QWidget* panel)
{
    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("PanelScroll%1").arg(kind));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(panel);
    // The guard covers only controls that already exist. This is why each panel builds all its
    // controls in its constructor before it is added here.
    WheelGuard::install(panel);
    addWidget(scroll);
    m_pages[kind] = scroll;
}

QWidget* PropertyPanelStack::panel(int kind) const
{
    if (kind == 1)
        return m_page;
    return windowPanel(kind);
}

PropertyPanel* PropertyPanelStack::windowPanel(int kind) const
{
    const auto found = m_windowPanels.find(kind);
    return found == m_windowPanels.end() ? nullptr : found->second;
}

QStringList PropertyPanelStack::writeOpenEditors()
{
    QStringList failures;
    // The static_casts rely on the constructor having registered CProgramTextDlg under KindText
    // and CProgramGridDlg under KindGrid. The text editor's failures are listed before the table
    // editors'.
    if (auto* text = static_cast<CProgramTextDlg*>(windowPanel(KindText)))
        failures << text->writeOpenEditor();
    if (auto* tables = static_cast<CProgramGridDlg*>(windowPanel(KindGrid)))
        failures << tables->writeOpenEditors();
    return failures;
}

void PropertyPanelStack::showPanel(int kind)
{
    // A kind without a panel of its own shows the placeholder.
    const auto found = m_pages.find(kind);
    // For example, showPanel(99) with no such page sets m_shown to 0 and shows the placeholder.
    m_shown = found == m_pages.end() ? 0 : kind;
    setCurrentWidget(m_pages[m_shown]);
}

void PropertyPanelStack::syncPageData(int page, bool save)
{
    // m_page is set in the constructor, so it is never null here.
    m_page->SyncPageData(page, save);
}

void PropertyPanelStack::syncWindowData(int kind, int page, int window, int item, bool save)
{
    if (PropertyPanel* panel = windowPanel(kind))
        panel->SyncWindowData(page, window, item, save);
}

void PropertyPanelStack::previewWindow(int kind, int page, int window)
{
    if (PropertyPanel* panel = windowPanel(kind))
        panel->PreviewWindow(page, window);
}

void PropertyPanelStack::refreshPosition(int kind, int page, int window)
{
    if (PropertyPanel* panel = windowPanel(kind))
        panel->RefreshPosition(page, window);
}
