/*
 * Maps a button's state to how it is drawn. For example, a plain button under the mouse, neither
 * selected nor checked, gets background slot 0, text slot 1, a raised border, icon 0 and no shift.
 */
#include "ButtonFace.h"

ButtonFace chooseButtonFace(const ButtonState& state)
{
    ButtonFace face;
    // In check-box mode a checked button stays down.
    face.pressed = state.selected || (state.checkBoxMode && state.checked);
    const bool hot = state.mouseOver || face.pressed;
    // Off hover and unpressed, a focused button uses background slot 4, otherwise slot 2.
    face.backgroundSlot = hot ? 0 : (state.focused ? 4 : 2);
    face.textSlot = hot ? 1 : 3;
    if (face.pressed)
        face.border = ButtonBorder::Sunken;
    else if (state.mouseOver)
        face.border = ButtonBorder::Raised;
    // The second icon shows when the button is unpressed and either in check-box mode or not
    // hovered.
    face.icon = state.hasSecondIcon && !face.pressed && (state.checkBoxMode || !state.mouseOver) ? 1 : 0;
    face.shifted = face.pressed && !state.checkBoxMode;
    return face;
}
