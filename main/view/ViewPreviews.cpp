#include "ViewPreviews.h"

#include "ControlObject.h"
#include "DXGraph.h"
#include "ItemResources.h"
#include "ThreadMessages.h"

#include <algorithm>

// A record prepared on the background job. What its preparation made goes with it unless a
// player took it; the last holder may be either thread.
struct ViewPreviews::Prepared
{
    int kind = 0;
    WINDOWATTRIBUTE record{};
    ItemPlan plan;
    bool taken = false;

    Prepared() = default;
    Prepared(const Prepared&) = delete;
    Prepared& operator=(const Prepared&) = delete;
    ~Prepared()
    {
        if (!taken)
            for (const std::uint32_t object : plan.madeObjects)
                ItemResources::release(object);
    }
};

ViewPreviews::ViewPreviews() = default;

// A preparation reads services of the program beyond its own copies (the language's texts for
// what it logs), which go soon after the view: the view waits for it. That is one picture's
// decoding at most, which the close would wait for anyway (the application waits for its
// thread pool).
ViewPreviews::~ViewPreviews()
{
    m_job.cancel();
    m_job.waitForEnd();
}

void ViewPreviews::create(Handle parent)
{
    for (int kind = 0; kind < PlayerKind::kCount; ++kind) {
        m_players[std::size_t(kind)] = std::make_unique<CControlObject>();
        m_records[std::size_t(kind)] = WINDOWATTRIBUTE{};
        m_records[std::size_t(kind)].nKind = kind;
    }
    for (int kind = 0; kind < PlayerKind::kCount; ++kind)
        m_players[std::size_t(kind)]->CreateOneControl(parent, currentThreadId(),
                                                       m_records[std::size_t(kind)]);
}

CControlObject* ViewPreviews::player(int kind) const
{
    return kind >= 0 && kind < PlayerKind::kCount ? m_players[std::size_t(kind)].get() : nullptr;
}

WINDOWATTRIBUTE& ViewPreviews::record(int kind)
{
    return m_records[std::size_t(std::clamp(kind, 0, PlayerKind::kCount - 1))];
}

void ViewPreviews::play(int kind, const std::vector<std::uint32_t>& made)
{
    supersede();
    playRecord(kind, made);
}

void ViewPreviews::playPrepared(int kind, Prepare prepare)
{
    supersede();
    m_pending = Request{kind, std::move(prepare)};
    m_outstanding = true;
    startNext();
}

void ViewPreviews::supersede()
{
    ++m_latest;
    m_pending.reset();
    m_outstanding = false;
    m_since = Since{};
}

// One preparation at a time: a preview asked for meanwhile waits, and only the latest does.
void ViewPreviews::startNext()
{
    if (!m_pending || m_job.isRunning())
        return;
    Request request = std::move(*m_pending);
    m_pending.reset();
    m_job.start([this, number = m_latest, kind = request.kind, prepare = std::move(request.prepare),
                 base = record(request.kind),
                 observer = m_prepareObserver](const BackgroundJob::Control&) -> std::function<void()> {
        if (observer)
            observer();
        auto prepared = std::make_shared<Prepared>();
        prepared->kind = kind;
        prepared->record = base;
        prepared->plan = prepare(prepared->record);
        // Runs on this object's thread, and never once the job (a member) is gone.
        return [this, number, prepared]() mutable { handOver(number, std::move(prepared)); };
    });
}

void ViewPreviews::handOver(std::uint64_t number, std::shared_ptr<Prepared> prepared)
{
    // One that lost goes before the next is prepared.
    if (number != m_latest)
        prepared.reset();
    if (prepared) {
        const int kind = prepared->kind;
        record(kind) = prepared->record;
        prepared->taken = true;
        playRecord(kind, prepared->plan.madeObjects);
        // What the operator set meanwhile came later than what the preview was asked with.
        if (m_since.volume)
            giveVolume(*m_since.volume);
        else if (prepared->plan.setVolume)
            giveVolume(prepared->plan.volume);
        CControlObject* target = player(kind);
        if (target && m_since.moved)
            target->MovePlayWindow(*m_since.moved);
        m_outstanding = false;
        m_since = Since{};
    }
    startNext();
}

void ViewPreviews::playRecord(int kind, const std::vector<std::uint32_t>& made)
{
    CControlObject* target = player(kind);
    if (target)
        target->Play(m_records[std::size_t(kind)]);
    if (!target || target->GetSafeHwnd() == kNoHandle)
        for (const std::uint32_t object : made)
            ItemResources::release(object);
    if (m_playObserver && target)
        m_playObserver(kind, m_records[std::size_t(kind)]);
}

void ViewPreviews::stopAll()
{
    supersede();
    for (const auto& target : m_players)
        if (target)
            target->Stop();
}

void ViewPreviews::moveAll(const RECT& rect)
{
    if (m_outstanding)
        m_since.moved = rect;
    for (const auto& target : m_players)
        if (target)
            target->MovePlayWindow(rect);
}

void ViewPreviews::setVolume(long volume)
{
    if (m_outstanding)
        m_since.volume = volume;
    giveVolume(volume);
}

void ViewPreviews::giveVolume(long volume)
{
    if (CControlObject* video = player(PlayerKind::Video))
        video->SetVolume(volume);
    if (m_volumeObserver)
        m_volumeObserver(volume);
}

void ViewPreviews::previewCapture(int first, int second)
{
    CControlObject* capture = player(PlayerKind::Capture);
    if (!capture)
        return;
    capture->PreviewTV(first, second);
    if (m_captureObserver)
        m_captureObserver(first, second);
}

void ViewPreviews::setFilterGraph(std::unique_ptr<CDXGraph> graph)
{
    if (m_filterGraph) {
        m_filterGraph->SetNotifyWindow(kNoHandle);
        m_filterGraph->Stop();
    }
    m_filterGraph = std::move(graph);
}
