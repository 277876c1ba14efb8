#pragma once

#include <QStatusBar>

#include <array>

class QLabel;

// The main frame's status bar: three panes (position, send mode, send state) whose texts are
// set whole and shown at once. GUI thread only; the panes are its children.
class CMyStatusBar final : public QStatusBar
{
    Q_OBJECT
public:
    explicit CMyStatusBar(QWidget* parent = nullptr);

    void SetPaneText(int pane, const QString& text);
    QString paneText(int pane) const;

private:
    std::array<QLabel*, 3> m_panes{};
};
