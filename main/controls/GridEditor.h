#pragma once

#include "GRIDCELLNOTIFY.h"
#include "GridDefs.h"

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

    // The record an editor sends its grid when the edit ends (GVN_ENDLABELEDIT): the text,
    // and the key that ended the edit in the data field.
    static GRIDCELLNOTIFY EndRecord(unsigned id, int row, int col, const QString& text, unsigned key)
    {
        GRIDCELLNOTIFY record;
        record.hdr.idFrom = id;
        record.hdr.code = GVN_ENDLABELEDIT;
        record.iRow = row;
        record.iColumn = col;
        record.mask = GVIF_TEXT | GVIF_PARAM;
        record.strText = text;
        record.lParam = LParam(key);
        return record;
    }
};
