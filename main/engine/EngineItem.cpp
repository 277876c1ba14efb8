#include "EngineItem.h"

#include "ControlObject.h"
#include "EngineLog.h"
#include "ItemResources.h"
#include "MessageIds.h"
#include "MessageTarget.h"
#include "ThreadMessages.h"

#include <QtGlobal>

#include <exception>

namespace {
constexpr Timeout kItemPause{10};
} // namespace

CEngineItem::CEngineItem(const CProgramData* program, Handle owner, int page, int window)
    : m_program(program ? *program : CProgramData()), m_owner(owner), m_nPage(page), m_nWindow(window)
{
}

// The players were released on the worker's own thread (ExitInstance), which owns their
// windows; a worker that never ran made none.
CEngineItem::~CEngineItem() = default;

void CEngineItem::SetInsertPlay(BOOL on, const QString& file)
{
    std::lock_guard<std::mutex> lock(m_insertMutex);
    if (!on) {
        m_bInsert = false;
        return;
    }
    if (file.isEmpty())
        return;
    m_strInsertFile = file;
    m_bInsert = true;
}

bool CEngineItem::insertFile(QString& file) const
{
    std::lock_guard<std::mutex> lock(m_insertMutex);
    if (!m_bInsert)
        return false;
    file = m_strInsertFile;
    return true;
}

bool CEngineItem::stopping() const
{
    return m_passStop.isSet() || m_pumpStop.isSet() || stopRequested();
}

void CEngineItem::SetStopEvents()
{
    // From now on the worker's windows get no more messages from its loop.
    m_bStopping.store(true);
    m_passStop.set();
}

void CEngineItem::DoWork()
{
    while (!stopping()) {
        m_nCurItem = 0;
        ++m_passes;
        if (!PlayCurrentItem())
            idle();
    }
}

void CEngineItem::ExitInstance()
{
    stopPlayers();
    m_pTextPlayer.reset();
    m_pVideoPlayer.reset();
    CBaseThread::ExitInstance();
}

bool CEngineItem::PlayCurrentItem()
{
    if (!playItem())
        return false;
    runMessageLoop();
    return true;
}

bool CEngineItem::playItem()
{
    PLAYWINDOWINFO window;
    m_program.GetWindow(window, m_nPage, m_nWindow);

    PlayedItem played;
    played.page = m_nPage;
    played.window = m_nWindow;
    ItemPlan plan;
    QString insert;
    if (insertFile(insert)) {
        // The insert flag stays set: every next item is the insert file again.
        plan = fillInsertAttribute(m_attr, window, insert);
        played.insert = true;
    } else {
        const int count = m_program.GetItemCount(m_nPage, m_nWindow);
        if (count <= 0)
            return false;
        if (m_nCurItem >= count) {
            // Posted, not sent: the output window's thread never waits on a worker that waits on it.
            if (m_owner != kNoHandle)
                postMessage(m_owner, WM_PLAYCYCLEDONE, 0, 0);
            m_nCurItem = 0;
        }
        PlayItemRef item;
        PlayItemRef first;
        m_program.GetItem(item, m_nPage, m_nWindow, m_nCurItem);
        m_program.GetItem(first, m_nPage, m_nWindow, 0);
        if (!item || !first)
            return false;
        // Versions held for the whole fill: an edit in the view publishes a new one and
        // never changes these under the worker.
        const std::shared_ptr<const PLAYITEMINFO> current = item->load();
        const std::shared_ptr<const PLAYITEMINFO> firstInfo = first->load();
        plan = fillItemAttribute(m_attr, window, *current, *firstInfo);
        if (count == 1)
            keepSoleStaticItem(m_attr);
        if (plan.delayMs > 0 &&
            waitForEvent(m_pumpStop, Timeout(plan.delayMs)).status != WaitStatus::TimedOut) {
            releaseObjects(plan);
            return true; // asked to stop while waiting; the loop ends at once
        }
    }
    played.item = m_nCurItem;
    played.player = plan.player;
    startPlayer(plan);
    if (m_observer) {
        played.attribute = m_attr;
        m_observer(played);
    }
    return true;
}

CControlObject& CEngineItem::player(ItemPlan::Player which)
{
    std::unique_ptr<CControlObject>& slot = which == ItemPlan::Player::Video ? m_pVideoPlayer : m_pTextPlayer;
    if (!slot) {
        // Created once, with the first item that needs it; later items only play in it.
        slot = std::make_unique<CControlObject>();
        slot->CreateOneControl(m_owner, currentThreadId(), m_attr);
    }
    return *slot;
}

void CEngineItem::startPlayer(const ItemPlan& plan)
{
    if (plan.player == ItemPlan::Player::None)
        return;
    try {
        CControlObject& control = player(plan.player);
        if (plan.start == ItemPlan::Start::PreviewTV) {
            control.PreviewTV(plan.firstDevice, plan.secondDevice);
        } else {
            control.Play(m_attr);
            if (plan.setVolume)
                control.SetVolume(plan.volume);
        }
        // Without a window nothing took the item's fonts and pictures: a window that keeps
        // failing must not pile them up item after item.
        if (control.GetSafeHwnd() == kNoHandle)
            releaseObjects(plan);
    } catch (const std::exception& error) {
        // The item stays current; the loop goes on and the next end moves past it.
        qCWarning(lcEngine, "play worker %d/%d: item %d could not start: %s", m_nPage, m_nWindow, m_nCurItem,
                  error.what());
    }
}

void CEngineItem::releaseObjects(const ItemPlan& plan)
{
    for (const std::uint32_t object : plan.madeObjects)
        ItemResources::release(object);
}

void CEngineItem::stopPlayers()
{
    if (m_pTextPlayer)
        m_pTextPlayer->Stop();
    if (m_pVideoPlayer)
        m_pVideoPlayer->Stop();
}

void CEngineItem::runMessageLoop()
{
    const std::vector<Event> stopEvents{m_pumpStop};
    for (;;) {
        // Sleeps until a message comes or a stop is asked: no polling while an item plays.
        if (waitForEventsOrMessage(stopEvents, WaitMode::Any, kInfinite).status != WaitStatus::Message)
            return;
        Message message;
        while (!m_pumpStop.isSet() && peekMessage(message, PeekMode::Remove)) {
            if (message.message == WM_PLAYITEMDONE) {
                // Whoever posted it (a playback window or the view), the item is over.
                ++m_nCurItem;
                stopPlayers();
                // A short pause between items: a list whose items all end at once (files
                // that cannot play) must not spin the worker or flood the output window.
                if (waitForEvent(m_pumpStop, kItemPause).status != WaitStatus::TimedOut)
                    return;
                if (!playItem())
                    return;
                continue;
            }
            if (!m_bStopping.load())
                dispatchMessage(message);
        }
    }
}

void CEngineItem::idle()
{
    const std::vector<Event> stopEvents{m_passStop, m_pumpStop};
    if (waitForEventsOrMessage(stopEvents, WaitMode::Any, kInfinite).status != WaitStatus::Message)
        return;
    Message message;
    while (peekMessage(message, PeekMode::Remove)) {
        if (message.message != WM_PLAYITEMDONE && !m_bStopping.load())
            dispatchMessage(message);
    }
}
