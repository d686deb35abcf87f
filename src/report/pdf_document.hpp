// An A4 portrait PDF on cairo's PDF surface, addressed in millimetres from the top-left corner,
// with text laid out by Pango in the report font. A y given for a text is its baseline.
#pragma once

#include <atomic>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>

#include "report/report_page.hpp"

typedef struct _cairo cairo_t;
typedef struct _cairo_surface cairo_surface_t;
typedef struct _PangoContext PangoContext;
typedef struct _PangoLayout PangoLayout;
typedef struct _PangoFontMap PangoFontMap;

namespace zelkora::report {

class ReportFont;

// The most characters of one text a report prints; a longer one is cut and ends in "…".
inline constexpr std::size_t MAX_PRINTED_CHARS = 2000;

// The text as it is printed: bad UTF-8 bytes replaced, at most MAX_PRINTED_CHARS characters. Only
// the start of a longer text is read.
std::string printableText(std::string_view text);

enum class TextAlign { Left, Centre, Right };

struct TextStyle {
    double sizePt = BODY_SIZE;
    bool bold = false;
    Rgb colour = BLACK;
};

// A text broken into lines of at most a width (or only at its line breaks).
class TextBlock {
public:
    TextBlock(TextBlock&& other) noexcept;
    TextBlock& operator=(TextBlock&&) = delete;
    ~TextBlock();
    int lineCount() const;
    double lineWidth(int line) const;  // mm
    double widestLine() const;         // mm
    const TextStyle& style() const { return style_; }

private:
    friend class PdfDocument;
    TextBlock(PangoLayout* layout, TextStyle style) : layout_(layout), style_(style) {}
    PangoLayout* layout_;
    TextStyle style_;
};

class PdfDocument {
public:
    // A new document with its first page open; holds the font's lock until it is finished.
    explicit PdfDocument(std::shared_ptr<ReportFont> font);
    ~PdfDocument();
    PdfDocument(const PdfDocument&) = delete;
    PdfDocument& operator=(const PdfDocument&) = delete;

    // Runs on every page just before it is closed (the footers: a finished PDF page cannot be
    // drawn on again).
    void setPageEnd(std::function<void()> pageEnd) { pageEnd_ = std::move(pageEnd); }
    void addPage();
    int pageCount() const { return pages_; }

    // A flag another thread may set to stop the document: the next page, and checkCancelled(),
    // then throw ReportCancelled.
    void setCancelFlag(const std::atomic<bool>* cancel) { cancel_ = cancel; }
    void checkCancelled() const;

    // maxWidth <= 0: breaks only at the text's own line breaks. A word wider than maxWidth is
    // broken between characters unless wholeWords is set. maxLines > 0 (with a width): a text that
    // needs more lines ends in an ellipsis on the last one.
    TextBlock layout(std::string_view text, const TextStyle& style, double maxWidth = 0,
                     bool wholeWords = false, int maxLines = 0);
    // The widest piece of the text that cannot be broken (a word, or one Chinese character).
    double minContentWidth(std::string_view text, const TextStyle& style);
    double textWidth(std::string_view text, const TextStyle& style);
    // Each line at its baseline, from firstBaseline down by lineAdvance; x is the left edge, the
    // centre or the right edge by align.
    void drawLines(const TextBlock& block, double x, double firstBaseline, double lineAdvance,
                   TextAlign align = TextAlign::Left);
    void drawLine(const TextBlock& block, int line, double x, double baseline,
                  TextAlign align = TextAlign::Left);
    // One line of text at a baseline.
    void text(std::string_view text, double x, double baseline, const TextStyle& style,
              TextAlign align = TextAlign::Left);
    void rule(double x1, double y1, double x2, double y2, double width = RULE_WIDTH);

    // The drawing context in points (1/72 inch) from the top-left corner.
    cairo_t* cairo() const { return cr_; }

    // Closes the last page and returns the file's bytes; throws PdfExportError when cairo failed.
    std::string finish();

private:
    void forgetLayouts();

    std::shared_ptr<ReportFont> font_;
    std::unique_lock<std::mutex> lock_;
    PangoFontMap* previousDefault_ = nullptr;
    std::string bytes_;
    cairo_surface_t* surface_ = nullptr;
    cairo_t* cr_ = nullptr;
    PangoContext* pango_ = nullptr;
    std::function<void()> pageEnd_;
    const std::atomic<bool>* cancel_ = nullptr;
    int pages_ = 1;
    bool finished_ = false;
    // Laid-out texts by text, style and width: the same labels, heads and figures recur on every
    // chain's pages, and shaping them again was most of the time of a project of many chains.
    std::unordered_map<std::string, PangoLayout*> layouts_;
};

inline constexpr double mmToPt(double mm) { return mm * 72 / 25.4; }

}  // namespace zelkora::report
