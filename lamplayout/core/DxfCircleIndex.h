#pragma once

#include "DxfRead.h"

#include <cstddef>
#include <vector>

// The circles of a drawing that its wiring may still take, looked up by the chains' segments
// (numbered in the chains' order from 0). The segments are grouped into a tree of boxes, a few
// neighbouring segments to a leaf. Each circle is passed down the tree, once for its rim and
// once for its bounding square, and kept in the leaves its rim may cross or its square holds
// a segment's end in, and in the boxes its square holds whole; a circle whose rim or square's
// edge would be kept in very many boxes is kept higher up, in the boxes at the depth where
// they grow too many, so that each circle takes a bounded room. A segment looks only at the
// circles kept along its path through the tree: not at circles that hold its box whole, which
// never take it however large they are, nor at circles far from it. Refers to the circles and
// chains given, which must outlive it; one thread.
class DxfCircleIndex
{
public:
    // The most boxes one circle is kept in, for its rim and for its square each.
    static constexpr std::size_t kMaxBoxesPerCircle = 64;

    DxfCircleIndex(const std::vector<DxfRead::Circle>& circles, const std::vector<DxfRead::Chain>& chains,
                   std::size_t maxBoxesPerCircle = kMaxBoxesPerCircle);

    void take(int i) { m_taken[static_cast<std::size_t>(i)] = true; }
    bool taken(int i) const { return m_taken[static_cast<std::size_t>(i)]; }

    // The untaken circle of the highest number whose bounding square (centre ± radius, edges
    // included) holds the end of the segment; -1 when none does.
    int lastSquareHolding(std::size_t segment);
    // The untaken circles that the segment may end in, leave or pass through, each once: those
    // whose rims may cross a box on its path. The list holds until the next look-up.
    const std::vector<int>& nearRim(std::size_t segment);

private:
    struct Node
    {
        double x0 = 0; // the box of the segments below, in tenths, edges included
        double y0 = 0;
        double x1 = 0;
        double y1 = 0;
        int parent = -1;
        int first = -1; // the children; -1 at a leaf
        int second = -1;
        int segmentsBegin = 0; // a leaf's segments in m_leafLines
        int segmentsEnd = 0;
        std::vector<int> covered; // circles whose square holds the whole box, ascending
        std::vector<int> edge;    // circles whose square's edge may cross the box, ascending
        std::vector<int> rim;     // circles whose rim may cross the box
    };
    struct Segment
    {
        long long x0; // its box, in tenths
        long long y0;
        long long x1;
        long long y1;
        int id;
    };

    int build(std::vector<Segment>& segments, std::size_t from, std::size_t to, int parent);
    void placeSquare(int i);
    void placeRim(int i);

    const std::vector<DxfRead::Circle>& m_circles;
    const std::size_t m_maxBoxes;
    std::vector<bool> m_taken;
    std::vector<const DxfRead::Line*> m_lines;     // by segment
    std::vector<const DxfRead::Line*> m_leafLines; // the segments, leaf by leaf
    std::vector<int> m_leafOf;                     // by segment
    std::vector<Node> m_nodes;                     // the root first
    std::vector<int> m_near;                       // what nearRim found last
};
