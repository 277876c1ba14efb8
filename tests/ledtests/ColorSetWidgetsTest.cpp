/*
 * Checks the colour strip, which paints one band per colour across its buffer, and the dialog that
 * proposes a name for a saved colour library. at() reads one buffer pixel as a COLORREF. bandsOf()
 * turns the bottom row back into band boundaries, so each case in the table can state the expected
 * split for whole-pixel and real-valued band widths.
 */
#include "CSetColorsStatic.h"
#include "Localize.h"
#include "SaveColorLibraryName.h"
#include "TestColours.h"

#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

// The pixel's alpha byte is masked off before conversion; y defaults to the top row.
COLORREF at(const CSetColorsStatic& strip, int x, int y = 0)
{
    return colourRefFromPixel(strip.buffer().pixel(x, y) & 0xFFFFFF);
}

// The colour index of every pixel column: where each band starts and ends.
std::vector<std::pair<int, int>> bandsOf(const CSetColorsStatic& strip, const std::vector<COLORREF>& colours)
{
    // Scans the bottom row and opens a new band wherever the pixel stops matching the colour
    // expected for the current band, closing the previous band at that x; bands must therefore
    // appear in list order.
    std::vector<std::pair<int, int>> bands;
    for (int x = 0; x < strip.buffer().width(); ++x) {
        const COLORREF c = at(strip, x, strip.buffer().height() - 1);
        if (bands.empty() || colours[std::size_t(bands.size() - 1)] != c) {
            if (!bands.empty())
                bands.back().second = x;
            bands.emplace_back(x, -1);
        }
    }
    // Each band is closed at the next band's start; the last one has no successor and is closed at
    // the full width, replacing its -1 placeholder.
    if (!bands.empty())
        bands.back().second = strip.buffer().width();
    return bands;
}

} // namespace

TEST(CSetColorsStatic, BandsSplitTheWidthAndTheLastReachesTheEdge)
{
    const std::vector<COLORREF> seven = {0x000001, 0x000002, 0x000003, 0x000004,
                                         0x000005, 0x000006, 0x000007};
    // Real-width boundaries are expected at the truncated multiples of width / count: 11 / 3 gives
    // 3.67 and 7.33, so the bands are {0,3} {3,7} {7,11}. Whole widths give each band 3 pixels,
    // and the last band takes the remainder as {6,11}.
    const struct
    {
        const char* name;
        int width;
        bool gradient;
        std::vector<COLORREF> colours;
        std::vector<std::pair<int, int>> bands;
    } cases[] = {
        {"3 on 100, real widths",
         100,
         true,
         {TestColours::kRed, TestColours::kGreen, TestColours::kBlue},
         {{0, 33}, {33, 66}, {66, 100}}},
        {"7 on 50, whole widths",
         50,
         false,
         seven,
         {{0, 7}, {7, 14}, {14, 21}, {21, 28}, {28, 35}, {35, 42}, {42, 50}}},
        {"7 on 50, real widths",
         50,
         true,
         seven,
         {{0, 7}, {7, 14}, {14, 21}, {21, 28}, {28, 35}, {35, 42}, {42, 50}}},
        {"3 on 11, whole widths",
         11,
         false,
         {TestColours::kRed, TestColours::kGreen, TestColours::kBlue},
         {{0, 3}, {3, 6}, {6, 11}}},
        {"3 on 11, real widths",
         11,
         true,
         {TestColours::kRed, TestColours::kGreen, TestColours::kBlue},
         {{0, 3}, {3, 7}, {7, 11}}},
        {"one colour", 20, true, {TestColours::kBlue}, {{0, 20}}},
    };
    for (const auto& c : cases) {
        CSetColorsStatic strip;
        strip.resize(c.width, 6);
        strip.SetGradient(c.gradient);
        strip.SetColors(&c.colours);
        strip.Refresh();
        ASSERT_EQ(strip.buffer().size(), QSize(c.width, 6)) << c.name;
        EXPECT_EQ(bandsOf(strip, c.colours), c.bands) << c.name;
        // The top row is checked at each band's start as well, so every band fills the full height
        // and not just the scanned row.
        for (std::size_t i = 0; i < c.bands.size(); ++i)
            EXPECT_EQ(at(strip, c.bands[i].first, 0), c.colours[i])
                << c.name << " band " << i << " full height";
    }
}

// With no list set, or an empty one, the strip paints white. The list is held by pointer, so
// changes the caller makes show up at the next Refresh.
TEST(CSetColorsStatic, NoColoursIsWhiteAndTheListIsReadAtEachRefresh)
{
    CSetColorsStatic strip;
    strip.resize(30, 4);
    strip.Refresh();
    EXPECT_EQ(at(strip, 0), TestColours::kWhite);
    EXPECT_EQ(at(strip, 29, 3), TestColours::kWhite);

    std::vector<COLORREF> colours = {TestColours::kRed};
    strip.SetColors(&colours);
    strip.Refresh();
    EXPECT_EQ(at(strip, 15), TestColours::kRed);
    colours = {TestColours::kGreen,
               TestColours::kBlue}; // the caller's list changes; the strip follows on Refresh
    strip.Refresh();
    EXPECT_EQ(at(strip, 0), TestColours::kGreen);
    EXPECT_EQ(at(strip, 29), TestColours::kBlue);
    colours.clear();
    strip.Refresh();
    EXPECT_EQ(at(strip, 15), TestColours::kWhite);

    colours = {TestColours::kRed, TestColours::kGreen};
    strip.resize(40, 4);
    // No Refresh is called here: showing the control alone must redraw it at the new 40-pixel
    // width with the current list.
    strip.show(); // a shown control redraws at its new size
    EXPECT_EQ(strip.buffer().width(), 40);
    EXPECT_EQ(at(strip, 39), TestColours::kGreen);
}

TEST(SaveColorLibraryName, ProposesANameAndKeepsItOnCancel)
{
    // Runs once with control 1 (accept) and once with control 2 (cancel); name() returns the
    // edited text only after accepting and keeps the proposed name after cancelling.
    for (const bool ok : {false, true}) {
        SaveColorLibraryName dialog;
        auto* edit = qobject_cast<QLineEdit*>(findControl(&dialog, SaveColorLibraryName::IDC_EDIT_NAME));
        ASSERT_NE(edit, nullptr);
        EXPECT_EQ(edit->text(), QStringLiteral("颜色2"));
        EXPECT_EQ(dialog.name(), QStringLiteral("颜色2"));
        edit->setText(QStringLiteral("夜景"));
        auto* button = qobject_cast<QPushButton*>(findControl(&dialog, ok ? 1 : 2));
        ASSERT_NE(button, nullptr);
        button->click();
        EXPECT_EQ(dialog.result(), ok ? QDialog::Accepted : QDialog::Rejected);
        EXPECT_EQ(dialog.name(), ok ? QStringLiteral("夜景") : QStringLiteral("颜色2"));
    }
}
