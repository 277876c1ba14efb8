#pragma once

#include "WinTypes.h"

#include <QColor>
#include <QSize>

#include <memory>

class QTextDocument;
class Surface;

// Draws a rich-text page as the text window shows it: the document wrapped at the
// window's width from its top-left corner, over the background colour, in a picture of
// the window's size. Text without a colour of its own takes `defaultText`. Face names
// of the page (such as "宋体") are drawn in the installed families that stand for them.
// GUI thread (a QGuiApplication must exist); the document is not changed.
class RichTextPageRenderer
{
public:
    static std::shared_ptr<Surface> render(const QTextDocument& document, QSize size, COLORREF background,
                                           const QColor& defaultText = Qt::white);
    // The size of the picture render() draws for a window of `size`.
    static QSize pictureSize(QSize size);
};
