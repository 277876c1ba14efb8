#pragma once

#include "WinTypes.h"

#include <QImage>
#include <QString>

class CProgramData;
class CResizeRect;
struct TESTSTATE;

// What the LED output window shows while nothing covers it: the channel-test points, the
// program's pages or the background picture, and the selected window's tracker. Pure
// drawing into an image of the client size; any thread, one image at a time.
struct OutputScene
{
    const CProgramData* program = nullptr; // null: no view yet, nothing is drawn but the background
    bool playing = false;
    bool drawPages = true; // the view's page-drawing flag
    bool noPanel = true;   // nothing selected: the background picture and the screen's name
    COLORREF back = 0;
    QImage backImage; // the background picture
    bool pictureFlag = false;
    int pictureMode = 0; // 0 centre, 1 zoom, 2 stretch, 3 tile
    const TESTSTATE* test = nullptr;
    const CResizeRect* tracker = nullptr;
    QString screenText; // "IS_LEDSCREEN"
};

class OutputPainter
{
public:
    // Everything but the tracker, cleared with the background colour first.
    static void paintScene(QImage& target, const OutputScene& scene);
    // The tracker, drawn last while nothing plays.
    static void paintTracker(QImage& target, const OutputScene& scene);

    // Where picture mode `mode` puts a w x h picture in a W x H client area (zoom cuts
    // fractions toward zero); tile and an empty picture give the picture's own rectangle.
    static RECT pictureRect(int mode, int clientWidth, int clientHeight, int width, int height);

private:
    static bool paintTest(QImage& target, const OutputScene& scene);
    static void paintPages(QImage& target, const OutputScene& scene);
    static void tile(QImage& target, const QImage& picture);
};
