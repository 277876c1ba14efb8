#pragma once

#include "BackgroundJob.h"
#include "Handle.h"
#include "ItemAttribute.h"
#include "PlaybackCodes.h"
#include "WinTypes.h"
#include "WindowAttribute.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class CControlObject;
class CDXGraph;

// The view's previews in the output window: four players, one per playback kind (0 video,
// 1 text and effect, 2 capture, 3 external program), the record kept beside each, and the
// media graph of the file preview. The property panels fill a record in place and play it;
// the fields a kind does not set keep what an earlier preview left. A record whose filling
// reads files (pictures are decoded) is prepared on a background job and played once ready;
// the latest preview asked for wins. Owned by the view; GUI thread only.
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
    // Fills a copy of record `kind` with `prepare` on a background job (any thread; it must
    // own what it reads) and then plays it here as play() does, with the plan's volume. A
    // later preview (prepared or not) or a stop before then wins: this one is not played and
    // what its preparation made is released. A move or a volume set meanwhile still applies.
    using Prepare = std::function<ItemPlan(WINDOWATTRIBUTE& record)>;
    void playPrepared(int kind, Prepare prepare);
    // True while the latest preview asked for through playPrepared() is still to be played.
    bool preparing() const { return m_outstanding; }
    // Stops every player; a preview still being prepared is not played.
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
    // Told of every volume given the video player (tests).
    using VolumeObserver = std::function<void(long volume)>;
    void setVolumeObserver(VolumeObserver observer) { m_volumeObserver = std::move(observer); }
    // Runs on the preparing thread before each preparation (tests: to see where and when
    // records are prepared).
    using PrepareObserver = std::function<void()>;
    void setPrepareObserver(PrepareObserver observer) { m_prepareObserver = std::move(observer); }

    // The file preview's media graph (null: none), owned from here on; the one it replaces
    // is stopped and no longer notifies.
    void setFilterGraph(std::unique_ptr<CDXGraph> graph);
    CDXGraph* filterGraph() const { return m_filterGraph.get(); }

private:
    struct Prepared;
    struct Request
    {
        int kind = 0;
        Prepare prepare;
    };
    // What was done to the players after the latest preview was asked for, done again to
    // it once it plays.
    struct Since
    {
        std::optional<RECT> moved;
        std::optional<long> volume;
    };

    void playRecord(int kind, const std::vector<std::uint32_t>& made);
    void giveVolume(long volume);
    // The previews asked for so far will not be played.
    void supersede();
    void startNext();
    void handOver(std::uint64_t number, std::shared_ptr<Prepared> prepared);

    std::array<std::unique_ptr<CControlObject>, PlayerKind::kCount> m_players;
    std::array<WINDOWATTRIBUTE, PlayerKind::kCount> m_records{};
    std::unique_ptr<CDXGraph> m_filterGraph;
    PlayObserver m_playObserver;
    CaptureObserver m_captureObserver;
    VolumeObserver m_volumeObserver;
    PrepareObserver m_prepareObserver;
    std::optional<Request> m_pending; // asked for while another was prepared
    std::uint64_t m_latest = 0;       // the number of the latest preview asked for
    bool m_outstanding = false;       // the latest is a prepared one not yet played
    Since m_since;
    BackgroundJob m_job; // last: gone before what its steps use
};
