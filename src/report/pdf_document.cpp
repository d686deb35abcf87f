#include "report/pdf_document.hpp"

#include <cairo-pdf.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>

#include "report/pdf_export_error.hpp"
#include "report/report_font.hpp"

namespace zelkora::report {

namespace {

cairo_status_t appendBytes(void* closure, const unsigned char* data, unsigned int length) {
    static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
    return CAIRO_STATUS_SUCCESS;
}

// Pango takes UTF-8 only; text from a file that is not gets its bad bytes replaced.
std::string validUtf8(std::string_view text) {
    if (g_utf8_validate(text.data(), static_cast<gssize>(text.size()), nullptr)) return std::string(text);
    gchar* fixed = g_utf8_make_valid(text.data(), static_cast<gssize>(text.size()));
    std::string out(fixed);
    g_free(fixed);
    return out;
}

}  // namespace

std::string printableText(std::string_view text) {
    // A character takes at most four bytes, and a bad byte becomes one character: the first
    // 4 × MAX_PRINTED_CHARS bytes hold every character that is printed.
    const std::size_t look = MAX_PRINTED_CHARS * 4;
    std::string valid = validUtf8(text.substr(0, look));
    if (text.size() <= look && g_utf8_strlen(valid.data(), static_cast<gssize>(valid.size())) <=
                                   static_cast<glong>(MAX_PRINTED_CHARS))
        return valid;
    const glong chars = g_utf8_strlen(valid.data(), static_cast<gssize>(valid.size()));
    if (chars > static_cast<glong>(MAX_PRINTED_CHARS)) {
        const char* cut = g_utf8_offset_to_pointer(valid.data(), static_cast<glong>(MAX_PRINTED_CHARS));
        valid.resize(static_cast<std::size_t>(cut - valid.data()));
    }
    return valid + "\u2026";
}

TextBlock::TextBlock(TextBlock&& other) noexcept : layout_(other.layout_), style_(other.style_) {
    other.layout_ = nullptr;
}

TextBlock::~TextBlock() {
    if (layout_) g_object_unref(layout_);
}

int TextBlock::lineCount() const { return pango_layout_get_line_count(layout_); }

double TextBlock::lineWidth(int line) const {
    PangoLayoutLine* l = pango_layout_get_line_readonly(layout_, line);
    if (!l) return 0;
    PangoRectangle logical;
    pango_layout_line_get_extents(l, nullptr, &logical);
    return logical.width / double(PANGO_SCALE) * 25.4 / 72;
}

double TextBlock::widestLine() const {
    double w = 0;
    for (int i = 0; i < lineCount(); ++i) w = std::max(w, lineWidth(i));
    return w;
}

PdfDocument::PdfDocument(std::shared_ptr<ReportFont> font) : font_(std::move(font)), lock_(font_->mutex()) {
    // The pictures' drawing code asks Pango for the thread's default font map: for the time of
    // this document that is the report font's, so the pictures' texts are set in it too.
    previousDefault_ = pango_cairo_font_map_get_default();
    g_object_ref(previousDefault_);
    pango_cairo_font_map_set_default(PANGO_CAIRO_FONT_MAP(font_->fontMap()));

    surface_ =
        cairo_pdf_surface_create_for_stream(appendBytes, &bytes_, mmToPt(PAGE_WIDTH), mmToPt(PAGE_HEIGHT));
    cr_ = cairo_create(surface_);
    pango_ = pango_font_map_create_context(font_->fontMap());
    pango_cairo_update_context(cr_, pango_);
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    pango_cairo_context_set_font_options(pango_, options);
    cairo_font_options_destroy(options);
    pango_context_set_round_glyph_positions(pango_, FALSE);
}

PdfDocument::~PdfDocument() {
    if (pango_) g_object_unref(pango_);
    if (cr_) cairo_destroy(cr_);
    if (surface_) cairo_surface_destroy(surface_);
    pango_cairo_font_map_set_default(PANGO_CAIRO_FONT_MAP(previousDefault_));
    g_object_unref(previousDefault_);
}

void PdfDocument::checkCancelled() const {
    if (cancel_ && cancel_->load(std::memory_order_relaxed)) throw ReportCancelled();
}

void PdfDocument::addPage() {
    checkCancelled();
    if (pageEnd_) pageEnd_();
    cairo_show_page(cr_);
    ++pages_;
}

TextBlock PdfDocument::layout(std::string_view text, const TextStyle& style, double maxWidth, bool wholeWords,
                              int maxLines) {
    PangoLayout* layout = pango_layout_new(pango_);
    PangoFontDescription* desc = pango_font_description_new();
    pango_font_description_set_family_static(desc, "NotoSansSC");
    pango_font_description_set_weight(desc, style.bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
    pango_font_description_set_absolute_size(desc, style.sizePt * PANGO_SCALE);
    pango_layout_set_font_description(layout, desc);
    pango_font_description_free(desc);
    if (maxWidth > 0) {
        // Rounded up, with a hair to spare: a text measured to fit a width must fit it.
        pango_layout_set_width(layout, static_cast<int>(std::ceil(mmToPt(maxWidth) * PANGO_SCALE)) + 4);
        pango_layout_set_wrap(layout, wholeWords ? PANGO_WRAP_WORD : PANGO_WRAP_WORD_CHAR);
        // A word broken inside gets no hyphen: figures and codes must read as they are.
        PangoAttrList* attrs = pango_attr_list_new();
        pango_attr_list_insert(attrs, pango_attr_insert_hyphens_new(FALSE));
        pango_layout_set_attributes(layout, attrs);
        pango_attr_list_unref(attrs);
        if (maxLines > 0) {
            pango_layout_set_height(layout, -maxLines);
            pango_layout_set_ellipsize(layout, PANGO_ELLIPSIZE_END);
        }
    }
    const std::string printed = printableText(text);
    pango_layout_set_text(layout, printed.data(), static_cast<int>(printed.size()));
    return TextBlock(layout, style);
}

double PdfDocument::textWidth(std::string_view text, const TextStyle& style) {
    return layout(text, style).widestLine();
}

double PdfDocument::minContentWidth(std::string_view text, const TextStyle& style) {
    // Pango breaks at every opportunity the text offers, and never inside a word.
    return layout(text, style, 0.01, true).widestLine();
}

void PdfDocument::drawLines(const TextBlock& block, double x, double firstBaseline, double lineAdvance,
                            TextAlign align) {
    const int n = block.lineCount();
    for (int i = 0; i < n; ++i) drawLine(block, i, x, firstBaseline + i * lineAdvance, align);
}

void PdfDocument::drawLine(const TextBlock& block, int i, double x, double baseline, TextAlign align) {
    PangoLayoutLine* line = pango_layout_get_line_readonly(block.layout_, i);
    if (!line || line->length == 0) return;
    const Rgb& c = block.style().colour;
    cairo_set_source_rgb(cr_, c.r / 255, c.g / 255, c.b / 255);
    double left = x;
    if (align == TextAlign::Centre)
        left = x - block.lineWidth(i) / 2;
    else if (align == TextAlign::Right)
        left = x - block.lineWidth(i);
    cairo_move_to(cr_, mmToPt(left), mmToPt(baseline));
    pango_cairo_show_layout_line(cr_, line);
    cairo_new_path(cr_);
}

void PdfDocument::text(std::string_view text, double x, double baseline, const TextStyle& style,
                       TextAlign align) {
    drawLines(layout(text, style), x, baseline, lineHeight(style.sizePt), align);
}

void PdfDocument::rule(double x1, double y1, double x2, double y2, double width) {
    cairo_set_source_rgb(cr_, 0, 0, 0);
    cairo_set_line_width(cr_, mmToPt(width));
    cairo_set_line_cap(cr_, CAIRO_LINE_CAP_BUTT);
    cairo_set_dash(cr_, nullptr, 0, 0);
    cairo_move_to(cr_, mmToPt(x1), mmToPt(y1));
    cairo_line_to(cr_, mmToPt(x2), mmToPt(y2));
    cairo_stroke(cr_);
}

std::string PdfDocument::finish() {
    if (!finished_) {
        finished_ = true;
        if (pageEnd_) pageEnd_();
        cairo_show_page(cr_);
        cairo_surface_finish(surface_);
    }
    const cairo_status_t status = cairo_surface_status(surface_);
    if (status != CAIRO_STATUS_SUCCESS)
        throw PdfExportError(PdfExportFailure::Writer, cairo_status_to_string(status));
    return std::move(bytes_);
}

}  // namespace zelkora::report
