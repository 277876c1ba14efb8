#pragma once

#include "PropertyPanel.h"
#include "WeatherPlaces.h"

// The weather panel (dialog 1255): a window of three lines (place, temperature, wind) in
// one font and colour over a background colour or picture. The place is picked from the
// province and city lists of "Province.txt" and "City.txt" in the program folder; a file
// that is missing or damaged leaves its list empty and the panel says so. No weather data
// is fetched: the value after each fixed text stays empty. GUI thread only.
class CProgramWeatherDlg : public PropertyPanel
{
    Q_OBJECT
public:
    static constexpr int kDialogId = 1255;
    static constexpr WindowIds kWindowIds{1320, 1321, 1322, 1004, 1009, 1007, 1011, 1245};
    enum Control
    {
        IDC_TRANSPARENT = 1090,
        IDC_BACKCOLOR = 1103,
        IDC_PLACE = 1114,
        IDC_WIND = 1121,
        IDC_TEXTCOLOR = 1271,
        IDC_FONT_FACE = 1279,
        IDC_FONT_SIZE = 1280,
        IDC_BOLD = 1281,
        IDC_UNDERLINE = 1283,
        IDC_PICTURE_MODE = 1288,
        IDC_PICTURE = 1289,
        IDC_UNUSED_COLOR = 1293,
        IDC_ITALIC = 1296,
        IDC_PICTURE_BROWSE = 1305,
        IDC_DISPLAY_STYLE = 1306,
        IDC_UNUSED_EFFECT = 1330,
        IDC_PROVINCE = 1342,
        IDC_CITY = 1343,
        IDC_MULTILINE = 1344,
        IDC_SHOW_WEATHER = 1345,
        IDC_SHOW_TEMPERATURE = 1346,
        IDC_SHOW_WIND = 1347,
        IDC_TEMPERATURE = 1348,
        IDC_PLACES_STATE = 3020,
    };

    explicit CProgramWeatherDlg(PanelContext& context, QWidget* parent = nullptr);

    // Reads the province list from `folder` (the program folder at construction) and the
    // cities of the province selected first, and takes the place from them.
    void loadPlaces(const QString& folder);
    // The window text the panel builds now.
    QString windowText() const;

protected:
    void loadItem(const PLAYITEMINFO& item) override;
    void storeItem(PLAYITEMINFO& item) override;

private:
    void fillCities();
    void takePlace();
    void showFileState(WeatherPlaces::FileState state, const QString& file);

    WeatherPlaces m_places;
    QString m_folder;
};
