#pragma once

class CProgramData;
class ViewPreviews;

// The live preview of a rich-text page: its rendered picture played opaque in the view's
// text-and-effect preview player over the window's rectangle, once the record is filled on
// the previews' background job (PanelPreview::playInBackground). GUI thread only.
namespace TextPagePreview {

// Which players stop first: the panel stops all four, the page editor all but the
// text-and-effect player it plays on.
enum class Stop
{
    AllPlayers,
    OtherPlayers,
};

// Has item `item` of `program` played; false (nothing asked for) when the item does not exist.
bool play(ViewPreviews& previews, const CProgramData& program, int page, int window, int item, Stop stop);

} // namespace TextPagePreview
