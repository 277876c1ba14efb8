/*
 * An up and a down arrow that step a clamped integer position by one and write it into an optional
 * buddy field. Each step first rereads the buddy, so an in-range number typed there becomes the
 * base of the next step.
 */
#include "SpinButton.h"

#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

SpinButton::SpinButton(QWidget* parent) : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    for (const bool up : {true, false}) {
        auto* arrow = new QToolButton(this);
        arrow->setArrowType(up ? Qt::UpArrow : Qt::DownArrow);
        arrow->setAutoRepeat(true);
        arrow->setFocusPolicy(Qt::NoFocus);
        arrow->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        layout->addWidget(arrow);
        connect(arrow, &QToolButton::clicked, this, [this, up] { step(up ? 1 : -1); });
    }
}

void SpinButton::setBuddy(QLineEdit* buddy)
{
    m_buddy = buddy;
}

void SpinButton::setRange(int lowest, int highest)
{
    // Bounds given in either order are sorted, so setRange(10, 1) gives 1 to 10, and the current
    // position is pulled into them.
    m_lowest = std::min(lowest, highest);
    m_highest = std::max(lowest, highest);
    m_position = std::clamp(m_position, m_lowest, m_highest);
}

int SpinButton::position()
{
    if (m_buddy) {
        bool ok = false;
        const int value = m_buddy->text().trimmed().toInt(&ok);
        if (ok && value >= m_lowest && value <= m_highest)
            m_position = value;
    }
    return m_position;
}

void SpinButton::setPosition(int position)
{
    m_position = std::clamp(position, m_lowest, m_highest);
    if (m_buddy)
        m_buddy->setText(QString::number(m_position));
}

void SpinButton::step(int by)
{
    setPosition(position() + by);
}
