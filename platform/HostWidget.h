#pragma once

#include "Surface.h"

#include <QWidget>

#include <atomic>
#include <memory>

class WindowHost;

// Shows a WindowHost on screen: paints the composition of its hosted windows and routes
// left clicks to the hosted window under the cursor. GUI thread only; hosted windows on
// other threads reach it only through the host's repaint listener, which queues a repaint.
class HostWidget : public QWidget
{
    Q_OBJECT
public:
    explicit HostWidget(std::shared_ptr<WindowHost> host, QWidget* parent = nullptr);
    ~HostWidget() override;

    WindowHost& host() { return *m_host; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    const std::shared_ptr<WindowHost> m_host;
    Surface m_composed;
    std::atomic<bool> m_repaintQueued{false};
};
