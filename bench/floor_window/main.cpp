// The second yardstick of the start benchmark: what any window pays that needs the libraries
// zelkora's first frame needs, before it builds anything of its own. It links Qt Widgets, cairo,
// Pango and SQLite (so the loader maps what zelkora's loader maps), opens an SQLite database,
// shows one line of text through Qt (fontconfig set up, a font loaded) and one through Pango on
// cairo (Pango's font map made), and reports its first frame exactly as zelkora does.
#include <cairo.h>
#include <pango/pangocairo.h>
#include <sqlite3.h>

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>
#include <QWidget>

#include "host/first_frame_probe.hpp"

namespace {

// One line of text drawn by Pango on a cairo image, as the program's own pictures are drawn.
class PangoLine : public QWidget {
public:
    using QWidget::QWidget;
    QSize sizeHint() const override { return {240, 24}; }

protected:
    void paintEvent(QPaintEvent*) override {
        QImage image(size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        cairo_surface_t* surface =
            cairo_image_surface_create_for_data(image.bits(), CAIRO_FORMAT_ARGB32, image.width(),
                                                image.height(), static_cast<int>(image.bytesPerLine()));
        cairo_t* cr = cairo_create(surface);
        PangoLayout* layout = pango_cairo_create_layout(cr);
        PangoFontDescription* font = pango_font_description_from_string("Sans 9");
        pango_layout_set_font_description(layout, font);
        pango_layout_set_text(layout, "Pango on cairo", -1);
        pango_cairo_show_layout(cr, layout);
        pango_font_description_free(font);
        g_object_unref(layout);
        cairo_destroy(cr);
        cairo_surface_destroy(surface);
        QPainter(this).drawImage(0, 0, image);
    }
};

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    sqlite3* db = nullptr;
    if (sqlite3_open(":memory:", &db) != SQLITE_OK) return 1;
    QWidget window;
    window.resize(1280, 800);
    auto* layout = new QVBoxLayout(&window);
    layout->addWidget(new QLabel(QStringLiteral("Qt text"), &window));
    layout->addWidget(new PangoLine(&window));
    layout->addStretch(1);
    zelkora::first_frame::watchIfAsked(window);
    window.show();
    const int status = app.exec();
    sqlite3_close(db);
    return status;
}
