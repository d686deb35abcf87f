#include "report/report_font.hpp"

#include <fcntl.h>
#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include <pango/pangocairo.h>
#include <pango/pangofc-fontmap.h>
#include <unistd.h>
#include FT_FREETYPE_H

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#if defined(__linux__)
#include <sys/mman.h>
#endif

#include "core/files/atomic_write.hpp"
#include "report/pdf_export_error.hpp"

extern "C" const unsigned char zelkora_report_font_begin[];
extern "C" const unsigned char zelkora_report_font_end[];

namespace zelkora::report {

namespace {

constexpr std::size_t MIN_FONT_BYTES = 1024;

[[noreturn]] void fail(const std::string& cause) { throw PdfExportError(PdfExportFailure::FontLoad, cause); }

// FreeType must read the bytes as a scalable face with Chinese glyphs before fontconfig sees them.
void checkFace(std::string_view bytes) {
    FT_Library lib = nullptr;
    if (FT_Init_FreeType(&lib) != 0) fail("FreeType could not start");
    FT_Face face = nullptr;
    const FT_Error err = FT_New_Memory_Face(lib, reinterpret_cast<const FT_Byte*>(bytes.data()),
                                            static_cast<FT_Long>(bytes.size()), 0, &face);
    std::string problem;
    if (err != 0)
        problem = "not a font file";
    else if (!FT_IS_SCALABLE(face) || FT_Get_Char_Index(face, 0x4E2D) == 0 ||
             FT_Get_Char_Index(face, 'A') == 0)
        problem = "the font lacks the glyphs of the report";
    if (face) FT_Done_Face(face);
    FT_Done_FreeType(lib);
    if (!problem.empty()) fail(problem);
}

}  // namespace

struct ReportFontAccess {
    // fontconfig, HarfBuzz and cairo open a font by its path: the bytes go to an anonymous memory
    // file where the system has one (nothing is left on disk), else to a temporary file that is
    // removed when the font is released.
    static std::string fontPath(ReportFont& font, std::string_view bytes) {
        std::string path;
#if defined(__linux__)
        font.fd_ = memfd_create("zelkora-report-font", MFD_CLOEXEC);
        if (font.fd_ >= 0) path = "/proc/self/fd/" + std::to_string(font.fd_);
#endif
        if (font.fd_ < 0) {
            const char* tmp = std::getenv("TMPDIR");
            std::string templ = std::string(tmp && *tmp ? tmp : "/tmp") + "/zelkora-report-font-XXXXXX";
            font.fd_ = mkstemp(templ.data());
            if (font.fd_ < 0) fail(std::string("no temporary file for the font: ") + std::strerror(errno));
            path = templ;
            font.tempPath_ = templ;
        }
        if (!files::writeAll(font.fd_, bytes))
            fail(std::string("could not write the font: ") + std::strerror(errno));
        return path;
    }
};

ReportFont::~ReportFont() {
    if (fontMap_) g_object_unref(fontMap_);
    if (fd_ >= 0) ::close(fd_);
    if (!tempPath_.empty()) ::unlink(tempPath_.c_str());
}

std::shared_ptr<ReportFont> ReportFont::fromBytes(std::string_view bytes) {
    if (bytes.size() < MIN_FONT_BYTES) fail("the font file is missing or too short");
    checkFace(bytes);
    std::shared_ptr<ReportFont> font(new ReportFont());
    const std::string path = ReportFontAccess::fontPath(*font, bytes);

    // A configuration of its own, without the system's fonts and rules: every request resolves
    // to this font, and no rule asks for synthetic bold (which a PDF could only hold as a Type 3
    // font without a usable Unicode map).
    FcConfig* config = FcConfigCreate();
    if (!config) fail("fontconfig could not start");
    const bool added = FcConfigAppFontAddFile(config, reinterpret_cast<const FcChar8*>(path.c_str()));
    FcFontSet* set = FcConfigGetFonts(config, FcSetApplication);
    if (!added || !set || set->nfont < 1) {
        FcConfigDestroy(config);
        fail("fontconfig did not accept the font");
    }
    PangoFontMap* map = pango_cairo_font_map_new_for_font_type(CAIRO_FONT_TYPE_FT);
    if (!map) {
        FcConfigDestroy(config);
        fail("no Pango font map for FreeType fonts");
    }
    pango_fc_font_map_set_config(PANGO_FC_FONT_MAP(map), config);
    FcConfigDestroy(config);  // the map holds its own reference
    font->fontMap_ = map;
    return font;
}

std::string_view bundledReportFontBytes() {
    return {reinterpret_cast<const char*>(zelkora_report_font_begin),
            static_cast<std::size_t>(zelkora_report_font_end - zelkora_report_font_begin)};
}

std::shared_ptr<ReportFont> loadReportFont() {
    static std::mutex loading;
    static std::shared_ptr<ReportFont> cached;
    std::lock_guard lock(loading);
    if (!cached) cached = ReportFont::fromBytes(bundledReportFontBytes());
    return cached;
}

}  // namespace zelkora::report
