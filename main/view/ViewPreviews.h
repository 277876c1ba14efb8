#pragma once

#include "Handle.h"
#include "WinTypes.h"
#include "WindowAttribute.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class CControlObject;
class CDXGraph;

// The view's previews in the output window: four players, one per playback kind (0 video,
// 1 text and effect, 2 capture, 3 external program), the record kept beside each, and the
// media graph of the file preview. The property panels fill a record in place and play it;
// the fields a kind does not set keep what an earlier preview left. Owned by the view; GUI
// thread only.
class ViewPreviews
{
public:
    ViewPreviews();
    ~ViewPreviews();
    ViewPreviews(const ViewPreviews&) = delete;
    ViewPreviews& operator=(const ViewPreviews&) = delete;

    // Makes the four players, in kind order, in the window `parent` (kNoHandle: none); each
    // record is cleared to its kind.
    void create(Handle parent);
    // Player `kind` (nullptr before create and for a kind outside 0..3).
    CControlObject* player(int kind) const;
    // The record kept beside player `kind` (a kind outside 0..3 is taken as the nearest).
    WINDOWATTRIBUTE& record(int kind);
    // Plays a copy of record `kind` on its player. `made` are the fonts and pictures put in
    // the record for this play: the player takes them, or they are released when it has no
    // window to take them.
    void play(int kind, const std::vector<std::uint32_t>& made = {});
    void stopAll();
    // Every player's window to `rect` (the selected window was moved or sized).
    void moveAll(const RECT& rect);
    void setVolume(long volume);
    // Starts the capture player on two capture-device positions (the second picks the video
    // device); a negative position keeps the player's earlier one.
    void previewCapture(int first, int second);

    // Told of every preview played, with the record the player got (tests, benchmarks).
    using PlayObserver = std::function<void(int kind, const WINDOWATTRIBUTE& record)>;
    void setPlayObserver(PlayObserver observer) { m_playObserver = std::move(observer); }
    // Told of every capture preview started, with its two positions (tests).
    using CaptureObserver = std::function<void(int first, int second)>;
    void setCaptureObserver(CaptureObserver observer) { m_captureObserver = std::move(observer); }

    // The file preview's media graph (null: none), owned from here on; the one it replaces
    // is stopped and no longer notifies.
    void setFilterGraph(std::unique_ptr<CDXGraph> graph);
    CDXGraph* filterGraph() const { return m_filterGraph.get(); }

private:
    std::array<std::unique_ptr<CControlObject>, 4> m_players;
    std::array<WINDOWATTRIBUTE, 4> m_records{};
    std::unique_ptr<CDXGraph> m_filterGraph;
    PlayObserver m_playObserver;
    CaptureObserver m_captureObserver;
};
