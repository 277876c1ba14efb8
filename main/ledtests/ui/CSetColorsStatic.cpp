#include "CSetColorsStatic.h"

#include "QtColour.h"

#include <QPainter>

CSetColorsStatic::CSetColorsStatic(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    Refresh();
}

void CSetColorsStatic::SetColors(const std::vector<COLORREF>* colors)
{
    m_pColors = colors;
}

void CSetColorsStatic::SetGradient(bool gradient)
{
    m_bGradient = gradient;
}

void CSetColorsStatic::Refresh()
{
    // A hidden control hears of a new size only when shown: the buffer follows the size here.
    if (m_bmp.size() != size())
        m_bmp = QImage(size(), QImage::Format_RGB32);
    const int n = m_pColors ? int(m_pColors->size()) : 0;
    const int width = m_bmp.width();
    const int height = m_bmp.height();
    if (!m_bmp.isNull()) {
        QPainter painter(&m_bmp);
        if (n < 1) {
            painter.fillRect(m_bmp.rect(), Qt::white);
        } else {
            // Equal bands from the left; the last one reaches the right edge whatever the
            // division left over.
            const double realWidth = double(width) / n;
            const int wholeWidth = width / n;
            const auto bandStart = [&](int i) { return m_bGradient ? int(i * realWidth) : i * wholeWidth; };
            for (int i = 0; i < n; ++i) {
                const int left = bandStart(i);
                const int right = i == n - 1 ? width : bandStart(i + 1);
                if (right <= left)
                    continue;
                painter.fillRect(QRect(left, 0, right - left, height),
                                 toQColor((*m_pColors)[std::size_t(i)]));
            }
        }
    }
    update();
}

void CSetColorsStatic::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.drawImage(0, 0, m_bmp);
}

void CSetColorsStatic::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    Refresh();
}
