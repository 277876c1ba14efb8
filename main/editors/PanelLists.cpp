#include "PanelLists.h"

#include "LanguageCatalog.h"

#include <QGuiApplication>
#include <QScreen>

#include <cmath>
#include <cstdlib>

namespace PanelLists {

const std::array<const char*, 55>& effectKeys()
{
    static const std::array<const char*, 55> keys = {
        "IS_SHOWSTATIC",
        "IS_MOVE_LEFT",
        "IS_MOVE_RIGHT",
        "IS_MOVE_DOWN",
        "IS_MOVE_UP",
        "IS_SCAN_LEFT",
        "IS_SCAN_RIGHT",
        "IS_SCAN_DOWN",
        "IS_SCAN_UP",
        "IS_MOVE_LEFTTOP_TO_RIGHTBOTTOM",
        "IS_MOVE_RIGHTTOP_TO_LEFTBOTTOM",
        "IS_MOVE_LEFTBOTTOM_TO_RIGHTTOP",
        "IS_MOVE_RIGHTBOTTOM_TO_LEFTTOP",
        "IS_ZOOM_IN_TO_OUT",
        "IS_ZOOM_OUT_TO_IN",
        "IS_ZOOM_LEFTTOP_TO_RIGHTBOTTOM",
        "IS_ZOOM_RIGHTTOP_TO_LEFTBOTTOM",
        "IS_ZOOM_LEFTBOTTOM_TO_RIGHTTOP",
        "IS_ZOOM_RIGHTBOT_TO_MTOLEFTTOP",
        "IS_CLOSE_HORIZONTAL",
        "IS_CLOSE_VERTICAL",
        "IS_OPEN_HORIZONTAL",
        "IS_OPEN_VERTICAL",
        "IS_DIAMOND_IN_TO_OUT",
        "IS_DIAMOND_OUT_TO_IN",
        "IS_CIRCLE_IN_TO_OUT",
        "IS_CIRCLE_OUT_TO_IN",
        "IS_RECT_IN_TO_OUT",
        "IS_RECT_OUT_TO_IN",
        "IS_CROSS_IN_TO_OUT",
        "IS_CROSS_OUT_TO_IN",
        "IS_ELLIPSE_IN_TO_OUT",
        "IS_ELLIPSE_OUT_TO_IN",
        "IS_TRIANGLE_IN_TO_OUT",
        "IS_TRIANGLE_OUT_TO_IN",
        "IS_HORIZONTAL_BLIND",
        "IS_VERTICAL_BLIND",
        "IS_VERTICAL_GRID",
        "IS_HORIZONTAL_GRID",
        "IS_MOSAIC_SMALL",
        "IS_MOSAIC_MIDDLE",
        "IS_MOSAIC_BIT",
        "IS_FROMALLSIDES",
        "IS_FADE_IN",
        "IS_FADE_OUT",
        "IS_HORIZONTAL_CHESSBOARD",
        "IS_VERTICAL_CHESSBOARD",
        "IS_RADAR_1",
        "IS_RADAR_2",
        "IS_RADAR_3",
        "IS_RADAR_4",
        "IS_RADAR_5",
        "IS_RADAR_6",
        "IS_RADAR_7",
        "IS_RADAR_8",
    };
    return keys;
}

const std::array<const char*, 11>& exitEffectKeys()
{
    static const std::array<const char*, 11> keys = {
        "IS_SHOWSTATIC", "IS_MOVE_LEFT", "IS_MOVE_RIGHT", "IS_MOVE_DOWN", "IS_MOVE_UP",  "IS_SCAN_LEFT",
        "IS_SCAN_RIGHT", "IS_SCAN_DOWN", "IS_SCAN_UP",    "IS_FADE_IN",   "IS_FADE_OUT",
    };
    return keys;
}

const std::array<const char*, 3>& borderStyleKeys()
{
    static const std::array<const char*, 3> keys = {"IS_NONE", "IS_SINGLELINE", "IS_MUTILLINE"};
    return keys;
}

const std::array<const char*, 4>& pictureModeKeys()
{
    static const std::array<const char*, 4> keys = {"IS_CENTER", "IS_ZOOM", "IS_STRETCH", "IS_TILE"};
    return keys;
}

const std::array<const char*, 3>& markShapeKeys()
{
    static const std::array<const char*, 3> keys = {"IS_CIRCLE", "IS_CIRCULAR_ANGLE", "IS_SQUARE"};
    return keys;
}

const std::array<int, 21>& fontSizes()
{
    static const std::array<int, 21> sizes = {8,  9,  10, 11, 12, 14, 16, 18, 20, 22, 24,
                                              28, 32, 36, 40, 48, 56, 64, 80, 96, 128};
    return sizes;
}

int effectId(int position)
{
    return kEffectIdBase + position;
}

int fontHeight(int points, int dpi)
{
    const long long product = static_cast<long long>(points) * dpi;
    const long long rounded = (std::llabs(product) + 36) / 72;
    return -static_cast<int>(product < 0 ? -rounded : rounded);
}

int screenDpi()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? int(std::lround(screen->logicalDotsPerInchY())) : 96;
}

QStringList texts(const char* const* keys, int count)
{
    QStringList list;
    for (int i = 0; i < count; ++i)
        list << GetLanguageString(QLatin1String(keys[i]));
    return list;
}

QStringList dateStyles()
{
    return {QStringLiteral("2011-10-15"), QStringLiteral("15/10/2010"), QStringLiteral("2010年10月15日"),
            GetLanguageString(QStringLiteral("IS_ANALOG_CLOCK"))};
}

} // namespace PanelLists
