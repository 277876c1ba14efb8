#pragma once

#include "ProgramRecords.h"

#include <vector>

// The program an operator composes: pages, their windows and the windows' items, each level
// addressed by a zero-based index. Every operation checks its indexes (page before window
// before item); a bad index changes nothing and a count is then 0.
//
// The view's program is used on the user-interface thread. A copy (the play engine's snapshot)
// holds its own pages and windows but shares the item records; items are reached through
// SharedPlayItem, so a worker reading a copy may run while the operator edits or deletes items.
class CProgramData
{
public:
    CProgramData() = default;
    CProgramData(const CProgramData&) = default;
    CProgramData& operator=(const CProgramData&) = default;
    CProgramData(CProgramData&&) = default;
    CProgramData& operator=(CProgramData&&) = default;
    virtual ~CProgramData() = default;

    int GetPageCount() const;
    int GetWindowCount(int page) const;
    int GetItemCount(int page, int window) const;

    // Copy a record into `out`; a bad index leaves `out` untouched.
    void GetPage(PAGEINFO& out, int page) const;
    void GetWindow(PLAYWINDOWINFO& out, int page, int window) const;
    void GetItem(PlayItemRef& out, int page, int window, int item) const;
    // The page itself, for reading a whole program without copying its windows' item lists;
    // nullptr for a bad index. Valid until the program changes.
    const PAGEINFO* pageRecord(int page) const { return this->page(page); }

    void SetPage(const PAGEINFO& record, int page);
    void SetPage(PAGEINFO&& record, int page);
    void SetWindow(const PLAYWINDOWINFO& record, int page, int window);
    // Stores `item` in the slot; the item that was there is dropped from this program only.
    void SetItem(const PlayItemRef& record, int page, int window, int item);

    // special = false appends an ordinary page named "IS_PAGE" + number; true inserts the
    // special page at index 0.
    void AddPage(BOOL special, const RECT& rect, COLORREF back);
    void AddWindow(int page, int kind, const RECT& rect);
    void AddItem(int page, int window, int kind, const QString& path);

    // Removing a page or window does not touch its items: copies taken earlier still reach them.
    void DeletePage(int page);
    void DeleteWindow(int page, int window);
    void DeleteItem(int page, int window, int item);

    void MovePageUp(int page);
    void MoveWindowUp(int page, int window);
    void MoveItemUp(int page, int window, int item);
    void MovePageDown(int page);
    void MoveWindowDown(int page, int window);
    void MoveItemDown(int page, int window, int item);

    // The name AddWindow gives a window of `kind` (empty for a kind outside 2..12).
    static QString WindowKindName(int kind);
    // 1 picture, 2 effect file, 0 anything else, by the extension of `path`.
    static int FileTypeOfPath(const QString& path);
    // The record AddItem appends, with every default filled in.
    static PLAYITEMINFO MakeItem(int kind, const QString& path);

private:
    PAGEINFO* page(int index);
    const PAGEINFO* page(int index) const;
    PLAYWINDOWINFO* window(int pageIndex, int windowIndex);
    const PLAYWINDOWINFO* window(int pageIndex, int windowIndex) const;

    std::vector<PAGEINFO> m_vecPages;
};
