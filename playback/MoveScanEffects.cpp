#include "MoveScanEffects.h"

#include "ShowTextDlg.h"

#include <algorithm>

namespace {

// Where one step copies the source: target point, size and source point for the drawn
// extent n in an effect area of w by h.
struct Step
{
    QPoint to;
    QSize size;
    QPoint from;
};
using Placement = Step (*)(int n, int w, int h);

enum class AfterHold
{
    ExitPhase,
    FinishTextElseExit, // the content-size picture has shown itself whole: finish
};

struct Motion
{
    int extent;
    bool needsMargin; // complete only once the progress is a full step past the extent
    Placement place;
    AfterHold afterHold;
};

void run(CShowTextDlg& window, const Motion& motion)
{
    if (window.m_bExitPhase) {
        window.fillFrameWithBackground();
        window.RenderExitStep(window.m_effect.nExitEffect);
        return;
    }
    const int pos = window.m_nPos;
    const bool complete =
        motion.needsMargin ? pos > motion.extent && pos - motion.extent > window.m_nStep : pos > motion.extent;
    if (complete) {
        if (!window.holdTick())
            return;
        if (motion.afterHold == AfterHold::FinishTextElseExit && window.m_effect.nPictureMode == 2)
            window.finishItem();
        else
            window.enterExitPhase();
        return;
    }
    const Surface* source = window.sourcePicture();
    if (!source)
        return;
    const int n = std::min(pos, motion.extent);
    const Step step = motion.place(n, window.clientWidth(), window.clientHeight());
    window.copyToFrame(step.to, step.size, *source, step.from);
}

int width(const CShowTextDlg& window)
{
    return window.clientWidth();
}
int height(const CShowTextDlg& window)
{
    return window.clientHeight();
}

} // namespace

namespace MoveScanEffects {

void showStatic(CShowTextDlg& window)
{
    if (const Surface* source = window.sourcePicture())
        window.copyToFrame(QPoint(0, 0), window.m_rcWindow.size(), *source, QPoint(0, 0));
}

void moveLeft(CShowTextDlg& window)
{
    // A move to the left always leaves by moving on to the left.
    window.m_effect.nExitEffect = 4001;
    run(window, {window.m_rcWindow.width(), false,
                 [](int n, int w, int h) { return Step{{0, 0}, {w, h}, {n - w, 0}}; }, AfterHold::ExitPhase});
}

void moveRight(CShowTextDlg& window)
{
    run(window, {width(window), true, [](int n, int w, int h) { return Step{{0, 0}, {w, h}, {w - n, 0}}; },
                 AfterHold::ExitPhase});
}

void moveDown(CShowTextDlg& window)
{
    run(window, {height(window), true, [](int n, int w, int h) { return Step{{0, 0}, {w, h}, {0, h - n}}; },
                 AfterHold::ExitPhase});
}

void moveUp(CShowTextDlg& window)
{
    run(window, {height(window), true, [](int n, int w, int h) { return Step{{0, 0}, {w, h}, {0, n - h}}; },
                 AfterHold::ExitPhase});
}

void scanLeft(CShowTextDlg& window)
{
    run(window, {width(window), true, [](int n, int w, int h) { return Step{{w - n, 0}, {n, h}, {w - n, 0}}; },
                 AfterHold::FinishTextElseExit});
}

void scanRight(CShowTextDlg& window)
{
    run(window, {width(window), true, [](int n, int, int h) { return Step{{0, 0}, {n, h}, {0, 0}}; },
                 AfterHold::FinishTextElseExit});
}

void scanDown(CShowTextDlg& window)
{
    run(window, {height(window), true, [](int n, int w, int) { return Step{{0, 0}, {w, n}, {0, 0}}; },
                 AfterHold::FinishTextElseExit});
}

void scanUp(CShowTextDlg& window)
{
    run(window, {height(window), true, [](int n, int w, int h) { return Step{{0, h - n}, {w, n}, {0, h - n}}; },
                 AfterHold::FinishTextElseExit});
}

} // namespace MoveScanEffects
