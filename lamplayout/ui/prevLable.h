#pragma once

#include <QLabel>
#include <QPixmap>

// The little picture of the automatic-wiring dialog: four strokes in the wiring order that
// the pattern flags give, with arrowheads and a square on the start. GUI thread only.
class prevLable : public QLabel // the established class name, spelt so
{
    Q_OBJECT

public:
    explicit prevLable(QWidget* parent = nullptr);

    void setFlags(int flags);
    int flags() const { return m_flags; }
    const QPixmap& picture() const { return m_picture; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void redraw();

    int m_flags;
    QPixmap m_picture{200, 200};
};
