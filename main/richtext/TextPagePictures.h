#pragma once

#include "PlayItemInfo.h"

#include <QStringList>

#include <functional>

class CProgramData;
class RichTextPageFiles;
class SharedPlayItem;

// The pictures of rich-text pages that have none. A page's picture lives in memory only, so
// a program just read from its file holds its pages' text in the page files alone; without
// this its text windows would play empty. Each such page is drawn from its page file at its
// window's size over its background colour; the windows that play one page at one size share
// one picture of it, held within the bound of all played pictures (ItemResources). GUI thread
// (a QGuiApplication must exist).
namespace TextPagePictures {

// Returns the number of pictures made. A page whose file is missing or unreadable stays
// without one (it shows nothing; no file is written for it), and why, naming the file, is
// added to `unusable` when given: missing, not a regular file, too large, unreadable, not RTF,
// or a picture that would take the pictures held beyond their bound. A new page (its editor not
// closed yet) has no file to miss.
int renderMissing(CProgramData& program, const RichTextPageFiles& files, QStringList* unusable = nullptr);
int renderMissing(CProgramData& program, int page, int window, const RichTextPageFiles& files,
                  QStringList* unusable = nullptr);

// Gives `item` the picture `bitmap` (with whatever `alsoSet` sets beside it) unless it has a
// live picture by now, which then stays: returns whether `bitmap` was taken, and deletes it
// when it was not. For every kind of window whose pictures are drawn from files.
bool storeUnlessShown(SharedPlayItem& item, HBITMAP bitmap,
                      const std::function<void(PLAYITEMINFO&)>& alsoSet = {});

} // namespace TextPagePictures
