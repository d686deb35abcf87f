// The chart and the diagram in a report: drawn as vector graphics by the code that draws them on
// screen, so they stay sharp at any zoom. An SVG that this drawing does not take is rasterised by
// librsvg at the given scale instead.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "report/pdf_document.hpp"

typedef struct _cairo_surface cairo_surface_t;

namespace zelkora::report {

struct ImageSize {
    double width = 0;
    double height = 0;
};

// A picture ready to be placed: its pixel size at the raster scale decides its printed shape.
class ReportImage {
public:
    ~ReportImage();
    ReportImage(const ReportImage&) = delete;
    ReportImage& operator=(const ReportImage&) = delete;
    double pixelWidth() const { return pixelWidth_; }
    double pixelHeight() const { return pixelHeight_; }
    bool isVector() const { return vector_ != nullptr; }
    // The figure's own size: its view box, else its width and height, else 800 × 200.
    ImageSize figureSize() const { return figureSize_; }

    // Draws into the box (mm) on a white ground.
    void draw(PdfDocument& doc, double x, double y, double width, double height) const;
    // Draws the slice from `from` to `to` (mm from the top) of the picture printed width × height,
    // with the slice's top at y.
    void drawPart(PdfDocument& doc, double x, double y, double width, double height, double from,
                  double to) const;

    // Reads an SVG; throws PdfExportError (PictureRender) for one that neither the
    // direct drawing nor librsvg can render, and (Canvas) when no raster can be made.
    static std::unique_ptr<ReportImage> fromSvg(const std::string& svg, double scale);

private:
    ReportImage() = default;
    struct VectorDoc;
    std::unique_ptr<VectorDoc> vector_;
    cairo_surface_t* raster_ = nullptr;
    ImageSize figureSize_;
    double pixelWidth_ = 0, pixelHeight_ = 0;
};

// The SVG with the standard namespace declared on its svg element when it declares none.
std::string withSvgNamespace(const std::string& svg);

// The printed size of an image of that many pixels: 174 wide, or 90 high when that would be taller.
ImageSize fitImage(double pixelWidth, double pixelHeight);

}  // namespace zelkora::report
