/*
 * Keeps the program as a vector of pages, each holding its windows and their item references, and
 * offers index-checked read, write, add, delete and reorder operations over it. Each public method
 * resolves its indexes through page() and window(), which return null for any out-of-range index,
 * so a bad index turns the call into a no-op. Items are held as references to SharedPlayItem
 * records, so copying the program or deleting an item changes references, not the records. New
 * windows and items take their names and defaults from WindowKindName and MakeItem, which draw
 * texts from the current language catalog.
 */
#include "ProgramData.h"

#include "Clock.h"
#include "FontFaceTable.h"
#include "LanguageCatalog.h"
#include "WinTypes.h"

#include <QDateTime>

#include <algorithm>
#include <iterator>
#include <utility>

namespace {

template <typename T> bool inRange(const std::vector<T>& list, int index)
{
    // The sign test comes first, so the unsigned cast only ever sees a non-negative index.
    return index >= 0 && static_cast<std::size_t>(index) < list.size();
}

template <typename T> void swapWithPrevious(std::vector<T>& list, int index)
{
    // Index 0 has no previous element, so moving the first entry up does nothing; index 2 in a
    // list of three swaps slots 2 and 1.
    if (index > 0 && inRange(list, index))
        std::swap(list[index], list[index - 1]);
}

template <typename T> void swapWithNext(std::vector<T>& list, int index)
{
    // Both the index and its successor must exist, so moving the last entry down does nothing.
    if (inRange(list, index) && inRange(list, index + 1))
        std::swap(list[index], list[index + 1]);
}

template <typename T> void eraseAt(std::vector<T>& list, int index)
{
    if (inRange(list, index))
        list.erase(list.begin() + index);
}

// Copies Qt's date and time fields one by one into the 16-bit fields of a SYSTEMTIME.
SYSTEMTIME toSystemTime(const QDateTime& when)
{
    SYSTEMTIME st;
    const QDate date = when.date();
    const QTime time = when.time();
    st.wYear = static_cast<std::uint16_t>(date.year());
    st.wMonth = static_cast<std::uint16_t>(date.month());
    // Sunday's 7 becomes 0 and Monday stays 1, giving the Sunday-first numbering SYSTEMTIME uses.
    st.wDayOfWeek = static_cast<std::uint16_t>(date.dayOfWeek() % 7); // Qt: Monday 1 .. Sunday 7
    st.wDay = static_cast<std::uint16_t>(date.day());
    st.wHour = static_cast<std::uint16_t>(time.hour());
    st.wMinute = static_cast<std::uint16_t>(time.minute());
    st.wSecond = static_cast<std::uint16_t>(time.second());
    st.wMilliseconds = static_cast<std::uint16_t>(time.msec());
    return st;
}

} // namespace

int CProgramData::GetPageCount() const
{
    return static_cast<int>(m_vecPages.size());
}

int CProgramData::GetWindowCount(int pageIndex) const
{
    const PAGEINFO* p = page(pageIndex);
    return p ? static_cast<int>(p->vecWindows.size()) : 0;
}

int CProgramData::GetItemCount(int pageIndex, int windowIndex) const
{
    const PLAYWINDOWINFO* w = window(pageIndex, windowIndex);
    return w ? static_cast<int>(w->vecItems.size()) : 0;
}

void CProgramData::GetPage(PAGEINFO& out, int pageIndex) const
{
    if (const PAGEINFO* p = page(pageIndex))
        out = *p;
}

void CProgramData::GetWindow(PLAYWINDOWINFO& out, int pageIndex, int windowIndex) const
{
    if (const PLAYWINDOWINFO* w = window(pageIndex, windowIndex))
        out = *w;
}

void CProgramData::GetItem(PlayItemRef& out, int pageIndex, int windowIndex, int itemIndex) const
{
    const PLAYWINDOWINFO* w = window(pageIndex, windowIndex);
    if (w && inRange(w->vecItems, itemIndex))
        out = w->vecItems[itemIndex];
}

void CProgramData::SetPage(const PAGEINFO& record, int pageIndex)
{
    if (PAGEINFO* p = page(pageIndex))
        *p = record;
}

void CProgramData::SetPage(PAGEINFO&& record, int pageIndex)
{
    // With a bad index the record is not moved from and stays as the caller passed it.
    if (PAGEINFO* p = page(pageIndex))
        *p = std::move(record);
}

void CProgramData::SetWindow(const PLAYWINDOWINFO& record, int pageIndex, int windowIndex)
{
    if (PLAYWINDOWINFO* w = window(pageIndex, windowIndex))
        *w = record;
}

void CProgramData::SetItem(const PlayItemRef& record, int pageIndex, int windowIndex, int itemIndex)
{
    PLAYWINDOWINFO* w = window(pageIndex, windowIndex);
    if (w && inRange(w->vecItems, itemIndex))
        w->vecItems[itemIndex] = record;
}

void CProgramData::AddPage(BOOL special, const RECT& rect, COLORREF back)
{
    PAGEINFO p;
    p.rcPage = rect;
    // The special page goes to the front with a zero background, whatever `back` is.
    if (special) {
        p.strName = GetLanguageString(QStringLiteral("IS_PAGESPECIAL"));
        p.crBack = 0;
        // Inserting at 0 shifts every existing page's index up by one, so indexes held by callers
        // move too.
        m_vecPages.insert(m_vecPages.begin(), std::move(p));
        return;
    }
    // Numbered from the count, not from existing names: a name can repeat after a delete.
    p.strName = GetLanguageString(QStringLiteral("IS_PAGE")) + QString::number(GetPageCount() + 1);
    p.crBack = back;
    m_vecPages.push_back(std::move(p));
}

void CProgramData::AddWindow(int pageIndex, int kind, const RECT& rect)
{
    PAGEINFO* p = page(pageIndex);
    if (!p)
        return;
    PLAYWINDOWINFO w;
    w.nKind = kind;
    // A kind outside the switch gets an empty name.
    w.strName = WindowKindName(kind);
    w.rcWindow = rect;
    w.nBorderStyle = 1;
    // COLORREF keeps red in the low byte, so 0x00FF0000 is a blue border.
    w.crBorder = 0x00FF0000;
    p->vecWindows.push_back(std::move(w));
}

void CProgramData::AddItem(int pageIndex, int windowIndex, int kind, const QString& path)
{
    PLAYWINDOWINFO* w = window(pageIndex, windowIndex);
    if (!w)
        return;
    // MakeItem builds the record with all defaults, and a new shared record wraps it, so this
    // window is its only holder at first.
    w->vecItems.push_back(std::make_shared<SharedPlayItem>(MakeItem(kind, path)));
}

void CProgramData::DeletePage(int pageIndex)
{
    eraseAt(m_vecPages, pageIndex);
}

void CProgramData::DeleteWindow(int pageIndex, int windowIndex)
{
    if (PAGEINFO* p = page(pageIndex))
        eraseAt(p->vecWindows, windowIndex);
}

void CProgramData::DeleteItem(int pageIndex, int windowIndex, int itemIndex)
{
    // The record itself lives on while a play snapshot still holds it.
    if (PLAYWINDOWINFO* w = window(pageIndex, windowIndex))
        eraseAt(w->vecItems, itemIndex);
}

void CProgramData::MovePageUp(int pageIndex)
{
    swapWithPrevious(m_vecPages, pageIndex);
}

void CProgramData::MoveWindowUp(int pageIndex, int windowIndex)
{
    if (PAGEINFO* p = page(pageIndex))
        swapWithPrevious(p->vecWindows, windowIndex);
}

void CProgramData::MoveItemUp(int pageIndex, int windowIndex, int itemIndex)
{
    if (PLAYWINDOWINFO* w = window(pageIndex, windowIndex))
        swapWithPrevious(w->vecItems, itemIndex);
}

void CProgramData::MovePageDown(int pageIndex)
{
    swapWithNext(m_vecPages, pageIndex);
}

void CProgramData::MoveWindowDown(int pageIndex, int windowIndex)
{
    if (PAGEINFO* p = page(pageIndex))
        swapWithNext(p->vecWindows, windowIndex);
}

void CProgramData::MoveItemDown(int pageIndex, int windowIndex, int itemIndex)
{
    if (PLAYWINDOWINFO* w = window(pageIndex, windowIndex))
        swapWithNext(w->vecItems, itemIndex);
}

QString CProgramData::WindowKindName(int kind)
{
    // Every kind except VCD/DVD is named from the language catalog, so the name follows the
    // language loaded when the window is added, not the current one.
    switch (kind) {
    case KindFile:
        return GetLanguageString(QStringLiteral("IS_FILE"));
    case KindText:
        return GetLanguageString(QStringLiteral("IS_TEXT"));
    case KindSingleText:
        return GetLanguageString(QStringLiteral("IS_SINGLETEXT"));
    case KindStaticText:
        return GetLanguageString(QStringLiteral("IS_STATICTEXT"));
    case KindGrid:
        return GetLanguageString(QStringLiteral("IS_GRID"));
    case KindCountdown:
        return GetLanguageString(QStringLiteral("IS_TIMER"));
    case KindDateTime:
        return GetLanguageString(QStringLiteral("IS_DATE"));
    case KindVcd:
        return QStringLiteral("VCD/DVD");
    case KindExternal:
        return GetLanguageString(QStringLiteral("IS_EXTERNAL"));
    case KindVideoInput:
        return GetLanguageString(QStringLiteral("IS_VIDEOINPUT"));
    case KindWeather:
        return GetLanguageString(QStringLiteral("IS_WEATHER"));
    default:
        return QString();
    }
}

int CProgramData::FileTypeOfPath(const QString& path)
{
    // Extensions that name a picture; every one the picture filters offer is among them.
    static const char* const pictureExtensions[] = {
        ".bmp", ".jpg", ".tiff", ".gif", ".pcx", ".tga", ".exif", ".fpx",  ".svg", ".psd",
        ".cdr", ".pcd", ".dxf",  ".ufo", ".eps", ".ai",  ".raw",  ".jpeg", ".png", ".tif",
    };
    // The extension belongs to the file name, not to a folder with a dot in its name.
    const int nameStart =
        std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\'))) + 1;
    // A dot before the name start belongs to a folder: "C:\\a.b\\photo" counts as other, and so
    // does a name with no dot, where dot is -1.
    const int dot = path.lastIndexOf(QLatin1Char('.'));
    if (dot < nameStart)
        return FileTypeOther;
    // Only the text from the last dot counts and case is ignored: "pics/x.tar.PNG" gives ".png", a
    // picture.
    const QString extension = path.mid(dot).toLower();
    for (const char* picture : pictureExtensions) {
        if (extension == QLatin1String(picture))
            return FileTypePicture;
    }
    // Anything neither a picture nor ".eff" falls back to the other type.
    return extension == QLatin1String(".eff") ? FileTypeEffect : FileTypeOther;
}

PLAYITEMINFO CProgramData::MakeItem(int kind, const QString& path)
{
    PLAYITEMINFO item;
    item.nKind = kind;
    item.strPath = path;
    item.nFileType = FileTypeOfPath(path);
    item.strText = GetLanguageString(QStringLiteral("IS_PLEASEINPUTTEXT"));
    item.nPictureMode = 2;
    item.nSpeed = 60;
    item.nStayTime = 20;
    // Every font starts as the system default interface font; the date and week fonts copy it, so
    // all three match.
    item.lfFont = FontFaceTable::systemLogFont(FontFaceTable::SystemFont::DefaultGui);
    item.lfDateFont = item.lfFont;
    item.lfWeekFont = item.lfFont;
    item.crText = 0x00FFFFFF;
    item.bShowDay = item.bShowHour = item.bShowMinute = item.bShowSecond = 1;
    // The target starts at the clock's current time; the date-time kind then clears its time part
    // below.
    item.stTarget = toSystemTime(Clock::instance().now());
    item.bShowYear = item.bShowMonth = item.bShowWeekday = item.bShowHalfDay = 1;
    item.crHourMark = 0x00FFFFFF;
    item.crMinuteMark = 0x0000FF00;
    item.crHourHand = 0x00FFFFFF;
    item.crMinuteHand = 0x0000FFFF;
    item.crSecondHand = 0x000000FF;
    item.crDate = 0x000000FF;
    item.crWeek = 0x0000FF00;
    item.nHourMarkWidth = 4;
    item.nHourMarkHeight = 4;
    item.nMinuteMarkWidth = 2;
    item.nMinuteMarkHeight = 2;
    item.bClockDate = 1;
    item.bClockWeek = 1;
    item.nVolume = 100;
    if (kind == KindDateTime) {
        // The clock's offset starts at zero: same date, time 00:00:00.100.
        item.stTarget.wHour = item.stTarget.wMinute = item.stTarget.wSecond = 0;
        item.stTarget.wMilliseconds = 100;
    } else if (kind == KindExternal) {
        // For an external program these four fields are margins cut from its window.
        item.nHourMarkWidth = item.nHourMarkHeight = 0;
        item.nMinuteMarkWidth = item.nMinuteMarkHeight = 0;
    }
    return item;
}

PAGEINFO* CProgramData::page(int index)
{
    // Every public method reaches a page through here, so this single check decides whether a page
    // index is valid.
    return inRange(m_vecPages, index) ? &m_vecPages[index] : nullptr;
}

const PAGEINFO* CProgramData::page(int index) const
{
    return inRange(m_vecPages, index) ? &m_vecPages[index] : nullptr;
}

PLAYWINDOWINFO* CProgramData::window(int pageIndex, int windowIndex)
{
    PAGEINFO* p = page(pageIndex);
    // The page is checked before the window, so a bad page index never reaches a window vector.
    return p && inRange(p->vecWindows, windowIndex) ? &p->vecWindows[windowIndex] : nullptr;
}

const PLAYWINDOWINFO* CProgramData::window(int pageIndex, int windowIndex) const
{
    const PAGEINFO* p = page(pageIndex);
    return p && inRange(p->vecWindows, windowIndex) ? &p->vecWindows[windowIndex] : nullptr;
}
