#pragma once

#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <utility>

class CChildWnd;
class CTaviscoView;

// A test run of the whole program, enabled only by the environment variable
// CORVANE_PLAY_CAPTURE (a folder): once start-up is done it plays the loaded program,
// saves CORVANE_PLAY_FRAMES pictures of the output window there ("capture_00.png", ...,
// one every 250 ms), stops, writes "items" (a line "page window count" for each window:
// how many items its worker started) and "stopped" with the number of play workers still
// running, and closes the program. With 0 frames it plays until the program is closed.
// GUI thread only; the view and the window outlive it.
class PlayTestDriver : public QObject
{
    Q_OBJECT
public:
    // Null unless the environment asks for a run.
    static PlayTestDriver* startIfRequested(CTaviscoView& view, CChildWnd& output,
                                            std::function<void()> close, QObject* parent);

private:
    PlayTestDriver(CTaviscoView& view, CChildWnd& output, QString folder, int frames,
                   std::function<void()> close, QObject* parent);
    void play();
    void capture();
    void writeItemCounts() const;

    // Items started per (page, window), counted on the workers' threads.
    struct ItemCounts
    {
        std::mutex mutex;
        std::map<std::pair<int, int>, int> started;
    };

    CTaviscoView& m_view;
    CChildWnd& m_output;
    const QString m_folder;
    const int m_frames;
    std::function<void()> m_close;
    int m_taken = 0;
    std::shared_ptr<ItemCounts> m_items = std::make_shared<ItemCounts>();
    QTimer m_timer;
};
