// The report font, Noto Sans SC, compiled into the program. Every text of a report (the pictures'
// texts too) is set in it, so a PDF carries exactly one embedded font, as a subset with its Unicode
// map. Bold text uses the same regular glyphs: the font has one weight.
#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <string_view>

typedef struct _PangoFontMap PangoFontMap;

namespace zelkora::report {

class ReportFont {
public:
    ~ReportFont();
    ReportFont(const ReportFont&) = delete;
    ReportFont& operator=(const ReportFont&) = delete;

    // A font map that holds this font alone: whatever family a text asks for, it gets this font.
    PangoFontMap* fontMap() const { return fontMap_; }
    // Pango's font maps are not thread-safe: one document at a time uses the map.
    std::mutex& mutex() { return mutex_; }

    // Reads a TrueType file; throws PdfExportError (FontLoad) when the bytes are not a usable
    // font. The bytes are copied.
    static std::shared_ptr<ReportFont> fromBytes(std::string_view bytes);

private:
    ReportFont() = default;
    PangoFontMap* fontMap_ = nullptr;
    int fd_ = -1;
    std::string tempPath_;  // set only where the font had to go to a named temporary file
    std::mutex mutex_;
    friend struct ReportFontAccess;
};

// The bytes compiled into the program.
std::string_view bundledReportFontBytes();

// The bundled font, loaded on first use and kept for the rest of the run; a load in progress is
// shared by every caller. A failed load is tried again by the next caller.
std::shared_ptr<ReportFont> loadReportFont();

}  // namespace zelkora::report
