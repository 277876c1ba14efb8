#pragma once

class CProgramData;
class RichTextPageFiles;

// The pictures of rich-text pages that have none. A page's picture lives in memory only, so
// a program just read from its file holds its pages' text in the page files alone; without
// this its text windows would play empty. Each such page is drawn from its page file at its
// window's size over its background colour. GUI thread (a QGuiApplication must exist).
namespace TextPagePictures {

// Returns the number of pictures made. A page whose file is missing or unreadable stays
// without one.
int renderMissing(CProgramData& program, const RichTextPageFiles& files);
int renderMissing(CProgramData& program, int page, int window, const RichTextPageFiles& files);

} // namespace TextPagePictures
