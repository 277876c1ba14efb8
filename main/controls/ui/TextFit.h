#pragma once

class QComboBox;
class QLabel;
class QPushButton;
class QWidget;

// Lets a layout narrow controls as far as their text allows, so that a panel or dialog of a
// fixed width shows every text whole in every language and desktop font. GUI thread only.
namespace TextFit {

// A push button may narrow below the style's preferred button width, never below its text
// with the style's margins. Call again after the text changed (a translation).
void narrowToText(QPushButton* button);
// The same for every push button that is a direct child of `window`.
void narrowButtonsToText(QWidget* window);
// A list may narrow to a few characters; its drop-down still opens as wide as its entries.
void narrowList(QComboBox* list);
// A label wraps between its words when its column is narrower than its text, never inside a
// word (a text without spaces, as Chinese labels are, keeps one line). Call again after the
// text changed.
void wrapWords(QLabel* label);

} // namespace TextFit
