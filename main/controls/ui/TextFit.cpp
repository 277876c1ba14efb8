#include "TextFit.h"

#include <QComboBox>
#include <QFontMetricsF>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionButton>

#include <algorithm>
#include <cmath>

namespace TextFit {

namespace {

// Characters a narrowed list keeps room for.
constexpr int kListCharacters = 3;

} // namespace

void narrowToText(QPushButton* button)
{
    if (!button || button->text().isEmpty())
        return;
    QStyleOptionButton option;
    option.initFrom(button);
    const QStyle* style = button->style();
    // The style's own size wish (a minimum button width of its own) is left out; the text,
    // its margins and the frame are what must fit.
    int width = button->fontMetrics().size(Qt::TextShowMnemonic, button->text()).width() +
                2 * style->pixelMetric(QStyle::PM_ButtonMargin, &option, button) +
                2 * style->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, button);
    if (!button->icon().isNull())
        width += button->iconSize().width() + 4;
    button->setMinimumWidth(width);
}

void narrowButtonsToText(QWidget* window)
{
    for (QPushButton* button : window->findChildren<QPushButton*>(QString(), Qt::FindDirectChildrenOnly))
        narrowToText(button);
}

void narrowList(QComboBox* list)
{
    if (!list)
        return;
    list->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    list->setMinimumContentsLength(kListCharacters);
}

void wrapWords(QLabel* label)
{
    if (!label)
        return;
    label->setWordWrap(true);
    // Advances are fractional: the widest word gets its whole last pixel.
    const QFontMetricsF metrics(label->font());
    qreal widest = 0;
    for (const QString& word : label->text().split(QLatin1Char(' '), Qt::SkipEmptyParts))
        widest = std::max(widest, metrics.horizontalAdvance(word));
    label->setMinimumWidth(int(std::ceil(widest)) + 2 * label->margin());
}

} // namespace TextFit
