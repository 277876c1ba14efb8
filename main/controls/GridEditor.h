#pragma once

// What the grid and its cells ask of an open in-place editor. The editor belongs to the
// grid's window; the cell that opened it keeps a non-owning pointer until EditingEnded.
class GridEditor
{
public:
    virtual ~GridEditor() = default;

    // Ends the edit: the editor reports its text to the grid and closes.
    virtual void FinishEdit() = 0;
    // A character typed while the editor is open.
    virtual void PassChar(unsigned character) = 0;
    // Pastes the clipboard's text into the editor.
    virtual void PasteText() = 0;
};
