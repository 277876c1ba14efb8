#include "ViewPreviews.h"

#include "ControlObject.h"
#include "DXGraph.h"
#include "ItemResources.h"
#include "ThreadMessages.h"

#include <algorithm>

ViewPreviews::ViewPreviews() = default;

ViewPreviews::~ViewPreviews() = default;

void ViewPreviews::create(Handle parent)
{
    for (int kind = 0; kind < 4; ++kind) {
        m_players[std::size_t(kind)] = std::make_unique<CControlObject>();
        m_records[std::size_t(kind)] = WINDOWATTRIBUTE{};
        m_records[std::size_t(kind)].nKind = kind;
    }
    for (int kind = 0; kind < 4; ++kind)
        m_players[std::size_t(kind)]->CreateOneControl(parent, currentThreadId(),
                                                       m_records[std::size_t(kind)]);
}

CControlObject* ViewPreviews::player(int kind) const
{
    return kind >= 0 && kind < 4 ? m_players[std::size_t(kind)].get() : nullptr;
}

WINDOWATTRIBUTE& ViewPreviews::record(int kind)
{
    return m_records[std::size_t(std::clamp(kind, 0, 3))];
}

void ViewPreviews::play(int kind, const std::vector<std::uint32_t>& made)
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
    for (const auto& target : m_players)
        if (target)
            target->Stop();
}

void ViewPreviews::moveAll(const RECT& rect)
{
    for (const auto& target : m_players)
        if (target)
            target->MovePlayWindow(rect);
}

void ViewPreviews::setVolume(long volume)
{
    if (CControlObject* video = player(0))
        video->SetVolume(volume);
}

void ViewPreviews::previewCapture(int first, int second)
{
    CControlObject* capture = player(2);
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
