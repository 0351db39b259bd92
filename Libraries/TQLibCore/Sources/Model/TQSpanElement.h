#pragma once

#include <vector>

namespace TQ
{

// The soft-edge setting of one edge of a display. Kept in the document; nothing draws it yet.
struct TQSoftEdgeData
{
    bool enabled = false;
    bool symmetric = true;
    double width = 0.0;
    double curve = 0.0;
    double center = 0.0;
    bool linkGammas = true;
    double gammaRed = 1.0;
    double gammaGreen = 1.0;
    double gammaBlue = 1.0;
};

class TQSpanSoftEdge
{
public:
    enum EdgeIndex
    {
        EdgeIndex_Left = 0,
        EdgeIndex_Right = 1,
        EdgeIndex_Top = 2,
        EdgeIndex_Bottom = 3,
    };

    TQSpanSoftEdge() : edges_(4) {}
    TQSoftEdgeData& GetSoftEdgeData(EdgeIndex i) { return edges_[static_cast<size_t>(i)]; }
    const TQSoftEdgeData& GetConstSoftEdgeData(EdgeIndex i) const { return edges_[static_cast<size_t>(i)]; }

private:
    std::vector<TQSoftEdgeData> edges_;
};

// One display's place in a span (column, row) with its four soft edges.
class TQSpanElement
{
public:
    TQSpanElement(unsigned first, unsigned second) : first_(first), second_(second) {}

    unsigned GetFirst() const { return first_; }
    unsigned GetSecond() const { return second_; }
    TQSpanSoftEdge& GetSoftEdge() { return softEdge_; }
    const TQSpanSoftEdge& GetSoftEdge() const { return softEdge_; }

private:
    unsigned first_;
    unsigned second_;
    TQSpanSoftEdge softEdge_;
};

} // namespace TQ
