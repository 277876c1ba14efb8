/*
 * Builds a three-line weather text from the place, temperature and wind edits and stores it with
 * background, colour and font. WeatherPlaces reads the province and city files; the constructor
 * calls loadPlaces with the application directory once every control exists. Choosing a province
 * refills the cities, copies the place into the place edit and saves; choosing a city copies and
 * saves. storeItem joins the edits through WeatherPlaces::windowText, and loadItem splits a stored
 * text back into them. Effect, stay and text-from-file are fixed by every save.
 */
#include "CProgramWeatherDlg.h"

#include "AppPaths.h"
#include "LanguageCatalog.h"
#include "PanelLists.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>

namespace {

// Labels: place, temperature, wind, background colour, background picture, picture
// mode, text colour, province and city, display style.
enum WeatherLabel
{
    kWeatherPlaceLabel = 3010,
    kWeatherTemperatureLabel,
    kWeatherWindLabel,
    kWeatherBackLabel,
    kWeatherPictureLabel,
    kWeatherPictureModeLabel,
    kWeatherTextColorLabel,
    kWeatherPlaceListLabel,
    kWeatherStyleLabel,
};

// Speed written by every save, whatever the controls show.
constexpr int kWeatherSpeed = 500;

} // namespace

CProgramWeatherDlg::CProgramWeatherDlg(PanelContext& context, QWidget* parent)
    : PropertyPanel(kDialogId, context, parent)
{
    int row = addWindowPart(kWindowIds, 0);
    addLabel(kWeatherPlaceListLabel, row, 0);
    QComboBox* provinces = addList(IDC_PROVINCE, {}, row, 1);
    QComboBox* cities = addList(IDC_CITY, {}, row, 2, 2);
    // Order matters: the city list is refilled before takePlace reads it, and the save comes last
    // so the item gets the new place.
    connect(provinces, QOverload<int>::of(&QComboBox::activated), this, [this] {
        fillCities();
        takePlace();
        save();
    });
    connect(cities, QOverload<int>::of(&QComboBox::activated), this, [this] {
        takePlace();
        save();
    });
    // What went wrong with the place files; its text is set, never translated from the form.
    auto* state = adopt(new QLabel(this), IDC_PLACES_STATE);
    state->setWordWrap(true);
    grid().addWidget(state, ++row, 0, 1, 4);
    const std::pair<int, int> texts[3] = {{kWeatherPlaceLabel, IDC_PLACE},
                                          {kWeatherTemperatureLabel, IDC_TEMPERATURE},
                                          {kWeatherWindLabel, IDC_WIND}};
    // Language keys translated at construction; loadPlaces resets the place edit to the same
    // default and may then replace it with a listed name.
    const char* defaults[3] = {"IS_BEIJING", "IS_TEMPERATURE", "IS_WINDPOWER"};
    for (int i = 0; i < 3; ++i) {
        addLabel(texts[i].first, ++row, 0);
        addEdit(texts[i].second, row, 1, 3)->setText(GetLanguageString(QLatin1String(defaults[i])));
    }
    // row + 1 starts the background block on the row under the wind edit.
    row = addBackground({kWeatherBackLabel, IDC_BACKCOLOR, IDC_TRANSPARENT, kWeatherPictureLabel, IDC_PICTURE,
                         IDC_PICTURE_BROWSE, kWeatherPictureModeLabel, IDC_PICTURE_MODE},
                        row + 1);
    addLabel(kWeatherTextColorLabel, row, 0);
    addSwatch(IDC_TEXTCOLOR, 0xFFFFFF, row, 1);
    addSwatch(IDC_UNUSED_COLOR, 0x000000, row, 2); // its colour is shown, never stored
    addFontControls(IDC_FONT_FACE, IDC_FONT_SIZE, IDC_BOLD, IDC_ITALIC, IDC_UNDERLINE, ++row);
    // Shown as the dialog has them; none of them changes the text or a stored field.
    ++row;
    const int checks[4] = {IDC_MULTILINE, IDC_SHOW_WEATHER, IDC_SHOW_TEMPERATURE, IDC_SHOW_WIND};
    for (int i = 0; i < 4; ++i) {
        // Two rows of two: i = 0, 1 go on row and i = 2, 3 on row + 1, at columns 0 and 2, each
        // two columns wide, hence the row += 2 after the loop.
        QCheckBox* check = addCheck(checks[i], row + i / 2, (i % 2) * 2, 2);
        check->setChecked(true);
        saveOn(check, &QCheckBox::clicked);
    }
    row += 2;
    addLabel(kWeatherStyleLabel, row, 0);
    QComboBox* style = addList(IDC_DISPLAY_STYLE, {GetLanguageString(QStringLiteral("IS_NONE"))}, row, 1);
    style->setCurrentIndex(0);
    saveOn(style, QOverload<int>::of(&QComboBox::activated));
    saveOn(addList(IDC_UNUSED_EFFECT, {}, row, 2, 2), QOverload<int>::of(&QComboBox::activated));
    grid().setRowStretch(row + 1, 1);
    finishInit();
    // Runs last because loadPlaces writes into the place edit, both lists and the state label,
    // which must exist by then.
    loadPlaces(GetAppDirectory());
}

void CProgramWeatherDlg::loadPlaces(const QString& folder)
{
    // Kept for fillCities, which reads City.txt again on each province choice.
    m_folder = folder;
    // The default place comes first, so a place text remains when neither file gives a name.
    control<QLineEdit>(IDC_PLACE)->setText(GetLanguageString(QStringLiteral("IS_BEIJING")));
    m_places.loadProvinces(folder);
    QComboBox* provinces = control<QComboBox>(IDC_PROVINCE);
    provinces->clear();
    provinces->addItems(m_places.provinceNames());
    // An empty list gets -1, which also makes fillCities return at once.
    provinces->setCurrentIndex(provinces->count() > 0 ? m_places.initialProvince() : -1);
    control<QComboBox>(IDC_CITY)->clear();
    // When Province.txt is not read, the label explains and the city list stays empty; otherwise
    // fillCities sets the label from City.txt.
    if (m_places.provinceState() != WeatherPlaces::FileState::Read)
        showFileState(m_places.provinceState(), QStringLiteral("Province.txt"));
    else
        fillCities();
    takePlace();
}

void CProgramWeatherDlg::showFileState(WeatherPlaces::FileState state, const QString& file)
{
    // A Read state leaves the text empty, which clears any earlier message.
    QString text;
    if (state == WeatherPlaces::FileState::Missing)
        text = GetLanguageString(QStringLiteral("IS_PLACEFILEMISSING")) + QLatin1Char(' ') + file;
    else if (state == WeatherPlaces::FileState::Refused)
        text = GetLanguageString(QStringLiteral("IS_PLACEFILEREFUSED")) + QLatin1Char(' ') + file;
    else if (state == WeatherPlaces::FileState::Damaged)
        text = GetLanguageString(QStringLiteral("IS_PLACEFILEDAMAGED")) + QLatin1Char(' ') + file;
    control<QLabel>(IDC_PLACES_STATE)->setText(text);
}

void CProgramWeatherDlg::fillCities()
{
    const int province = control<QComboBox>(IDC_PROVINCE)->currentIndex();
    if (province < 0)
        return;
    WeatherPlaces::FileState state = WeatherPlaces::FileState::Read;
    const QStringList names = m_places.cities(m_folder, province, &state);
    QComboBox* cities = control<QComboBox>(IDC_CITY);
    cities->clear();
    cities->addItems(names);
    // The first city is preselected; with none, takePlace falls back to the province name.
    cities->setCurrentIndex(names.isEmpty() ? -1 : 0);
    showFileState(state, QStringLiteral("City.txt"));
}

void CProgramWeatherDlg::takePlace()
{
    const QComboBox* cities = control<QComboBox>(IDC_CITY);
    const QComboBox* provinces = control<QComboBox>(IDC_PROVINCE);
    // Example: no city selected and province "X" gives "X"; both empty leaves the place edit
    // untouched.
    const QString place = cities->currentIndex() >= 0 ? cities->currentText() : provinces->currentText();
    if (!place.isEmpty())
        control<QLineEdit>(IDC_PLACE)->setText(place);
}

QString CProgramWeatherDlg::windowText() const
{
    // Built from what the edits hold now, so the text reflects them even before a save.
    return WeatherPlaces::windowText(control<QLineEdit>(IDC_PLACE)->text(),
                                     control<QLineEdit>(IDC_TEMPERATURE)->text(),
                                     control<QLineEdit>(IDC_WIND)->text());
}

void CProgramWeatherDlg::loadItem(const PLAYITEMINFO& item)
{
    loadBackground(item);
    setColor(IDC_TEXTCOLOR, item.crText);
    // A window keeps its own three lines: a text this panel built shows again in the edits,
    // so selecting the window does not overwrite it with another window's texts.
    const QStringList lines = item.strText.split(QStringLiteral("\r\n"));
    // Example: "A\r\nB\r\nC" fills all three edits; a text of two or four lines leaves the edits
    // as they are.
    if (lines.size() == 3) {
        control<QLineEdit>(IDC_PLACE)->setText(lines.at(0));
        control<QLineEdit>(IDC_TEMPERATURE)->setText(lines.at(1));
        control<QLineEdit>(IDC_WIND)->setText(lines.at(2));
    }
}

void CProgramWeatherDlg::storeItem(PLAYITEMINFO& item)
{
    storeBackground(item);
    item.crText = color(IDC_TEXTCOLOR);
    item.lfFont = m_font;
    item.strText = windowText();
    // The text is always the one built here, never read from a file, and effect and stay are
    // always 0.
    item.bTextFromFile = 0;
    item.nEffect = 0;
    item.nSpeed = kWeatherSpeed;
    item.nStayTime = 0;
}
