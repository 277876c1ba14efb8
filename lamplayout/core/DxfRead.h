#pragma once

#include <QByteArray>
#include <QPoint>
#include <QString>

#include <dxflib/dl_creationadapter.h>

#include <functional>
#include <vector>

// Reads a lamp drawing: every lamp a CIRCLE (or ELLIPSE), each port's wiring a chain of LINEs
// from lamp to lamp, the port named by a TEXT ("C2P5", "P5" or "#5") standing on the chain's
// first end. Collects those four entities through dxflib, then finds the labels, follows the
// chains and places the lamps (in drawing units) per port. Any thread; one drawing per object.
class DxfRead : public DL_CreationAdapter
{
public:
    // Label schemes of classifyLabels.
    enum Scheme
    {
        ControlPort = 0,
        Port = 1,
        Number = 2,
        Mixed = 3,
        NoScheme = -1
    };

    struct Text
    {
        QString text;
        int x = 0; // tenths of a drawing unit
        int y = 0;
        long long index = 0;
    };
    struct Line
    {
        int x1 = 0;
        int y1 = 0;
        int x2 = 0;
        int y2 = 0;
    };
    struct Circle
    {
        double cx = 0; // tenths
        double cy = 0;
        double cz = 0;
        double r = 0;
    };
    using Chain = std::vector<Line>;

    // The largest port number (with control numbers folded in) a drawing may name.
    static constexpr long long kMaxPorts = 65535;
    static constexpr qint64 kMaxFileBytes = 512LL * 1024 * 1024;

    DxfRead() = default;

    // Reads the drawing in `bytes` (up to its EOF group); false (and why in `error`) when it is
    // not a whole text DXF file, has a line longer than dxflib reads, claims more vertices,
    // knots, control or fit points than an entity holds (dxflib makes room for a count before
    // the elements come), or a coordinate lies beyond what the canvas can hold.
    bool read(const QByteArray& bytes, QString* error = nullptr);
    // The same from a file.
    bool readFile(const QString& path, QString* error = nullptr);

    void addLine(const DL_LineData& data) override;
    void addCircle(const DL_CircleData& data) override;
    void addEllipse(const DL_EllipseData& data) override;
    void addText(const DL_TextData& data) override;

    // The scheme of the drawing's labels (Mixed when two schemes meet, NoScheme when none);
    // `maxPort` the largest port number of "C..P.." labels.
    Scheme classifyLabels(int& maxPort) const;
    // Keeps the labels of `scheme`, sorted by port, with an empty placeholder for each port
    // number missing. False when a port number passes kMaxPorts.
    bool collectLabels(Scheme scheme, int maxPort);
    // Follows each label's chain of lines, then places the lamps. `progress` (may be empty)
    // gets 20..50 while chaining.
    void buildChains(const std::function<void(int)>& progress = {});
    // Takes each chain's lamps in travel order: the circles its segments end in, leave or pass
    // through, except that a circle some segment of the wiring ends in is taken only there.
    void placeLamps();

    int minX() const;
    int maxX() const;
    int minY() const;
    int maxY() const;
    std::vector<std::vector<QPoint>> portPoints() const { return m_portPoints; }

    const std::vector<Text>& texts() const { return m_texts; }
    const std::vector<Line>& lines() const { return m_lines; }
    const std::vector<Circle>& circles() const { return m_circles; }
    const std::vector<Text>& labels() const { return m_labels; }
    const std::vector<Chain>& chains() const { return m_chains; }

private:
    // Tenths of `v`, truncated; marks the drawing out of range when they do not fit an int.
    int tenths(double v);

    std::vector<Text> m_texts;
    std::vector<Line> m_lines;
    std::vector<Circle> m_circles;
    std::vector<Text> m_labels;
    std::vector<Chain> m_chains;
    std::vector<std::vector<QPoint>> m_portPoints;
    bool m_outOfRange = false;
};
