#pragma once

#include "Colour.h"
#include "PresentedFrame.h"
#include "Region.h"

#include <QRect>

#include <optional>
#include <vector>

class Surface;
struct SeeThroughContent;

// Pictures laid over one another, composed into a target row by row from the top layer
// down. What an opaque picture, or the known runs of a colour-keyed row, hide is never
// drawn below them: in a stack of such layers each pixel is written once, from the layer
// it shows. A row that cannot tell what it hides (per-pixel alpha, a colour-keyed row of
// more runs than were kept) is drawn over what shows below it, bottom first, as a plain
// composition draws it. The result is that of a plain composition to the pixel.
// Used on one thread; the pictures and their content must outlive compose().
class LayerStack
{
public:
    struct Layer
    {
        const Surface* picture = nullptr;
        // Where the picture's top-left part of this size shows in the target.
        QRect to;
        PresentMode mode = PresentMode::Opaque;
        COLORREF key = 0; // for ColourKey
        // What a see-through picture shows, found as it was presented; null: look at all
        // of it. Ignored for opaque pictures.
        const SeeThroughContent* content = nullptr;
    };

    // Adds a layer below those added before.
    void addBelow(const Layer& layer);
    bool isEmpty() const { return m_layers.empty(); }

    // Composes the layers into `area` of `target` (outside it nothing changes). Where no
    // layer shows, `below` (the target's size) is copied, else `background` filled; with
    // neither the target's pixels stay under the layers.
    void compose(Surface& target, const Region& area, const Surface* below,
                 std::optional<COLORREF> background) const;

private:
    struct Scratch;
    // What each layer shows on rows top to bottom, from the top layer down.
    void findParts(int width, const Region& area, int top, int bottom, Scratch& scratch) const;
    // The underlay and then each layer's parts, bottom layer first.
    void drawParts(Surface& target, int top, const Surface* below, std::optional<COLORREF> background,
                   Scratch& scratch) const;
    std::vector<Layer> m_layers; // top first
};
