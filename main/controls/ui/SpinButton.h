#pragma once

#include <QWidget>

class QLineEdit;

// An up-down control beside a buddy field: its arrows step a position within a range and
// write it into the buddy as plain digits; the position is read back from the buddy's text
// when that holds a number within the range, else the last position stands.
// The buddy is not owned. GUI thread only.
class SpinButton : public QWidget
{
    Q_OBJECT
public:
    explicit SpinButton(QWidget* parent = nullptr);

    void setBuddy(QLineEdit* buddy);
    void setRange(int lowest, int highest);
    // The buddy's number when it is valid and in range (kept as the position), else the
    // last position.
    int position();
    // Stores the position (clamped to the range) and writes it into the buddy.
    void setPosition(int position);

private:
    void step(int by);

    QLineEdit* m_buddy = nullptr; // not owned
    int m_lowest = 0;
    int m_highest = 100;
    int m_position = 0;
};
