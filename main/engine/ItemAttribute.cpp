#include "ItemAttribute.h"

#include "DrawingObjects.h"
#include "EngineLog.h"
#include "ItemResources.h"
#include "LanguageCatalog.h"
#include "PlaybackCodes.h"
#include "RegularFile.h"
#include "RepeatFilter.h"
#include "TextCodec.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <iterator>
#include <limits>

namespace {

// The most of a text file's first line that is read (the record holds 255 characters).
constexpr qint64 kTextLineBytes = 4096;

void setGeometry(WINDOWATTRIBUTE& record, const PLAYWINDOWINFO& window)
{
    record.rcWindow = window.rcWindow;
    record.textBlock.rcContent = RECT{0, 0, record.rcWindow.width(), record.rcWindow.height()};
}

// A path that does not fit the record is left out whole: a cut path would name another file.
void setPath(WINDOWATTRIBUTE& record, const QString& path)
{
    if (path.size() >= kPlayPathLength) {
        TextCodec::toFixed(QString(), record.textBlock.szFile);
        return;
    }
    TextCodec::toFixed(path, record.textBlock.szFile);
}

// A text longer than the record holds is cut to its first 255 characters.
void setText(WINDOWATTRIBUTE& record, const QString& text)
{
    TextCodec::toFixed(text, record.effectBlock.szText);
}

HFONT makeFont(const LOGFONTW& font, ItemPlan& plan)
{
    LOGFONTW terminated = font;
    terminated.lfFaceName[LF_FACESIZE - 1] = 0; // a stored face name may lack its terminator
    const HFONT made = DrawingObjects::createFont(terminated);
    if (made)
        plan.madeObjects.push_back(made);
    return made;
}

// The picture at `path` over black into `field`; a picture that cannot be read leaves the
// field as it was. What there is to say about a picture (unreadable, refused, decoded at a
// smaller size) is said once while it stays so: a window plays it again every cycle.
void loadPicture(HBITMAP& field, const QString& path, ItemPlan& plan)
{
    static RepeatFilter said;
    QString note;
    const HBITMAP picture = ItemResources::loadPictureOverBlack(path, &note);
    if (picture) {
        field = picture;
        plan.madeObjects.push_back(picture);
    }
    if (path.isEmpty())
        return;
    if (note.isEmpty()) {
        said.clear(path);
        return;
    }
    if (!said.isNew(path, note))
        return;
    if (picture)
        qCInfo(lcEngine).noquote() << note;
    else
        qCWarning(lcEngine).noquote()
            << GetLanguageString(QStringLiteral("IS_PICTURE_MISSING")).arg(path) << note;
}

void setBackPicture(WINDOWEFFECTBLOCK& effect, const PLAYITEMINFO& item, ItemPlan& plan)
{
    if (item.strBackPicture.isEmpty())
        return;
    effect.bBackPicture = 1;
    loadPicture(effect.hPicture, item.strBackPicture, plan);
}

ItemPlan textPlan(int delayMs = 0)
{
    ItemPlan plan;
    plan.player = ItemPlan::Player::Text;
    plan.delayMs = delayMs;
    return plan;
}

ItemPlan fillEffectFile(WINDOWATTRIBUTE& record, const PLAYWINDOWINFO& window, const QString& path)
{
    record.nKind = PlayerKind::Text;
    setGeometry(record, window);
    setPath(record, path);
    record.effectBlock.nEffect = EffectId::EffectFile;
    record.effectBlock.nSpeed = kEffectFileSpeed;
    return textPlan();
}

ItemPlan fillFile(WINDOWATTRIBUTE& record, const PLAYWINDOWINFO& window, const PLAYITEMINFO& item)
{
    WINDOWEFFECTBLOCK& effect = record.effectBlock;
    if (item.nFileType == FileTypePicture) {
        record.nKind = PlayerKind::Text;
        setGeometry(record, window);
        effect.nItemParam = item.nEffectParam;
        effect.nExitEffect = ExitEffectId::fromPosition(item.nExitEffect);
        effect.crBack = item.crBack;
        effect.crText = item.crText;
        ItemPlan plan = textPlan();
        loadPicture(effect.hPicture, item.strPath, plan);
        effect.nPictureFit = item.nPictureMode;
        effect.nPictureMode = PictureMode::Picture;
        effect.nEffect = EffectId::transition(item.nEffect);
        effect.bBackPicture = 1;
        effect.nSpeed = item.nSpeed;
        effect.nStay = item.nStayTime;
        return plan;
    }
    if (item.nFileType == FileTypeEffect)
        return fillEffectFile(record, window, item.strPath);

    record.nKind = PlayerKind::Video;
    setGeometry(record, window);
    setPath(record, item.strPath);
    record.textBlock.anReserved[3] = 0; // byte 56
    record.textBlock.nVideoPlayMode = item.nPictureMode;
    ItemPlan plan;
    plan.player = ItemPlan::Player::Video;
    plan.setVolume = true;
    plan.volume = (long(item.nVolume) - 100) * 100;
    return plan;
}

// The window's own handle to an item's rendered picture. A window only reads its picture and
// an item's picture is never drawn on once stored (a new rendering replaces it), so the window
// shares it: the windows that play one table hold one copy of its picture between them.
HBITMAP sharedPicture(HBITMAP itemPicture)
{
    if (itemPicture == kNoHandle)
        return kNoHandle;
    return DrawingObjects::adoptBitmap(DrawingObjects::bitmap(itemPicture));
}

ItemPlan fillRenderedPage(WINDOWATTRIBUTE& record, const PLAYWINDOWINFO& window, const PLAYITEMINFO& item)
{
    WINDOWEFFECTBLOCK& effect = record.effectBlock;
    ItemPlan plan = textPlan(item.nKind == KindText ? kTextDelayMs : 0);
    record.nKind = PlayerKind::Text;
    setGeometry(record, window);
    effect.hPicture = sharedPicture(item.hBitmap);
    if (effect.hPicture)
        plan.madeObjects.push_back(effect.hPicture);
    effect.nPictureFit = PictureFit::TextPage;
    effect.nPictureMode = PictureMode::Picture;
    effect.nEffect = EffectId::transition(item.nEffect);
    effect.bBackPicture = 1;
    effect.nSpeed = item.nSpeed;
    effect.bTransparent = item.bTransparent;
    if (item.nKind == KindText) {
        effect.nStay = item.nStayTime;
        effect.anClockOptions[kPerPixelAlphaOption] = 1; // byte 1840: per-pixel alpha output
    }
    return plan;
}

ItemPlan fillText(WINDOWATTRIBUTE& record, const PLAYWINDOWINFO& window, const PLAYITEMINFO& item)
{
    WINDOWEFFECTBLOCK& effect = record.effectBlock;
    ItemPlan plan = textPlan(kTextDelayMs);
    record.nKind = PlayerKind::Text;
    setGeometry(record, window);
    setText(record, itemText(item.bTextFromFile != 0, item.strText, item.strTextFile));
    effect.crBack = item.crBack;
    effect.crText = item.crText;
    effect.nEffect = EffectId::transition(item.nEffect);
    effect.nSpeed = item.nSpeed;
    setBackPicture(effect, item, plan);
    effect.hFont = makeFont(item.lfFont, plan);
    effect.nPictureMode = PictureMode::Text;
    effect.nPictureFit = item.nPictureMode;
    effect.bTransparent = item.bTransparent;
    switch (item.nKind) {
    case KindSingleText:
        effect.nTextKind = TextKind::SingleLine;
        effect.nStay = item.nStayTime;
        break;
    case KindStaticText:
        effect.nTextKind = TextKind::Static;
        break;
    default: // weather
        effect.nTextKind = TextKind::Weather;
        break;
    }
    return plan;
}

void setCountdownFlags(WINDOWEFFECTBLOCK& effect, const PLAYITEMINFO& item)
{
    const std::int32_t flags[6] = {item.bShowDay,    item.bShowHour,  item.bShowMinute,
                                   item.bShowSecond, item.bMultiLine, item.bNoMinusSign};
    std::copy(std::begin(flags), std::end(flags), std::begin(effect.anCountdownShow));
}

void setTarget(WINDOWEFFECTBLOCK& effect, const SYSTEMTIME& time)
{
    effect.stTarget = SYSTEMTIME{time.wYear, time.wMonth,  time.wDayOfWeek, time.wDay,
                                 time.wHour, time.wMinute, time.wSecond,    time.wMilliseconds};
}

// What the countdown and the date and time share: text, colours, font, time, switches.
void fillClockCommon(WINDOWATTRIBUTE& record, const PLAYWINDOWINFO& window, const PLAYITEMINFO& item,
                     ItemPlan& plan)
{
    WINDOWEFFECTBLOCK& effect = record.effectBlock;
    record.nKind = PlayerKind::Text;
    setGeometry(record, window);
    setText(record, item.strText);
    effect.crBack = item.crBack;
    effect.crText = item.crText;
    setBackPicture(effect, item, plan);
    effect.hFont = makeFont(item.lfFont, plan);
    setTarget(effect, item.stTarget);
    setCountdownFlags(effect, item);
    effect.nSpeed = kClockRefresh;
    effect.nPictureFit = item.nPictureMode;
    effect.bTransparent = item.bTransparent;
}

ItemPlan fillCountdown(WINDOWATTRIBUTE& record, const PLAYWINDOWINFO& window, const PLAYITEMINFO& item)
{
    ItemPlan plan = textPlan(kTextDelayMs);
    fillClockCommon(record, window, item, plan);
    record.effectBlock.nEffect = EffectId::Countdown;
    record.effectBlock.nPictureMode = PictureMode::Text;
    return plan;
}

ItemPlan fillDateTime(WINDOWATTRIBUTE& record, const PLAYWINDOWINFO& window, const PLAYITEMINFO& item)
{
    ItemPlan plan = textPlan(kTextDelayMs);
    fillClockCommon(record, window, item, plan);
    WINDOWEFFECTBLOCK& effect = record.effectBlock;
    effect.nEffect = DateStyle::effectId(item.nEffect);
    effect.hDateFont = makeFont(item.lfDateFont, plan);
    effect.hWeekFont = makeFont(item.lfWeekFont, plan);
    const std::int32_t dateShow[11] = {item.nOffsetDirection, item.nHourStyle,     item.nYearStyle,
                                       item.bShowYear,        item.bShowMonth,     item.bShowWeekday,
                                       item.bShowHalfDay,     item.bShowLunarYear, item.bShowLunarMonth,
                                       item.bShowLunarDay,    item.nDayOffset};
    std::copy(std::begin(dateShow), std::end(dateShow), std::begin(effect.anDateShow));
    effect.nPictureMode = item.bAnalogClock == 1 ? PictureMode::Picture : PictureMode::Text;
    const COLORREF colours[5] = {item.crHourMark, item.crMinuteMark, item.crHourHand, item.crMinuteHand,
                                 item.crSecondHand};
    std::copy(std::begin(colours), std::end(colours), std::begin(effect.acrClockColors));
    // Bytes 1804..1848: the two extra colours, the clock shape, then the other nine layout values.
    const std::int32_t options[12] = {
        std::int32_t(item.crDate), std::int32_t(item.crWeek), item.nClockShape,      item.nHourMarkWidth,
        item.nHourMarkHeight,      item.nHourMarkShape,       item.nMinuteMarkWidth, item.nMinuteMarkHeight,
        item.nMinuteMarkShape,     item.bClockDate,           item.bClockLunar,      item.bClockWeek};
    std::copy(std::begin(options), std::end(options), std::begin(effect.anClockOptions));
    return plan;
}

ItemPlan fillExternal(WINDOWATTRIBUTE& record, const PLAYWINDOWINFO& window, const PLAYITEMINFO& item,
                      const PLAYITEMINFO& firstItem)
{
    record.nKind = PlayerKind::Program;
    setGeometry(record, window);
    setPath(record, item.strPath);
    // The part of the program's window that shows comes from the window's first item.
    record.textBlock.rcContent = RECT{firstItem.nHourMarkWidth, firstItem.nHourMarkHeight,
                                      firstItem.nMinuteMarkWidth, firstItem.nMinuteMarkHeight};
    return textPlan();
}

ItemPlan fillVideoInput(WINDOWATTRIBUTE& record, const PLAYWINDOWINFO& window, const PLAYITEMINFO& item)
{
    record.nKind = PlayerKind::Capture;
    setGeometry(record, window);
    ItemPlan plan;
    plan.player = ItemPlan::Player::Video;
    plan.start = ItemPlan::Start::PreviewTV;
    plan.firstDevice = item.nVideoDevice;
    plan.secondDevice = item.nAudioDevice;
    return plan;
}

} // namespace

QString itemText(bool fromFile, const QString& text, const QString& textFile)
{
    if (!fromFile)
        return text;
    // Only the first line is shown and reading stops there, so a text file may be of any size;
    // a FIFO or a device in its place is not opened. The window then shows no text, and why is
    // said once while it stays so: a window plays its items again every cycle.
    static RepeatFilter said;
    QFile file;
    const QString why = textFile.isEmpty()
                            ? QStringLiteral("no file is named")
                            : RegularFile::open(textFile, std::numeric_limits<qint64>::max(), file).error;
    if (!why.isEmpty()) {
        if (said.isNew(textFile, why))
            qCWarning(lcEngine).noquote() << "the text of a text item is not read, it shows none:" << why;
        return QString();
    }
    said.clear(textFile);
    QByteArray line = file.readLine(kTextLineBytes);
    while (line.endsWith('\n') || line.endsWith('\r'))
        line.chop(1);
    return TextCodec::fromCodePage(line);
}

ItemPlan fillItemAttribute(WINDOWATTRIBUTE& record, const PLAYWINDOWINFO& window, const PLAYITEMINFO& item,
                           const PLAYITEMINFO& firstItem)
{
    switch (item.nKind) {
    case KindFile:
        return fillFile(record, window, item);
    case KindText:
    case KindGrid:
        return fillRenderedPage(record, window, item);
    case KindSingleText:
    case KindStaticText:
    case KindWeather:
        return fillText(record, window, item);
    case KindCountdown:
        return fillCountdown(record, window, item);
    case KindDateTime:
        return fillDateTime(record, window, item);
    case KindExternal:
        return fillExternal(record, window, item, firstItem);
    case KindVideoInput:
        return fillVideoInput(record, window, item);
    case KindVcd:
    default: // nothing plays; an unknown kind from a damaged file likewise
        return ItemPlan{};
    }
}

void keepSoleStaticItem(WINDOWATTRIBUTE& record)
{
    if (record.nKind == PlayerKind::Text && record.effectBlock.nEffect == EffectId::Static)
        record.effectBlock.nStay = 0;
}

ItemPlan fillInsertAttribute(WINDOWATTRIBUTE& record, const PLAYWINDOWINFO& window, const QString& file)
{
    if (QFileInfo(file).suffix().toLower() != QLatin1String("eff"))
        return ItemPlan{};
    return fillEffectFile(record, window, file);
}
