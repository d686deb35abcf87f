// What the reader keeps of a document: shapes and texts with the style in force on each, and the
// patterns they are filled with. Written by the reader (simple_svg.cpp), read by the painter
// (simple_svg_draw.cpp).
#pragma once

#include <string>
#include <vector>

#include "draw/simple_svg.hpp"

namespace zelkora::simple_svg {

struct Paint {
    enum class Kind { None, Colour, Pattern } kind = Kind::None;
    double r = 0, g = 0, b = 0;
    double a = 1;      // a colour's own alpha, from rgba()
    std::string ref;   // pattern id while reading
    int pattern = -1;  // index into Document::patterns once resolved

    static Paint of(Kind kind) {
        Paint p;
        p.kind = kind;
        return p;
    }
};

// Properties as they stand on an element after inheritance.
struct Style {
    Paint fill = Paint::of(Paint::Kind::Colour);
    double fillOpacity = 1;
    Paint stroke;
    double strokeOpacity = 1;
    double strokeWidth = 1;
    std::vector<double> dash;
    enum class Cap { Butt, Round, Square } cap = Cap::Butt;
    enum class Join { Miter, Round, Bevel } join = Join::Miter;
    std::string fontFamily;  // empty: not set anywhere (the document is then left to librsvg)
    double fontSize = -1;    // negative: not set
    int fontWeight = 400;
    enum class Anchor { Start, Middle, End } anchor = Anchor::Start;
    bool centralBaseline = false;
};

struct Span {
    std::string text;
    double dx = 0, dy = 0;
    Style style;
};

struct PathOp {
    enum class Kind { Move, Line, Curve, Close } kind;
    double x = 0, y = 0;                    // the end point
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;  // a cubic curve's control points
};

struct Item {
    enum class Kind { Line, Rect, Circle, Path, Text } kind;
    Style style;
    double v[6] = {0, 0, 0, 0, 0, 0};  // line x1 y1 x2 y2; rect x y w h rx ry; circle cx cy r; text x y
    std::vector<PathOp> path;
    std::vector<Span> spans;
};

struct Pattern {
    std::string id;
    double x = 0, y = 0, width = 0, height = 0;
    double angle = 0;  // patternTransform rotate(angle), in degrees
    std::vector<Item> items;
};

struct Document {
    double vbX = 0, vbY = 0, vbW = 0, vbH = 0;
    double width = -1, height = -1;  // negative: not given
    std::vector<Item> items;
    std::vector<Pattern> patterns;
};

}  // namespace zelkora::simple_svg
