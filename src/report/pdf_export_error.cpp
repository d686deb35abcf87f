#include "report/pdf_export_error.hpp"

#include "core/i18n/translate.hpp"
#include "core/model/records.hpp"

namespace zelkora::report {

const char* pdfExportFailureKey(PdfExportFailure failure) {
    switch (failure) {
        case PdfExportFailure::FontLoad:
            return "report.error.fontLoad";
        case PdfExportFailure::PictureRender:
            return "report.error.pictureRender";
        case PdfExportFailure::Canvas:
            return "report.error.canvas";
        case PdfExportFailure::Writer:
            break;
    }
    return "report.error.writer";
}

std::string pdfExportMessage(const PdfExportError& error, std::string_view locale) {
    const std::string_view catalogue = isChineseLocale(locale) ? std::string_view(LOCALE_ZH_CN) : locale;
    return translate(catalogue, pdfExportFailureKey(error.failure()));
}

}  // namespace zelkora::report
