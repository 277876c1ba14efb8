// What the image button shows in each state, and the names the font list takes.
#include "ButtonFace.h"
#include "FontFamilyList.h"

#include <gtest/gtest.h>

TEST(ButtonFace, EachStateChoosesItsSlotsIconBorderAndShift)
{
    // Each case names a state and the background slot, text slot, icon, border and shift that
    // chooseButtonFace must give for it.
    struct Case
    {
        const char* what;
        ButtonState state;
        int background, text, icon;
        ButtonBorder border;
        bool shifted;
    };
    // Each state is made by copying another state and changing one or two flags. For example, down
    // is over with selected added, so each case differs from its base only in those flags.
    ButtonState rest;
    rest.hasSecondIcon = true;
    ButtonState over = rest;
    over.mouseOver = true;
    ButtonState down = over;
    down.selected = true;
    ButtonState focused = rest;
    focused.focused = true;
    ButtonState checked = rest;
    checked.checkBoxMode = true;
    checked.checked = true;
    ButtonState checkBoxOver = rest;
    checkBoxOver.checkBoxMode = true;
    checkBoxOver.mouseOver = true;
    ButtonState checkBoxDown = checkBoxOver;
    checkBoxDown.selected = true;
    ButtonState oneIconAtRest = rest;
    oneIconAtRest.hasSecondIcon = false;
    // The rows set plain buttons against check boxes. Held down, a plain button shifts and a check
    // box does not. Under the mouse, a check box keeps icon 1 while a plain button takes icon 0.
    // With one icon the rest state takes icon 0.
    const Case cases[] = {
        {"at rest", rest, 2, 3, 1, ButtonBorder::None, false},
        {"mouse over", over, 0, 1, 0, ButtonBorder::Raised, false},
        {"held down", down, 0, 1, 0, ButtonBorder::Sunken, true},
        {"focused", focused, 4, 3, 1, ButtonBorder::None, false},
        {"checked", checked, 0, 1, 0, ButtonBorder::Sunken, false},
        {"check box, mouse over", checkBoxOver, 0, 1, 1, ButtonBorder::Raised, false},
        {"check box, held down", checkBoxDown, 0, 1, 0, ButtonBorder::Sunken, false},
        {"one icon at rest", oneIconAtRest, 2, 3, 0, ButtonBorder::None, false},
    };
    for (const Case& c : cases) {
        const ButtonFace face = chooseButtonFace(c.state);
        EXPECT_EQ(face.backgroundSlot, c.background) << c.what;
        EXPECT_EQ(face.textSlot, c.text) << c.what;
        EXPECT_EQ(face.icon, c.icon) << c.what;
        EXPECT_EQ(face.border, c.border) << c.what;
        EXPECT_EQ(face.shifted, c.shifted) << c.what;
    }
}

TEST(FontFamilyList, SkipsVerticalVariantsAndNamesAlreadyListed)
{
    // The names include a vertical variant with a leading '@', a name that differs from another
    // only in case, and an empty name. Only the two Noto names pass when DejaVu Sans is already
    // listed.
    const QStringList reported = {QStringLiteral("Noto Sans CJK SC"), QStringLiteral("@SimSun"),
                                  QStringLiteral("Noto Sans"),        QStringLiteral("DejaVu Sans"),
                                  QStringLiteral("dejavu sans"),      QStringLiteral("")};
    // A family that begins another's name is still listed; a listed one is not listed again.
    EXPECT_EQ(FontFamilyList::namesToAdd(reported, {QStringLiteral("DejaVu Sans")}),
              (QStringList{QStringLiteral("Noto Sans CJK SC"), QStringLiteral("Noto Sans")}));
    // Feeding the first result back as already listed gives an empty list, so repeated calls add
    // no name twice.
    const QStringList first = FontFamilyList::namesToAdd(reported, {});
    EXPECT_TRUE(FontFamilyList::namesToAdd(reported, first).isEmpty());
}
