#pragma once

#include "CButtonST.h"
#include "LanguageCatalog.h"
#include "PropertyPanel.h"
#include "PropertyPanelStack.h"
#include "ScriptedPrompter.h"
#include "TaviscoView.h"
#include "TextCodec.h"
#include "ViewFakes.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <vector>

// The source language file `name` as the program folder holds it (UTF-16 with a mark), in
// `folder`/Language, with setting.ini choosing it.
inline void installLanguageFile(const QString& folder, const QString& name)
{
    QDir(folder).mkpath(QStringLiteral("Language"));
    QFile source(QStringLiteral(LED_SOURCE_DIR "/resources/Language/") + name + QStringLiteral(".ini"));
    source.open(QIODevice::ReadOnly);
    const QString text = QString::fromUtf8(source.readAll());
    QFile target(folder + QStringLiteral("/Language/") + name + QStringLiteral(".ini"));
    target.open(QIODevice::WriteOnly);
    target.write("\xFF\xFE", 2);
    target.write(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
}

// Serves the GUI thread's events until `done` holds or 20 seconds have passed; whether it holds.
template <typename Condition> bool waitFor(Condition done)
{
    QDeadlineTimer deadline(20000);
    while (!done() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    return done();
}

// Preparations of previews that wait until the test lets them go, counting them and noting
// whether one ran on the GUI thread. What the jobs share lives as long as the last of them.
class HeldPreparations
{
public:
    explicit HeldPreparations(ViewPreviews& previews)
    {
        previews.setPrepareObserver([state = m_state] {
            std::unique_lock<std::mutex> lock(state->mutex);
            ++state->started;
            state->onGuiThread = state->onGuiThread || QThread::currentThread() == qApp->thread();
            state->changed.notify_all();
            state->changed.wait(lock, [&] { return state->released; });
        });
    }
    ~HeldPreparations() { release(); }
    HeldPreparations(const HeldPreparations&) = delete;
    HeldPreparations& operator=(const HeldPreparations&) = delete;

    // Waits (without serving the GUI thread) until `count` preparations have started.
    bool waitForStarts(int count)
    {
        std::unique_lock<std::mutex> lock(m_state->mutex);
        return m_state->changed.wait_for(lock, std::chrono::seconds(20),
                                         [&] { return m_state->started >= count; });
    }
    void release()
    {
        std::lock_guard<std::mutex> lock(m_state->mutex);
        m_state->released = true;
        m_state->changed.notify_all();
    }
    int started() const
    {
        std::lock_guard<std::mutex> lock(m_state->mutex);
        return m_state->started;
    }
    bool onGuiThread() const
    {
        std::lock_guard<std::mutex> lock(m_state->mutex);
        return m_state->onGuiThread;
    }

private:
    struct State
    {
        std::mutex mutex;
        std::condition_variable changed;
        int started = 0;
        bool released = false;
        bool onGuiThread = false;
    };
    std::shared_ptr<State> m_state = std::make_shared<State>();
};

// One view with its panels beside it, on an output window without a screen; every preview
// played and every hook called is recorded.
class PanelFixture : public ::testing::Test
{
protected:
    struct Played
    {
        int kind;
        WINDOWATTRIBUTE record;
    };

    void SetUp() override
    {
        installLanguageFile(m_dir.path(), QStringLiteral("English"));
        m_catalog.selectLanguage(m_dir.path() + QLatin1Char('/'), 0x0409);
        m_catalog.loadLanguage(QStringLiteral("English"));
        LanguageCatalog::install(&m_catalog);
        Prompter::install(&prompter);
        view.OnInitialUpdate();
        view.previews().setPlayObserver([this](int kind, const WINDOWATTRIBUTE& record) {
            played.push_back({kind, record});
        });
        PanelHooks hooks;
        hooks.setLineType = [this](int type) { lineTypes.push_back(type); };
        hooks.enableTracking = [this](bool on) { tracking = on; };
        hooks.loadBackImage = [this](const QString& path) {
            backImages << path;
            return true;
        };
        hooks.setPictureMode = [this](bool flag, int mode) {
            pictureFlag = flag;
            pictureMode = mode;
        };
        hooks.screenSize = [] { return QSize(400, 300); };
        hooks.screenOrigin = [this] { return screenOrigin; };
        hooks.saveAreaConfig = [this] { calls.push_back("saveAreaConfig"); };
        hooks.updateAreaRect = [this] { calls.push_back("updateAreaRect"); };
        hooks.programChanged = [this] { calls.push_back("programChanged"); };
        panels = std::make_unique<PropertyPanelStack>(view, view.previews(), hooks);
        view.setPanels(panels.get());
    }

    void TearDown() override
    {
        panels.reset();
        view.StopPreviews();
        Prompter::install(nullptr);
        LanguageCatalog::install(nullptr);
        EXPECT_EQ(prompter.unansweredCount(), 0u);
    }

    // A page with one new window of `kind`, selected (its panel loaded and previewed).
    PropertyPanel& addWindow(int kind)
    {
        if (view.program().GetPageCount() == 0)
            view.AddPage(0);
        view.SelectTreeItem(0, -1);
        view.AddWindow(kind);
        return *panels->windowPanel(kind);
    }

    PLAYITEMINFO item(int window = 0, int index = 0) const
    {
        PlayItemRef ref;
        view.program().GetItem(ref, 0, window, index);
        return ref ? ref->value() : PLAYITEMINFO{};
    }

    PLAYWINDOWINFO windowRecord(int window = 0) const
    {
        PLAYWINDOWINFO info;
        view.program().GetWindow(info, 0, window);
        return info;
    }

    void editItem(int window, int index, const std::function<void(PLAYITEMINFO&)>& change)
    {
        PlayItemRef ref;
        view.program().GetItem(ref, 0, window, index);
        ref->edit(change);
    }

    // What the user does: typing into an edit, choosing a list entry, clicking.
    static void type(QLineEdit* edit, const QString& text)
    {
        ASSERT_NE(edit, nullptr);
        edit->setText(text);
        emit edit->textEdited(text);
    }
    static void choose(QComboBox* list, int index)
    {
        ASSERT_NE(list, nullptr);
        list->setCurrentIndex(index);
        emit list->activated(index);
    }

    // A file of `bytes` in the test's folder; its path.
    QString file(const QString& name, const QByteArray& bytes)
    {
        const QString path = m_dir.filePath(name);
        QFile out(path);
        out.open(QIODevice::WriteOnly);
        out.write(bytes);
        return path;
    }

    // Previews are prepared in the background: these wait (within a deadline) until every
    // preview asked for so far has been played or dropped.
    void settlePreviews()
    {
        EXPECT_TRUE(waitFor([this] { return !view.previews().preparing(); }))
            << "a preview was not prepared in time";
    }
    std::vector<Played>& playedPreviews()
    {
        settlePreviews();
        return played;
    }
    const Played& lastPreview()
    {
        static const Played none{-1, WINDOWATTRIBUTE{}};
        if (playedPreviews().empty()) {
            ADD_FAILURE() << "no preview was played";
            return none;
        }
        return played.back();
    }
    static QString text(const WINDOWATTRIBUTE& record)
    {
        return TextCodec::fromFixed(record.effectBlock.szText);
    }

    QTemporaryDir m_dir;
    LanguageCatalog m_catalog;
    ScriptedPrompter prompter;
    FakeOutput output;
    FakeFrame frame;
    CTaviscoView view{output, frame};
    std::unique_ptr<PropertyPanelStack> panels;
    std::vector<Played> played;
    std::vector<int> lineTypes;
    bool tracking = true;
    QStringList backImages;
    bool pictureFlag = false;
    int pictureMode = -1;
    std::vector<std::string> calls;
    QPoint screenOrigin{0, 0}; // the output window's top-left corner on the screen
};
