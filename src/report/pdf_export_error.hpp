// The error of every report export failure: what failed as a code (its text for the user comes
// from the catalogue in the interface's language) and the underlying failure for the log.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

namespace zelkora::report {

enum class PdfExportFailure { FontLoad, PictureRender, Canvas, Writer };

// The catalogue key of a failure's message.
const char* pdfExportFailureKey(PdfExportFailure failure);

class PdfExportError : public std::runtime_error {
public:
    // what() is the catalogue key: the same in every locale, for logs and tests.
    explicit PdfExportError(PdfExportFailure failure, std::string cause = {})
        : std::runtime_error(pdfExportFailureKey(failure)), failure_(failure), cause_(std::move(cause)) {}
    static const char* name() { return "PdfExportError"; }
    PdfExportFailure failure() const { return failure_; }
    // The underlying failure as text (empty when there was none).
    const std::string& cause() const { return cause_; }

private:
    PdfExportFailure failure_;
    std::string cause_;
};

// The message for the user in the locale's language.
std::string pdfExportMessage(const PdfExportError& error, std::string_view locale);

// Thrown when the one who asked for a report stopped it; not a failure to tell the user about.
class ReportCancelled : public std::exception {
public:
    const char* what() const noexcept override { return "report cancelled"; }
};

}  // namespace zelkora::report
