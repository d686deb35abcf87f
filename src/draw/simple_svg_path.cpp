/*
 * Reads SVG path data into a list of PathOp. parsePathData walks the string, takes each command
 * letter, repeats the last command for further groups of numbers, and hands every group to
 * PathPen. PathPen keeps the pen position, the start of the subpath, the last control point and
 * the last command, so relative, smooth and closing commands come out as absolute points.
 * Quadratic curves and arcs are turned into cubic Curve ops. Any syntax it does not read makes the
 * whole call return false. takeNumber and skipSeparators are the number and separator readers the
 * path reader uses.
 */
#include "draw/simple_svg_path.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>

#include "draw/simple_svg_xml.hpp"

namespace zelkora::simple_svg {

using xml::isSpace;

// from_chars covers the SVG number syntax apart from a leading '+'.
bool takeNumber(std::string_view& s, double& out) {
    // A leading '+' is stepped over because from_chars rejects it. A sign right after it, as in
    // "+-3" or "++3", fails.
    std::size_t skip = 0;
    if (!s.empty() && s.front() == '+') skip = 1;
    const char* begin = s.data() + skip;
    const char* end = s.data() + s.size();
    if (begin == end || (skip && (*begin == '+' || *begin == '-'))) return false;
    const auto [ptr, ec] = std::from_chars(begin, end, out);
    // Out-of-range numbers fail through ec. The isfinite check also turns away "inf" and "nan",
    // which from_chars would otherwise accept.
    if (ec != std::errc() || !std::isfinite(out)) return false;
    // The offset is measured from s.data(), so a skipped '+' is removed along with the digits.
    s.remove_prefix(static_cast<std::size_t>(ptr - s.data()));
    return true;
}

void skipSeparators(std::string_view& s) {
    while (!s.empty() && isSpace(s.front())) s.remove_prefix(1);
    // Only one comma is taken, so "1 , 2" reads as two numbers, while in "1,,2" the second comma
    // is left and the next number read fails.
    if (!s.empty() && s.front() == ',') s.remove_prefix(1);
    while (!s.empty() && isSpace(s.front())) s.remove_prefix(1);
}

namespace {

// Turns one path command's numbers into drawing operations, keeping the pen's position and the
// control point that a smooth curve reflects.
class PathPen {
public:
    // Ops are appended to the caller's vector, which parsePathData then checks once the path is
    // done.
    explicit PathPen(std::vector<PathOp>& ops) : ops_(ops) {}

    // After a close the pen goes back to the subpath's start. last_ becomes 'Z', so a following S
    // or T has no control point to reflect.
    void close() {
        ops_.push_back({PathOp::Kind::Close});
        x_ = startX_;
        y_ = startY_;
        last_ = 'Z';
    }

    bool command(char cmd, std::string_view& d) {
        const bool rel = std::islower(static_cast<unsigned char>(cmd)) != 0;
        const char up = static_cast<char>(std::toupper(static_cast<unsigned char>(cmd)));
        // Relative commands are offset from the pen as it stands before the command; absolute ones
        // are offset from zero.
        const double ox = rel ? x_ : 0, oy = rel ? y_ : 0;
        double v[7] = {};
        switch (up) {
            case 'M':
            case 'L':
                if (!numbers(d, v, 2)) return false;
                if (up == 'M') {
                    moveTo(ox + v[0], oy + v[1]);
                } else {
                    lineTo(ox + v[0], oy + v[1]);
                }
                break;
            case 'H':
                if (!numbers(d, v, 1)) return false;
                // H changes only x and keeps the pen's y. V below does the same for y.
                lineTo(ox + v[0], y_);
                break;
            case 'V':
                if (!numbers(d, v, 1)) return false;
                lineTo(x_, oy + v[0]);
                break;
            case 'C':
                if (!numbers(d, v, 6)) return false;
                curveTo(ox + v[0], oy + v[1], ox + v[2], oy + v[3], ox + v[4], oy + v[5]);
                break;
            case 'S': {
                if (!numbers(d, v, 4)) return false;
                // Only a C or S just before makes the curve smooth. The previous second control
                // point is then mirrored about the pen: pen (10, 0) and control (8, 0) give a
                // first control point of (12, 0). Otherwise the first control point is the pen
                // itself.
                const bool smooth = last_ == 'C' || last_ == 'S';
                curveTo(smooth ? 2 * x_ - cx_ : x_, smooth ? 2 * y_ - cy_ : y_, ox + v[0], oy + v[1],
                        ox + v[2], oy + v[3]);
                break;
            }
            case 'Q':
                if (!numbers(d, v, 4)) return false;
                quadTo(ox + v[0], oy + v[1], ox + v[2], oy + v[3]);
                break;
            case 'T': {
                if (!numbers(d, v, 2)) return false;
                // T reflects the quadratic control point that quadTo leaves in cx_ and cy_, not
                // the cubic one.
                const bool smooth = last_ == 'Q' || last_ == 'T';
                quadTo(smooth ? 2 * x_ - cx_ : x_, smooth ? 2 * y_ - cy_ : y_, ox + v[0], oy + v[1]);
                break;
            }
            case 'A':
                // The arc's numbers are rx, ry and rotation, then two flags, then the end point.
                // The flags are read by flag() rather than takeNumber, so "011" reads as flags 0
                // and 1 followed by the number 1.
                if (!numbers(d, v, 3)) return false;
                skipSeparators(d);
                if (!flag(d, v[3])) return false;
                skipSeparators(d);
                if (!flag(d, v[4])) return false;
                skipSeparators(d);
                if (!numbers(d, v + 5, 2)) return false;
                arcTo(v[0], v[1], v[2], v[3] != 0, v[4] != 0, ox + v[5], oy + v[6]);
                break;
            default:
                return false;
        }
        // Keeping the upper-case letter lets relative and absolute curves count alike for
        // smoothing.
        last_ = up;
        return true;
    }

private:
    static bool numbers(std::string_view& d, double* out, int n) {
        for (int i = 0; i < n; ++i) {
            if (i > 0) skipSeparators(d);
            if (!takeNumber(d, out[i])) return false;
        }
        return true;
    }
    // An arc's flag: one digit, which may run into what follows ("a1 1 0 011 1").
    static bool flag(std::string_view& d, double& out) {
        // Only a single '0' or '1' is taken; any other character makes the command fail.
        if (d.empty() || (d.front() != '0' && d.front() != '1')) return false;
        out = d.front() == '1' ? 1 : 0;
        d.remove_prefix(1);
        return true;
    }

    void moveTo(double x, double y) {
        ops_.push_back({PathOp::Kind::Move, x, y});
        // The move also sets the subpath start that close() returns to.
        x_ = startX_ = x;
        y_ = startY_ = y;
    }
    void lineTo(double x, double y) {
        ops_.push_back({PathOp::Kind::Line, x, y});
        x_ = x;
        y_ = y;
    }
    void curveTo(double x1, double y1, double x2, double y2, double x, double y) {
        ops_.push_back({PathOp::Kind::Curve, x, y, x1, y1, x2, y2});
        cx_ = x2;
        cy_ = y2;
        x_ = x;
        y_ = y;
    }
    // The cubic curve that is the quadratic one through control point (qx, qy).
    void quadTo(double qx, double qy, double x, double y) {
        // Each cubic control point lies two thirds of the way from an end point toward the
        // quadratic control. For example, going from (0, 0) to (3, 0) through control (3, 3) gives
        // cubic controls (2, 2) and (3, 2).
        curveTo(x_ + 2.0 / 3 * (qx - x_), y_ + 2.0 / 3 * (qy - y_), x + 2.0 / 3 * (qx - x),
                y + 2.0 / 3 * (qy - y), x, y);
        // This overwrites the cubic control that curveTo stored, so that T reflects the quadratic
        // one.
        cx_ = qx;
        cy_ = qy;
    }
    // An elliptical arc from the pen to (x, y), as cubic curves of at most a quarter turn each: the
    // centre form of the endpoint parameters, with radii too small for the ends scaled up.
    void arcTo(double rx, double ry, double degrees, bool large, bool sweep, double x, double y) {
        // If the end equals the pen, the arc draws nothing. A zero radius makes it a straight
        // line.
        if (x == x_ && y == y_) return;
        rx = std::abs(rx);
        ry = std::abs(ry);
        if (rx == 0 || ry == 0) {
            lineTo(x, y);
            return;
        }
        const double phi = degrees * M_PI / 180, c = std::cos(phi), s = std::sin(phi);
        const double dx = (x_ - x) / 2, dy = (y_ - y) / 2;
        // The half chord is turned into the ellipse's own axes. The centre is then computed there
        // and rotated back.
        const double x1 = c * dx + s * dy, y1 = -s * dx + c * dy;
        const double lambda = x1 * x1 / (rx * rx) + y1 * y1 / (ry * ry);
        // Radii too small to span the chord are scaled until they just reach it. For example, with
        // rx = ry = 1 and ends 4 apart, x1 = 2 gives lambda = 4, so both radii become 2. k then
        // comes out 0 and the centre is the chord's midpoint.
        if (lambda > 1) {
            rx *= std::sqrt(lambda);
            ry *= std::sqrt(lambda);
        }
        const double num = rx * rx * ry * ry - rx * rx * y1 * y1 - ry * ry * x1 * x1;
        const double den = rx * rx * y1 * y1 + ry * ry * x1 * x1;
        // Clamping at zero keeps rounding from taking the square root of a slightly negative
        // value.
        double k = den > 0 ? std::sqrt(std::max(0.0, num / den)) : 0;
        // There are two centres that fit; the sign picks one, and that choice gives the large or
        // small arc.
        if (large == sweep) k = -k;
        const double cx1 = k * rx * y1 / ry, cy1 = -k * ry * x1 / rx;
        const double cx = c * cx1 - s * cy1 + (x_ + x) / 2, cy = s * cx1 + c * cy1 + (y_ + y) / 2;
        const auto angle = [](double ux, double uy, double vx, double vy) {
            return std::atan2(ux * vy - uy * vx, ux * vx + uy * vy);
        };
        const double ux = (x1 - cx1) / rx, uy = (y1 - cy1) / ry, vx = (-x1 - cx1) / rx, vy = (-y1 - cy1) / ry;
        const double theta = angle(1, 0, ux, uy);
        double delta = angle(ux, uy, vx, vy);
        // delta's sign is made to follow the sweep flag: negative turns one way, positive the
        // other.
        if (!sweep && delta > 0) delta -= 2 * M_PI;
        if (sweep && delta < 0) delta += 2 * M_PI;
        // There is one curve for each started quarter turn. The 1e-9 keeps an exact half turn at 2
        // pieces rather than 3.
        const int pieces = std::max(1, static_cast<int>(std::ceil(std::abs(delta) / (M_PI / 2) - 1e-9)));
        // t is the handle length, relative to the radius, of a cubic that follows a circular arc
        // of angle step. It is about 0.5523 for a quarter turn.
        const double step = delta / pieces, t = 4.0 / 3 * std::tan(step / 4);
        const auto at = [&](double ex, double ey, double& outX, double& outY) {
            outX = cx + c * rx * ex - s * ry * ey;
            outY = cy + s * rx * ex + c * ry * ey;
        };
        for (int i = 0; i < pieces; ++i) {
            const double a1 = theta + i * step, a2 = a1 + step;
            double p1x, p1y, p2x, p2y, ex, ey;
            at(std::cos(a1) - t * std::sin(a1), std::sin(a1) + t * std::cos(a1), p1x, p1y);
            at(std::cos(a2) + t * std::sin(a2), std::sin(a2) - t * std::cos(a2), p2x, p2y);
            at(std::cos(a2), std::sin(a2), ex, ey);
            if (i == pieces - 1) {
                // Using the given end point exactly keeps rounding from leaving a gap before the
                // next command.
                ex = x;  // the end lands exactly where the path says
                ey = y;
            }
            curveTo(p1x, p1y, p2x, p2y, ex, ey);
        }
    }

    std::vector<PathOp>& ops_;
    double x_ = 0, y_ = 0, startX_ = 0, startY_ = 0;
    double cx_ = 0, cy_ = 0;  // the last curve's (second) control point
    char last_ = 0;           // the last command, upper case
};

}  // namespace

// Path data: absolute and relative M, L, H, V, C, S, Q, T, A and Z. Quadratic curves and arcs
// become cubic ones, which is all cairo draws.
bool parsePathData(std::string_view d, std::vector<PathOp>& ops) {
    // cmd holds the command in force, so numbers without a letter repeat it.
    PathPen pen{ops};
    char cmd = 0;
    d = xml::trim(d);
    while (!d.empty()) {
        const char c = d.front();
        if (std::strchr("MmLlHhVvCcSsQqTtAaZz", c)) {
            cmd = c;
            d.remove_prefix(1);
            while (!d.empty() && isSpace(d.front())) d.remove_prefix(1);
            // Z takes no numbers. Because cmd stays Z, any number that follows fails at the check
            // below.
            if (c == 'Z' || c == 'z') {
                pen.close();
                skipSeparators(d);
                continue;
            }
        } else if (cmd == 0 || cmd == 'Z' || cmd == 'z' || std::isalpha(static_cast<unsigned char>(c))) {
            return false;
        }
        if (!pen.command(cmd, d)) return false;
        // Further numbers after a move are line segments.
        if (cmd == 'M') cmd = 'L';
        if (cmd == 'm') cmd = 'l';
        skipSeparators(d);
    }
    // Path data that is empty or does not begin with a move is refused.
    return !ops.empty() && ops.front().kind == PathOp::Kind::Move;
}

}  // namespace zelkora::simple_svg
