#pragma once

#include "BaseThread.h"
#include "ItemAttribute.h"
#include "ProgramData.h"
#include "WindowAttribute.h"

#include <QString>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>

class CControlObject;

// One play worker: plays the items of one window of its own program snapshot, in order and
// for ever, through two playback controls (video and text) that it creates on its thread.
// Each item ends with WM_PLAYITEMDONE posted to threadId(); after the last item the owner
// window gets WM_PLAYCYCLEDONE (posted) and the list starts again.
// The user-interface thread constructs it and may call SetInsertPlay, threadId and the
// stop members; everything else runs on the worker thread.
class CEngineItem : public CBaseThread
{
public:
    // What a worker started, reported on the worker thread as each item starts.
    struct PlayedItem
    {
        int page = 0;
        int window = 0;
        int item = 0;        // the current item index (counts on during insert play)
        bool insert = false; // the insert file played in place of the item
        ItemPlan::Player player = ItemPlan::Player::None;
        WINDOWATTRIBUTE attribute; // the record as the player got it
    };
    using ItemObserver = std::function<void(const PlayedItem&)>;

    // Copies `program`; `owner` is the output window (kNoHandle for none): the parent of the
    // playback windows and the receiver of WM_PLAYCYCLEDONE.
    CEngineItem(const CProgramData* program, Handle owner, int page, int window);
    ~CEngineItem() override;

    // TRUE with a file: every item from the next one on is that file, until FALSE. TRUE
    // with an empty file changes nothing; FALSE keeps the file. Any thread; the caller
    // posts WM_PLAYITEMDONE afterwards so that the change is taken up.
    void SetInsertPlay(BOOL on, const QString& file);
    // Before the thread is resumed.
    void SetItemObserver(ItemObserver observer) { m_observer = std::move(observer); }

    int pageIndex() const { return m_nPage; }
    int windowIndex() const { return m_nWindow; }
    // How many passes of the item player the worker has begun (a window without items
    // makes one and then waits).
    int passCount() const { return m_passes.load(); }

    // Plays the current item and runs the worker's message loop until the pump-stop event;
    // returns false at once when there was nothing to play (no items, no insert file).
    bool PlayCurrentItem();

protected:
    void DoWork() override;
    void ExitInstance() override;
    void SetStopEvents() override;

private:
    // Steps 1 to 5 of a play: insert file or current item, record filled, player started.
    // False when the window has no items (and no insert file).
    bool playItem();
    void startPlayer(const ItemPlan& plan);
    static void releaseObjects(const ItemPlan& plan);
    CControlObject& player(ItemPlan::Player which);
    void stopPlayers();
    void runMessageLoop();
    // While a window has nothing to play: waits for a stop or a message (the view's post
    // that comes with an insert file), and takes the messages that came.
    void idle();
    bool stopping() const;
    bool insertFile(QString& file) const;

    const CProgramData m_program;
    const Handle m_owner;
    const int m_nPage;
    const int m_nWindow;
    int m_nCurItem = 0;
    std::unique_ptr<CControlObject> m_pVideoPlayer;
    std::unique_ptr<CControlObject> m_pTextPlayer;
    WINDOWATTRIBUTE m_attr{};
    const Event m_passStop{Event::Reset::Manual};
    std::atomic<bool> m_bStopping{false};
    std::atomic<int> m_passes{0};
    mutable std::mutex m_insertMutex; // guards the insert fields
    QString m_strInsertFile;
    bool m_bInsert = false;
    ItemObserver m_observer;
};
