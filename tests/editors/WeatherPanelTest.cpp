/*
 * Tests the weather place lists and the weather panel that uses them. WeatherPlaces reads
 * "code|name" lines from Province.txt and City.txt in a folder, reports a FileState for each file,
 * and gives a province the cities whose code begins with its own. The WeatherFiles tests write
 * these files into a temporary folder and load them; the WeatherPanel tests load places into
 * CProgramWeatherDlg, add a weather window and check the text it saves and previews. Provinces are
 * loaded before cities() is asked, since cities() takes an index into the loaded province list.
 */
#include "PanelFixture.h"
#include "StandInFiles.h"

#include "CProgramWeatherDlg.h"
#include "WeatherPlaces.h"

#include <QLabel>

namespace {

using namespace std::chrono_literals;

using State = WeatherPlaces::FileState;

// Writes `lines` as GBK text, one per line ending `eol`.
void writeGbk(const QString& path, const QStringList& lines, const char* eol = "\r\n")
{
    // On failure ASSERT_TRUE returns from this helper only, so the calling test goes on with
    // whatever the file holds.
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Each line is converted to code-page bytes before the ending is added, so an empty QString
    // becomes just the ending: an empty line.
    for (const QString& line : lines)
        file.write(TextCodec::toCodePage(line) + eol);
}

// Writes the bytes unchanged, so a test can store sequences that no GBK text would encode to.
void writeRaw(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// Gives lines "10|P10", "11|P11", and so on; for a count of 3 the last is "12|P12".
QStringList numberedProvinces(int count)
{
    QStringList lines;
    for (int i = 0; i < count; ++i)
        lines << QStringLiteral("%1|P%1").arg(10 + i);
    return lines;
}

// Each test gets its own temporary folder, and path() names a file inside it; the loops below
// overwrite the same file.
class WeatherFiles : public ::testing::Test
{
protected:
    QString path(const char* name) const { return m_dir.filePath(QLatin1String(name)); }
    QTemporaryDir m_dir;
};

// With 30 or 29 lines the initial province is index 28, the twenty-ninth; with 28 or 1 it is 0.
TEST_F(WeatherFiles, ProvincesAreGbkLinesUpToTheFirstEmptyLineAndTheTwentyNinthStartsWhenThereAreMore)
{
    const struct
    {
        int count;
        int initial;
    } cases[] = {{30, 28}, {29, 28}, {28, 0}, {1, 0}};
    for (const auto& c : cases) {
        // A new WeatherPlaces for each case keeps one count from affecting the next.
        writeGbk(path("Province.txt"), numberedProvinces(c.count));
        WeatherPlaces places;
        places.loadProvinces(m_dir.path());
        EXPECT_EQ(places.provinceState(), State::Read);
        EXPECT_EQ(places.provinceLines().size(), c.count);
        EXPECT_EQ(places.initialProvince(), c.initial) << c.count << " provinces";
    }

    // The empty third line ends the list, so "12|天津" is never read; the bar-less "上海" stays as a
    // whole name.
    writeGbk(path("Province.txt"),
             {QStringLiteral("11|北京"), QStringLiteral("上海"), QString(), QStringLiteral("12|天津")});
    WeatherPlaces places;
    places.loadProvinces(m_dir.path());
    EXPECT_EQ(places.provinceNames(), (QStringList{QStringLiteral("北京"), QStringLiteral("上海")}));
    EXPECT_EQ(WeatherPlaces::provinceCode(places.provinceLines().at(0)), QStringLiteral("11"));
    // A line without a bar has no code part.
    EXPECT_EQ(WeatherPlaces::provinceCode(places.provinceLines().at(1)), QString());
}

TEST_F(WeatherFiles, CitiesBelongToTheProvinceTheirCodeBeginsWith)
{
    writeGbk(path("Province.txt"), {QStringLiteral("11|北京"), QStringLiteral("01|Zero one"),
                                    QStringLiteral("全部"), QStringLiteral("50|重庆")});
    // The city file uses bare "\n" endings, while the province file keeps "\r\n".
    writeGbk(path("City.txt"),
             {QStringLiteral("1101|海淀"), QStringLiteral("1102|朝阳"), QStringLiteral("4501|南宁"),
              QStringLiteral("5001|万州"), QStringLiteral("no bar"), QStringLiteral("0101|One")},
             "\n");
    WeatherPlaces places;
    places.loadProvinces(m_dir.path());
    // Starting at Missing shows that cities() writes Read through the pointer.
    State state = State::Missing;
    EXPECT_EQ(places.cities(m_dir.path(), 0, &state),
              (QStringList{QStringLiteral("海淀"), QStringLiteral("朝阳")}));
    EXPECT_EQ(state, State::Read);
    // "1101" holds "01" but does not begin with it.
    EXPECT_EQ(places.cities(m_dir.path(), 1), QStringList{QStringLiteral("One")});
    // A province without a code lists every city line that has a name part.
    EXPECT_EQ(places.cities(m_dir.path(), 2).size(), 5);
    // Guangxi's "4501" is no city of Chongqing ("50").
    EXPECT_EQ(places.cities(m_dir.path(), 3), QStringList{QStringLiteral("万州")});
}

TEST_F(WeatherFiles, AMissingOrDamagedFileGivesAnEmptyListAndSaysWhich)
{
    // Starting at Read shows that readLines sets Missing itself.
    State state = State::Read;
    EXPECT_TRUE(WeatherPlaces::readLines(path("Province.txt"), state).isEmpty());
    EXPECT_EQ(state, State::Missing);

    // Each case breaks one rule of the reader; the last line is five bytes over kMaxLineBytes.
    const struct
    {
        const char* what;
        QByteArray bytes;
    } damaged[] = {
        {"bytes no GBK character begins with", QByteArray("11|ok\r\n12|\xFF\xFF\r\n")},
        {"a cut four-byte character", QByteArray("11|ok\r\n12|\x81\x30\r\n")},
        {"a zero byte", QByteArray("11|a\0b\r\n", 8)},
        {"an over-long line",
         QByteArray("11|ok\r\n") + QByteArray(WeatherPlaces::kMaxLineBytes + 5, 'x') + "\r\n"},
    };
    for (const auto& c : damaged) {
        writeRaw(path("Province.txt"), c.bytes);
        WeatherPlaces places;
        places.loadProvinces(m_dir.path());
        EXPECT_EQ(places.provinceState(), State::Damaged) << c.what;
        // A damaged file keeps none of its lines, not even the good ones before the fault.
        EXPECT_TRUE(places.provinceLines().isEmpty()) << c.what;
    }

    // No City.txt is written in this folder, so asking for cities gives Missing.
    writeGbk(path("Province.txt"), {QStringLiteral("11|北京")});
    WeatherPlaces places;
    places.loadProvinces(m_dir.path());
    state = State::Read;
    EXPECT_TRUE(places.cities(m_dir.path(), 0, &state).isEmpty());
    EXPECT_EQ(state, State::Missing);
}

TEST_F(WeatherFiles, AFifoOrAnOversizedListIsRefusedAtOnceAndNamesNoPlace)
{
    // Each case makes City.txt first and Province.txt afterwards; returnsWithin fails the case if
    // reading blocks for ten seconds.
    for (const RefusedStandIn& c : refusedStandIns(WeatherPlaces::kMaxFileBytes)) {
        SCOPED_TRACE(c.what);
        QTemporaryDir dir;
        writeGbk(dir.filePath(QStringLiteral("Province.txt")), {QStringLiteral("11|北京")});
        ASSERT_TRUE(c.make(dir.filePath(QStringLiteral("City.txt"))));
        WeatherPlaces places;
        State cityState = State::Read;
        // Seeding "kept" shows that cities() replaces the list rather than leaving it.
        QStringList cities{QStringLiteral("kept")};
        ASSERT_TRUE(returnsWithin(10s, [&] {
            places.loadProvinces(dir.path());
            cities = places.cities(dir.path(), 0, &cityState);
        })) << "blocked";
        // A refused City.txt leaves the province list read.
        EXPECT_EQ(places.provinceState(), State::Read);
        EXPECT_EQ(cityState, State::Refused);
        EXPECT_TRUE(cities.isEmpty());

        // The good province file is replaced with the same refused kind of file.
        ASSERT_TRUE(QFile::remove(dir.filePath(QStringLiteral("Province.txt"))));
        ASSERT_TRUE(c.make(dir.filePath(QStringLiteral("Province.txt"))));
        WeatherPlaces refused;
        ASSERT_TRUE(returnsWithin(10s, [&] { refused.loadProvinces(dir.path()); })) << "blocked";
        EXPECT_EQ(refused.provinceState(), State::Refused);
        EXPECT_TRUE(refused.provinceLines().isEmpty());
    }
}

TEST_F(WeatherFiles, TheShippedListsHoldEveryProvinceWithItsCities)
{
    // Reads the lists shipped in the source tree's resources folder.
    const QString shipped = QStringLiteral(LED_SOURCE_DIR "/resources");
    WeatherPlaces places;
    places.loadProvinces(shipped);
    ASSERT_EQ(places.provinceState(), State::Read);
    const QStringList names = places.provinceNames();
    EXPECT_EQ(names.size(), 34);
    for (const char* province : {"北京", "广东", "新疆", "西藏", "台湾", "香港", "澳门"})
        EXPECT_TRUE(names.contains(QString::fromUtf8(province))) << province;
    for (int i = 0; i < names.size(); ++i) {
        State state = State::Missing;
        // Every province of the shipped list must have at least one city and a Read state.
        EXPECT_FALSE(places.cities(shipped, i, &state).isEmpty()) << names.at(i).toStdString();
        EXPECT_EQ(state, State::Read);
    }
    EXPECT_TRUE(
        places.cities(shipped, names.indexOf(QStringLiteral("广东"))).contains(QStringLiteral("深圳")));
}

using WeatherPanel = PanelFixture;

TEST_F(WeatherPanel, ChoosingAPlaceBuildsTheThreeLinesAndPreviewsThem)
{
    using Dlg = CProgramWeatherDlg;
    QTemporaryDir places;
    // Province index 1 is "44|广东", whose cities are 4401 and 4402; 1101 belongs to 北京.
    writeGbk(places.filePath(QStringLiteral("Province.txt")),
             {QStringLiteral("11|北京"), QStringLiteral("44|广东")});
    writeGbk(places.filePath(QStringLiteral("City.txt")),
             {QStringLiteral("1101|北京"), QStringLiteral("4401|广州"), QStringLiteral("4402|深圳")});
    auto& panel = static_cast<Dlg&>(*panels->windowPanel(KindWeather));
    panel.loadPlaces(places.path());
    // Both files were read, so the state label stays empty.
    EXPECT_EQ(panel.control<QLabel>(Dlg::IDC_PLACES_STATE)->text(), QString());
    addWindow(KindWeather);
    // These values are set before choosing so the check can show that choosing a place resets
    // them.
    editItem(0, 0, [](PLAYITEMINFO& item) {
        item.bTextFromFile = 1;
        item.nEffect = 7;
        item.nStayTime = 30;
    });

    choose(panel.control<QComboBox>(Dlg::IDC_PROVINCE), 1);
    QComboBox* cities = panel.control<QComboBox>(Dlg::IDC_CITY);
    ASSERT_EQ(cities->count(), 2);
    // City index 1 is 深圳, so the text becomes 深圳, "Temperature:" and "Wind:" joined by CRLF.
    choose(cities, 1);
    const QString expected = QStringLiteral("深圳\r\nTemperature:\r\nWind:");
    const PLAYITEMINFO saved = item();
    EXPECT_EQ(saved.strText, expected);
    EXPECT_EQ(saved.bTextFromFile, 0);
    EXPECT_EQ(saved.nEffect, 0);
    EXPECT_EQ(saved.nSpeed, 500);
    EXPECT_EQ(saved.nStayTime, 0);
    // The preview record carries its own effect values, which differ from the saved item's.
    EXPECT_EQ(lastPreview().kind, 1);
    EXPECT_EQ(text(lastPreview().record), expected);
    EXPECT_EQ(lastPreview().record.effectBlock.nEffect, 4000);
    EXPECT_EQ(lastPreview().record.effectBlock.nSpeed, 500);
    EXPECT_EQ(lastPreview().record.effectBlock.nPictureMode, 2);
    EXPECT_EQ(lastPreview().record.effectBlock.nTextKind, 1);
    EXPECT_EQ(lastPreview().record.effectBlock.bTransparent, 0);
}

TEST_F(WeatherPanel, WithoutPlaceFilesTheListsAreEmptyTheFixedTextsStandAndThePanelSaysSo)
{
    using Dlg = CProgramWeatherDlg;
    QTemporaryDir empty;
    auto& panel = static_cast<Dlg&>(*panels->windowPanel(KindWeather));
    panel.loadPlaces(empty.path());
    // An empty folder leaves both combo boxes empty, and the label names the missing Province.txt.
    EXPECT_EQ(panel.control<QComboBox>(Dlg::IDC_PROVINCE)->count(), 0);
    EXPECT_EQ(panel.control<QComboBox>(Dlg::IDC_CITY)->count(), 0);
    EXPECT_TRUE(
        panel.control<QLabel>(Dlg::IDC_PLACES_STATE)->text().contains(QStringLiteral("Province.txt")));
    addWindow(KindWeather);
    // Without place files a new window still gets the fixed three lines, starting with "Beijing".
    EXPECT_EQ(item().strText, QStringLiteral("Beijing\r\nTemperature:\r\nWind:"));

    // A province list without its city file: the place follows the province.
    writeGbk(empty.filePath(QStringLiteral("Province.txt")), {QStringLiteral("31|上海")});
    panel.loadPlaces(empty.path());
    // With only Province.txt present the label now names City.txt.
    EXPECT_TRUE(panel.control<QLabel>(Dlg::IDC_PLACES_STATE)->text().contains(QStringLiteral("City.txt")));
    EXPECT_EQ(panel.control<QLineEdit>(Dlg::IDC_PLACE)->text(), QStringLiteral("上海"));

    // A city file beyond its bound is refused, and the panel says which file.
    ASSERT_TRUE(makeSparseFile(empty.filePath(QStringLiteral("City.txt")), WeatherPlaces::kMaxFileBytes + 1));
    // A sparse file one byte over kMaxFileBytes takes no real disk space but is still refused by
    // its size.
    panel.loadPlaces(empty.path());
    const QString said = panel.control<QLabel>(Dlg::IDC_PLACES_STATE)->text();
    EXPECT_TRUE(said.contains(GetLanguageString(QStringLiteral("IS_PLACEFILEREFUSED"))) &&
                said.contains(QStringLiteral("City.txt")))
        << said.toStdString();
    EXPECT_EQ(panel.control<QComboBox>(Dlg::IDC_CITY)->count(), 0);
}

TEST_F(WeatherPanel, EachWindowKeepsItsOwnLinesWhenSelectedAgain)
{
    using Dlg = CProgramWeatherDlg;
    // The same panel object serves both windows, so what it shows must come from the selected
    // window's item.
    auto& panel = static_cast<Dlg&>(addWindow(KindWeather));
    type(panel.control<QLineEdit>(Dlg::IDC_PLACE), QStringLiteral("Lhasa"));
    type(panel.control<QLineEdit>(Dlg::kWindowIds.name), QStringLiteral("first"));
    const QString first = item(0).strText;
    EXPECT_TRUE(first.startsWith(QStringLiteral("Lhasa\r\n")));

    // After selecting (0, -1) a second weather window is added, and typing into the panel edits
    // that window.
    view.SelectTreeItem(0, -1);
    view.AddWindow(KindWeather);
    type(panel.control<QLineEdit>(Dlg::IDC_PLACE), QStringLiteral("Harbin"));
    type(panel.control<QLineEdit>(Dlg::kWindowIds.name), QStringLiteral("second"));
    view.SelectTreeItem(0, 0);
    // Selecting the first window again restores both its saved text and the place field.
    EXPECT_EQ(item(0).strText, first);
    EXPECT_EQ(panel.control<QLineEdit>(Dlg::IDC_PLACE)->text(), QStringLiteral("Lhasa"));
}

} // namespace
