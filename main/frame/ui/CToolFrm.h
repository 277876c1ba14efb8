#pragma once

#include <QWidget>

class CMyToolBar;

// The floating tool frame of the program tree: one tool bar with the page menu, window menu,
// delete, move-up and a spare button. Each button reports its command to the program view,
// which connects to `command`. GUI thread only; the tool bar is its child.
class CToolFrm final : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kPageMenu = 12347;
    static constexpr int kWindowMenu = 32771;
    static constexpr int kDeleteSelected = 32772;
    static constexpr int kMoveUp = 12345;
    static constexpr int kNothing = 12346;

    explicit CToolFrm(QWidget* parent = nullptr);

    void ShowToolBar(bool show);
    CMyToolBar* toolBar() const { return m_toolBar; }

signals:
    void command(int id);

private:
    CMyToolBar* m_toolBar;
};
