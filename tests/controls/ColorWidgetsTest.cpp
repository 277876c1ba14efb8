// The colour-set combo box (its strip, the library and the built-in set) and the colour
// swatch with a choice through a scripted prompter, offscreen.
#include "CBSColorComboBox.h"
#include "CColorButton.h"
#include "ColorChoice.h"
#include "LanguageCatalog.h"
#include "ScriptedPrompter.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QPainter>
#include <QStyleOptionComboBox>
#include <QTemporaryDir>

namespace {

// Expectations name colours as COLORREF values, while the painted images are read back as QRgb;
// this converts one to the other. The button test below sets red 10, green 20, blue 30 and reads
// back 0x1E140A, so red is the low byte of a COLORREF.
QRgb pixel(COLORREF colour)
{
    return pixelFromColourRef(colour);
}

COLORSET plainSet()
{
    COLORSET set;
    // Seven colours, each drawn 8 pixels wide, fill pixels 0 to 55 of the strip; pixels 56 to 59
    // are left as ground, as the first test checks.
    set.vecColors = {0x0000FF, 0x00FF00, 0xFF0000, 0x00FFFF, 0xFFFFFF, 0xFF00FF, 0x808080};
    set.strName = QStringLiteral("seven");
    return set;
}

// Black to grey 59 in 60 colours: pixel x of the strip is grey x.
COLORSET gradientSet()
{
    COLORSET set;
    // With the gradient flag set, the two stops are spread into nTransitionValue colours, 60 here,
    // rather than drawn as two blocks.
    set.bGradientTransition = 1;
    set.nTransitionMode = 0;
    set.nTransitionValue = 60;
    set.vecColors = {0x000000, 0x3B3B3B};
    set.strName = QStringLiteral("grey");
    return set;
}

// Installs the scripted prompter for the life of the scope and clears it on exit, so no later test
// sees a prompter that died with this one.
struct PrompterScope
{
    explicit PrompterScope(ScriptedPrompter& prompter) { Prompter::install(&prompter); }
    ~PrompterScope() { Prompter::install(nullptr); }
};

ScriptedPrompter failingPrompter()
{
    // The callback adds a test failure carrying the text it is handed, so the test fails and names
    // what went wrong.
    return ScriptedPrompter([](const QString& what) { ADD_FAILURE() << what.toStdString(); });
}

} // namespace

TEST(CBSColorComboBox, ItemsPaintThePlainAndTheGradientStrip)
{
    CBSColorComboBox combo;
    // The sets are stored directly, and AddColorSet returns the item index of each set it adds: 0,
    // then 1.
    combo.colorSets() = {plainSet(), gradientSet()};
    EXPECT_EQ(combo.AddColorSet(plainSet()), 0);
    EXPECT_EQ(combo.AddColorSet(gradientSet()), 1);
    // The working colours are the last added set's own two stops, not the 60 colours its strip
    // shows.
    EXPECT_EQ(combo.workingColors(), gradientSet().vecColors);
    EXPECT_EQ(combo.currentIndex(), 0); // adding selects nothing new

    // Ground is the palette's Base colour, which shows wherever the item draws neither strip nor
    // text.
    const QRgb ground = combo.palette().color(QPalette::Base).rgb();
    QImage item(200, 20, QImage::Format_RGB32);
    {
        QPainter painter(&item);
        combo.DrawItem(painter, item.rect(), 0, false);
    }
    const std::vector<COLORREF>& plain = plainSet().vecColors;
    for (int x = 0; x < 60; ++x) {
        // Pixel x shows colour x / 8; for example, x = 17 gives index 2 (0xFF0000), and x = 56 is
        // past the seventh colour, so ground.
        const QRgb expected = x < 56 ? pixel(plain[std::size_t(x / 8)]) : ground;
        EXPECT_EQ(item.pixel(x, 10), expected) << "x " << x;
    }
    EXPECT_EQ(item.pixel(10, 1), ground); // two pixels of ground above the strip
    // In a 20-pixel-high item the strip covers rows 2 to 17.
    EXPECT_EQ(item.pixel(10, 2), pixel(plain[1]));
    EXPECT_EQ(item.pixel(10, 17), pixel(plain[1]));
    EXPECT_EQ(item.pixel(10, 18), ground); // and below it

    {
        QPainter painter(&item);
        combo.DrawItem(painter, item.rect(), 1, false);
    }
    for (int x = 0; x < 60; ++x)
        EXPECT_EQ(item.pixel(x, 10), qRgb(x, x, x)) << "x " << x;
    // The name stands 69 pixels right: something darker than the ground appears there only.
    bool nameDrawn = false;
    // The scan stops at the first pixel that differs from the ground, so one drawn pixel of the
    // name is enough.
    for (int x = 69; x < 200 && !nameDrawn; ++x)
        for (int y = 0; y < 20 && !nameDrawn; ++y)
            nameDrawn = item.pixel(x, y) != ground;
    EXPECT_TRUE(nameDrawn);
    for (int x = 60; x < 69; ++x)
        EXPECT_EQ(item.pixel(x, 10), ground) << "x " << x;
}

TEST(CBSColorComboBox, TheClosedComboShowsTheSelectedSetsStrip)
{
    CBSColorComboBox combo;
    combo.colorSets() = {plainSet(), gradientSet()};
    combo.AddColorSet(plainSet());
    combo.AddColorSet(gradientSet());
    // The face is grabbed at a fixed size, so the edit field's rectangle can be taken from the
    // style and sampled in the middle of its height.
    combo.resize(220, 28);
    combo.setCurrentIndex(1);
    const QImage face = combo.grab().toImage();

    QStyleOptionComboBox option;
    option.initFrom(&combo);
    const QRect field =
        combo.style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, &combo);
    const int y = field.center().y();
    // Sampled points at x = 0, 17, 42 and 59 from the field's left edge must be grey x, since set
    // 1 is the selected gradient.
    for (int x : {0, 17, 42, 59})
        EXPECT_EQ(face.pixel(field.left() + x, y), qRgb(x, x, x)) << "x " << x;
}

TEST(CBSColorComboBox, LoadsTheLibraryOrReportsADamagedOneAndOffersTheBuiltInSet)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("TaviscoColorData.dat"));
    ScriptedPrompter prompter = failingPrompter();
    PrompterScope scope(prompter);

    CBSColorComboBox missing;
    // A file that does not exist is reported as Missing, adds no set and shows no prompt; the
    // failing prompter would flag any prompt.
    EXPECT_EQ(missing.LoadColorLibrary(path), ColorLibraryFile::Status::Missing);
    EXPECT_TRUE(missing.colorSets().empty());

    ASSERT_TRUE(ColorLibraryFile::write(path, {plainSet(), gradientSet()}));
    CBSColorComboBox loaded;
    // Loading appends to the sets already held, so this empty set stays first in the result.
    loaded.colorSets().push_back(COLORSET{});
    EXPECT_EQ(loaded.LoadColorLibrary(path), ColorLibraryFile::Status::Loaded);
    EXPECT_EQ(loaded.colorSets(), (std::vector<COLORSET>{COLORSET{}, plainSet(), gradientSet()}));
    EXPECT_EQ(loaded.count(), 0); // the caller adds the items

    // Cut short: reported once, nothing appended, the file left as it was.
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    // Keeps the first 30 bytes so the file can later be compared with what was written, then
    // truncates the file to them.
    const QByteArray damaged = file.readAll().left(30);
    ASSERT_TRUE(file.resize(30));
    file.close();
    // Scripts the one message the damaged file is expected to raise.
    prompter.answerMessage(MessageAnswer::Ok);
    CBSColorComboBox combo;
    EXPECT_EQ(combo.LoadColorLibrary(path), ColorLibraryFile::Status::Damaged);
    EXPECT_TRUE(combo.colorSets().empty());
    ASSERT_EQ(prompter.shown().size(), 1u);
    EXPECT_EQ(prompter.shown()[0].text, GetLanguageString(QStringLiteral("IS_COLORLIBRARYDAMAGED")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), damaged);

    // After the damaged load, the built-in set is added as the only set and becomes the selected
    // item.
    combo.AddDefaultColorSet();
    ASSERT_EQ(combo.colorSets().size(), 1u);
    EXPECT_EQ(combo.colorSets()[0], defaultColorSet(GetLanguageString(QStringLiteral("IS_COLOR1"))));
    EXPECT_EQ(combo.colorSets()[0].vecColors,
              (std::vector<COLORREF>{0x0000FF, 0x00FF00, 0xFF0000, 0x00FFFF, 0xFFFFFF}));
    EXPECT_EQ(combo.count(), 1);
    EXPECT_EQ(combo.currentIndex(), 0);
    EXPECT_EQ(combo.GetSelectedText(), GetLanguageString(QStringLiteral("IS_COLOR1")));
    EXPECT_EQ(combo.UpdateAfterRemoval(QStringLiteral("x")), 0);
    // With no item selected, GetSelectedText returns an empty string.
    combo.setCurrentIndex(-1);
    EXPECT_TRUE(combo.GetSelectedText().isEmpty());
}

TEST(CColorButton, ShowsTheColourChosenThroughThePrompter)
{
    ScriptedPrompter prompter = failingPrompter();
    PrompterScope scope(prompter);
    CColorButton button;
    button.resize(30, 20);
    // A new button starts white.
    EXPECT_EQ(button.GetColor(), 0xFFFFFFu);

    prompter.answerColor(QColor(10, 20, 30));
    EXPECT_TRUE(ColorChoice::chooseFor(button));
    // QColor(10, 20, 30) is stored as 0x1E140A: blue 30 = 0x1E, green 20 = 0x14, red 10 = 0x0A.
    EXPECT_EQ(button.GetColor(), 0x1E140Au);
    const QImage face = button.grab().toImage();
    for (QPoint at : {QPoint(0, 0), QPoint(15, 10), QPoint(29, 19)})
        EXPECT_EQ(face.pixel(at), qRgb(10, 20, 30)); // one flat swatch, no border

    // A cancelled choice returns false and leaves the colour as it was.
    prompter.answerColor(std::nullopt); // cancelled
    EXPECT_FALSE(ColorChoice::chooseFor(button));
    button.SetColor(0x01000000); // not a colour
    EXPECT_EQ(button.GetColor(), 0x1E140Au);
    // Every answer scripted on the prompter was used.
    EXPECT_EQ(prompter.unansweredCount(), 0u);
}
