// The report's pages as cairo and pango draw them: the page being laid out with its text and
// footer, the description's members read leniently, and the drawing of each kind of section.
#pragma once

#include "common/result.hpp"
#include "report/report_pdf.hpp"

#include <cairo-pdf.h>
#include <cairo.h>
#include <pango/pangocairo.h>

#include <atomic>
#include <memory>
#include <string>
#include <utility>

namespace vantor::report::detail {

using nlohmann::json;

struct PaperSize {
    double width; // portrait, points
    double height;
};
constexpr PaperSize a4{595.276, 841.890};
constexpr PaperSize letter{612.0, 792.0};
constexpr double margin = 42.0;          // 15 mm
constexpr double footer_room = 20.0;     // below the text area
constexpr double floor_text_room = 78.0; // under a floor's picture: scale bar, legend, figures
constexpr double cell_pad = 3.0;

struct Rgb {
    double r, g, b;
};

Rgb parse_colour(const std::string& text, Rgb fallback);

struct SurfaceDeleter {
    void operator()(cairo_surface_t* s) const { cairo_surface_destroy(s); }
};
struct CairoDeleter {
    void operator()(cairo_t* c) const { cairo_destroy(c); }
};
struct PatternDeleter {
    void operator()(cairo_pattern_t* p) const { cairo_pattern_destroy(p); }
};
struct LayoutDeleter {
    void operator()(PangoLayout* l) const { g_object_unref(l); }
};
struct FontDeleter {
    void operator()(PangoFontDescription* f) const { pango_font_description_free(f); }
};
using SurfacePtr = std::unique_ptr<cairo_surface_t, SurfaceDeleter>;
using CairoPtr = std::unique_ptr<cairo_t, CairoDeleter>;
using PatternPtr = std::unique_ptr<cairo_pattern_t, PatternDeleter>;
using LayoutPtr = std::unique_ptr<PangoLayout, LayoutDeleter>;
using FontPtr = std::unique_ptr<PangoFontDescription, FontDeleter>;

std::string text_of(const json& value);
// The member or element, null when the object or array lacks it.
const json& member(const json& object, const char* key);
const json& element(const json& array, std::size_t index);
// The member when it is an array, else an empty one.
const json& array_member(const json& object, const char* key);

// Text of one style, measured and drawn through pango in the report's language.
struct TextStyle {
    double size;
    bool bold = false;
    Rgb colour{0, 0, 0};
};

class Document {
  public:
    Document(cairo_surface_t* surface, PaperSize paper, std::string language, std::string footer,
             const std::atomic<bool>* cancel)
        : surface_(surface), cr_(cairo_create(surface)), paper_(paper),
          language_(pango_language_from_string(language.c_str())), footer_(std::move(footer)),
          cancel_(cancel) {}

    cairo_t* cr() { return cr_.get(); }
    double width() const { return landscape_ ? paper_.height : paper_.width; }
    double height() const { return landscape_ ? paper_.width : paper_.height; }
    double bottom() const { return height() - margin - footer_room; }
    double y = margin;

    // Ends the page being drawn (if any) and starts another.
    Result<Unit> new_page(bool landscape) {
        if (cancel_ && cancel_->load()) return Error{"cancelled"};
        if (pages_ > 0) {
            draw_footer();
            cairo_show_page(cr());
        }
        landscape_ = landscape;
        cairo_pdf_surface_set_size(surface_, width(), height());
        ++pages_;
        y = margin;
        return Unit{};
    }

    Result<Unit> finish() {
        if (pages_ > 0) {
            draw_footer();
            cairo_show_page(cr());
        }
        cr_.reset();
        cairo_surface_finish(surface_);
        if (auto status = cairo_surface_status(surface_); status != CAIRO_STATUS_SUCCESS)
            return Error{std::string("cannot lay out the report: ") +
                         cairo_status_to_string(status)};
        return Unit{};
    }

    LayoutPtr layout(const std::string& text, const TextStyle& style, double wrap_width = -1,
                     PangoAlignment align = PANGO_ALIGN_LEFT) {
        LayoutPtr layout(pango_cairo_create_layout(cr()));
        pango_context_set_language(pango_layout_get_context(layout.get()), language_);
        FontPtr font(pango_font_description_new());
        pango_font_description_set_family(font.get(), "Sans");
        pango_font_description_set_weight(font.get(),
                                          style.bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
        pango_font_description_set_absolute_size(font.get(), style.size * PANGO_SCALE);
        pango_layout_set_font_description(layout.get(), font.get());
        if (wrap_width > 0) {
            pango_layout_set_width(layout.get(), static_cast<int>(wrap_width * PANGO_SCALE));
            pango_layout_set_wrap(layout.get(), PANGO_WRAP_WORD_CHAR);
        }
        pango_layout_set_alignment(layout.get(), align);
        pango_layout_set_text(layout.get(), text.c_str(), -1);
        return layout;
    }

    static std::pair<double, double> extent(PangoLayout* layout) {
        int w = 0, h = 0;
        pango_layout_get_size(layout, &w, &h);
        return {double(w) / PANGO_SCALE, double(h) / PANGO_SCALE};
    }

    void show(PangoLayout* layout, double x, double top, const Rgb& colour) {
        cairo_set_source_rgb(cr(), colour.r, colour.g, colour.b);
        cairo_move_to(cr(), x, top);
        pango_cairo_show_layout(cr(), layout);
    }

    // Draws `text` at (x, top), wrapped to `wrap_width` when given; answers its height.
    double text(const std::string& text, double x, double top, const TextStyle& style,
                double wrap_width = -1, PangoAlignment align = PANGO_ALIGN_LEFT) {
        auto l = layout(text, style, wrap_width, align);
        show(l.get(), x, top, style.colour);
        return extent(l.get()).second;
    }

    double text_width(const std::string& text, const TextStyle& style) {
        return extent(layout(text, style).get()).first;
    }

    void fill_rect(double x, double top, double w, double h, const Rgb& colour) {
        cairo_set_source_rgb(cr(), colour.r, colour.g, colour.b);
        cairo_rectangle(cr(), x, top, w, h);
        cairo_fill(cr());
    }

  private:
    void draw_footer() {
        TextStyle style{8, false, {0.4, 0.4, 0.4}};
        double top = height() - margin;
        if (!footer_.empty()) text(footer_, margin, top, style, width() / 2);
        auto number = std::to_string(pages_);
        text(number, width() - margin - text_width(number, style), top, style);
    }

    cairo_surface_t* surface_;
    CairoPtr cr_;
    PaperSize paper_;
    PangoLanguage* language_;
    std::string footer_;
    const std::atomic<bool>* cancel_;
    bool landscape_ = false;
    int pages_ = 0;
};

// The cover page, and a "tables" section's pages.
Result<Unit> draw_cover(Document& doc, const json& cover);
Result<Unit> draw_tables(Document& doc, const json& section);
// A "floor" section's landscape page: picture, scale bar, legend and lines.
Result<Unit> draw_floor(Document& doc, const json& section, const Pictures& pictures);

// A cairo write function appending to a std::vector<std::uint8_t>.
cairo_status_t append_bytes(void* closure, const unsigned char* data, unsigned int length);

} // namespace vantor::report::detail
