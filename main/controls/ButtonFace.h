#pragma once

// What the image button draws for a state: which colour slots fill its face and colour its
// text, which of its two icons shows, its border, and whether the content is pushed one pixel
// right and down. Pure; any thread.
struct ButtonState
{
    bool mouseOver = false;
    bool selected = false; // the button is held down
    bool checked = false;  // check state (check-box mode only)
    bool focused = false;
    bool checkBoxMode = false;
    bool hasSecondIcon = false;
};

enum class ButtonBorder
{
    None,
    Raised,
    Sunken,
};

struct ButtonFace
{
    bool pressed = false;
    int backgroundSlot = 2;
    int textSlot = 3;
    int icon = 0;
    ButtonBorder border = ButtonBorder::None;
    bool shifted = false;
};

ButtonFace chooseButtonFace(const ButtonState& state);
