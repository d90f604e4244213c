// The report's layout. The description the page sends:
//
//   {"paper": "a4" | "letter", "language": "zh-CN", "title": text, "footer": text,
//    "cover": {"title": text, "rows": [[label, value], ...]},
//    "sections": [
//      {"kind": "tables", "heading": text,
//       "tables": [{"heading": text, "columns": [text...], "numeric": [bool...], "rows":
//       [[text...]]}]},
//      {"kind": "floor", "heading": text, "picture": name, "widthMetres": n, "heightMetres": n,
//       "background": "#rrggbb", "legend": {"title": text, "stops": [["#rrggbb", text], ...]},
//       "lines": [text...]}]}
//
// The cover is one portrait page; each "tables" section starts a portrait page and flows over as
// many as its tables need, repeating a table's column heads on every page; each "floor" section
// is one landscape page with the floor's picture fitted into it, a scale bar in metres, the
// heatmap's legend and the section's lines of figures.
#include "report/report_pdf.hpp"

#include "common/version.hpp"

#include <cairo-pdf.h>
#include <cairo.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>

namespace vantor::report {

namespace {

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

Rgb parse_colour(const std::string& text, Rgb fallback) {
    unsigned r = 0, g = 0, b = 0;
    if (text.size() == 7 && text[0] == '#' &&
        std::sscanf(text.c_str() + 1, "%2x%2x%2x", &r, &g, &b) == 3)
        return {r / 255.0, g / 255.0, b / 255.0};
    return fallback;
}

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

std::string text_of(const json& value) {
    if (value.is_string()) return value.get<std::string>();
    if (value.is_number()) return value.dump();
    return {};
}

const json& member(const json& object, const char* key) {
    static const json none;
    if (!object.is_object()) return none;
    auto it = object.find(key);
    return it == object.end() ? none : *it;
}

const json& element(const json& array, std::size_t index) {
    static const json none;
    return array.is_array() && index < array.size() ? array[index] : none;
}

const json& array_member(const json& object, const char* key) {
    static const json empty = json::array();
    const json& value = member(object, key);
    return value.is_array() ? value : empty;
}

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

Result<Unit> draw_cover(Document& doc, const json& cover) {
    if (auto page = doc.new_page(false); !page) return page;
    double x = margin;
    double width = doc.width() - 2 * margin;
    doc.y = doc.height() * 0.28;
    doc.y += doc.text(text_of(member(cover, "title")), x, doc.y, {26, true}, width) + 24;
    const json& rows = array_member(cover, "rows");
    double label_width = 0;
    for (const auto& row : rows)
        label_width = std::max(label_width, doc.text_width(text_of(element(row, 0)), {11}));
    label_width = std::min(label_width + 16, width / 2);
    for (const auto& row : rows) {
        double h1 = doc.text(text_of(element(row, 0)), x, doc.y, {11, false, {0.35, 0.35, 0.35}},
                             label_width - 8);
        double h2 =
            doc.text(text_of(element(row, 1)), x + label_width, doc.y, {11}, width - label_width);
        doc.y += std::max(h1, h2) + 6;
    }
    return Unit{};
}

struct Column {
    std::string head;
    bool numeric = false;
    double width = 0;
};

// One table, continued on further pages as needed with its column heads repeated.
Result<Unit> draw_table(Document& doc, const json& table) {
    const TextStyle body{9};
    const TextStyle head{9, true};
    const double x0 = margin;
    const double avail = doc.width() - 2 * margin;
    std::vector<Column> columns;
    const json& numeric = array_member(table, "numeric");
    for (const auto& c : array_member(table, "columns"))
        columns.push_back({text_of(c), element(numeric, columns.size()) == true, 0});
    const json& rows = array_member(table, "rows");

    // Natural widths, shared out when they do not fit; cells then wrap.
    std::vector<double> natural(columns.size(), 0);
    for (std::size_t i = 0; i < columns.size(); ++i)
        natural[i] = doc.text_width(columns[i].head, head);
    for (const auto& row : rows)
        for (std::size_t i = 0; i < columns.size(); ++i)
            natural[i] = std::max(natural[i], doc.text_width(text_of(element(row, i)), body));
    double total = 0;
    for (auto& n : natural) total += (n = std::min(n, avail * 0.6) + 2 * cell_pad);
    for (std::size_t i = 0; i < columns.size(); ++i)
        columns[i].width = total <= avail ? natural[i] + (avail - total) / double(columns.size())
                                          : natural[i] * avail / total;

    auto row_height = [&](const std::vector<std::string>& cells, const TextStyle& style) {
        double h = 0;
        for (std::size_t i = 0; i < columns.size(); ++i) {
            auto l = doc.layout(i < cells.size() ? cells[i] : "", style,
                                columns[i].width - 2 * cell_pad);
            h = std::max(h, Document::extent(l.get()).second);
        }
        return h + 2 * cell_pad;
    };
    auto draw_row = [&](const std::vector<std::string>& cells, const TextStyle& style, double h,
                        const Rgb* shade) {
        if (shade) doc.fill_rect(x0, doc.y, avail, h, *shade);
        double x = x0;
        for (std::size_t i = 0; i < columns.size(); ++i) {
            doc.text(i < cells.size() ? cells[i] : "", x + cell_pad, doc.y + cell_pad, style,
                     columns[i].width - 2 * cell_pad,
                     columns[i].numeric ? PANGO_ALIGN_RIGHT : PANGO_ALIGN_LEFT);
            x += columns[i].width;
        }
        doc.y += h;
    };
    std::vector<std::string> heads;
    for (const auto& c : columns) heads.push_back(c.head);
    const double head_h = row_height(heads, head);
    const Rgb head_shade{0.88, 0.89, 0.91};
    const Rgb stripe{0.96, 0.96, 0.97};

    std::string heading = text_of(member(table, "heading"));
    if (!heading.empty()) {
        auto l = doc.layout(heading, {12, true}, avail);
        double h = Document::extent(l.get()).second;
        // A heading never ends a page alone.
        if (doc.y + h + 6 + head_h * 2 > doc.bottom())
            if (auto page = doc.new_page(false); !page) return page;
        doc.show(l.get(), x0, doc.y, {0, 0, 0});
        doc.y += h + 6;
    }
    if (columns.empty()) return Unit{};
    if (doc.y + head_h * 2 > doc.bottom())
        if (auto page = doc.new_page(false); !page) return page;
    draw_row(heads, head, head_h, &head_shade);
    std::size_t index = 0;
    for (const auto& row : rows) {
        std::vector<std::string> cells;
        if (row.is_array())
            for (const auto& cell : row) cells.push_back(text_of(cell));
        double h = row_height(cells, body);
        if (doc.y + h > doc.bottom()) {
            if (auto page = doc.new_page(false); !page) return page;
            draw_row(heads, head, head_h, &head_shade);
        }
        draw_row(cells, body, h, index++ % 2 ? &stripe : nullptr);
    }
    doc.y += 14;
    return Unit{};
}

Result<Unit> draw_tables(Document& doc, const json& section) {
    if (auto page = doc.new_page(false); !page) return page;
    std::string heading = text_of(member(section, "heading"));
    if (!heading.empty())
        doc.y += doc.text(heading, margin, doc.y, {18, true}, doc.width() - 2 * margin) + 12;
    for (const auto& table : array_member(section, "tables"))
        if (auto drawn = draw_table(doc, table); !drawn) return drawn;
    return Unit{};
}

// The picture over the floor's background, opaque: the PDF then holds no soft mask.
SurfacePtr opaque_surface(const FloorPicture& picture, const Rgb& background) {
    SurfacePtr surface(
        cairo_image_surface_create(CAIRO_FORMAT_RGB24, picture.width, picture.height));
    cairo_surface_flush(surface.get());
    unsigned char* data = cairo_image_surface_get_data(surface.get());
    int stride = cairo_image_surface_get_stride(surface.get());
    const unsigned br = unsigned(std::lround(background.r * 255));
    const unsigned bg = unsigned(std::lround(background.g * 255));
    const unsigned bb = unsigned(std::lround(background.b * 255));
    const std::uint8_t* src = picture.rgba.data();
    for (int y = 0; y < picture.height; ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(data + std::size_t(y) * stride);
        for (int x = 0; x < picture.width; ++x, src += 4) {
            unsigned a = src[3];
            auto over = [a](unsigned c, unsigned under) {
                return (c * a + under * (255 - a) + 127) / 255;
            };
            row[x] = (over(src[0], br) << 16) | (over(src[1], bg) << 8) | over(src[2], bb);
        }
    }
    cairo_surface_mark_dirty(surface.get());
    return surface;
}

std::string metres_text(double metres) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%g m", metres);
    return buffer;
}

Result<Unit> draw_floor(Document& doc, const json& section, const Pictures& pictures) {
    if (auto page = doc.new_page(true); !page) return page;
    cairo_t* cr = doc.cr();
    const double avail = doc.width() - 2 * margin;
    doc.y += doc.text(text_of(member(section, "heading")), margin, doc.y, {16, true}, avail) + 8;

    const json& wm = member(section, "widthMetres");
    const json& hm = member(section, "heightMetres");
    double width_m = wm.is_number() ? wm.get<double>() : 0;
    double height_m = hm.is_number() ? hm.get<double>() : 0;
    const double box_h = doc.bottom() - floor_text_room - doc.y;
    double image_x = margin, image_w = 0, image_h = 0;
    auto found = pictures.find(text_of(member(section, "picture")));
    if (found != pictures.end() && width_m > 0 && height_m > 0 && box_h > 0) {
        const FloorPicture& picture = found->second;
        double scale = std::min(avail / width_m, box_h / height_m); // points per metre
        image_w = width_m * scale;
        image_h = height_m * scale;
        image_x = margin + (avail - image_w) / 2;
        Rgb background = parse_colour(text_of(member(section, "background")), {1, 1, 1});
        SurfacePtr surface = opaque_surface(picture, background);
        cairo_save(cr);
        cairo_rectangle(cr, image_x, doc.y, image_w, image_h);
        cairo_clip(cr);
        cairo_translate(cr, image_x, doc.y);
        cairo_scale(cr, image_w / picture.width, image_h / picture.height);
        cairo_set_source_surface(cr, surface.get(), 0, 0);
        cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
        cairo_paint(cr);
        cairo_restore(cr);
        doc.y += image_h + 12;

        // The scale bar: its length in metres at the picture's scale, labelled.
        double bar_m = scale_bar_metres(width_m, image_w);
        double bar_w = bar_m * scale;
        doc.fill_rect(image_x, doc.y, bar_w, 4, {0, 0, 0});
        doc.fill_rect(image_x, doc.y - 3, 1, 10, {0, 0, 0});
        doc.fill_rect(image_x + bar_w - 1, doc.y - 3, 1, 10, {0, 0, 0});
        doc.text(metres_text(bar_m), image_x + bar_w + 6, doc.y - 4, {9});
    } else {
        doc.y += 12;
    }

    // The heatmap's legend: its ramp, and the stops' texts under it.
    const json& legend = member(section, "legend");
    const json& stops = array_member(legend, "stops");
    double legend_x = image_x + std::max(image_w * 0.4, 160.0);
    double legend_top = doc.y - 4;
    if (stops.size() >= 2) {
        std::string title = text_of(member(legend, "title"));
        double title_w = doc.text_width(title, {9, true});
        doc.text(title, legend_x, legend_top, {9, true});
        double ramp_x = legend_x + title_w + 8, ramp_w = 150;
        PatternPtr ramp(cairo_pattern_create_linear(ramp_x, 0, ramp_x + ramp_w, 0));
        for (std::size_t i = 0; i < stops.size(); ++i) {
            Rgb c = parse_colour(text_of(element(stops[i], 0)), {1, 1, 1});
            cairo_pattern_add_color_stop_rgb(ramp.get(), double(i) / double(stops.size() - 1), c.r,
                                             c.g, c.b);
        }
        cairo_set_source(cr, ramp.get());
        cairo_rectangle(cr, ramp_x, legend_top + 2, ramp_w, 9);
        cairo_fill(cr);
        for (std::size_t i = 0; i < stops.size(); ++i) {
            std::string label = text_of(element(stops[i], 1));
            double w = doc.text_width(label, {7.5});
            double at = ramp_x + ramp_w * double(i) / double(stops.size() - 1) - w / 2;
            doc.text(label, std::clamp(at, ramp_x - w / 2, ramp_x + ramp_w - w / 2),
                     legend_top + 13, {7.5});
        }
    }
    doc.y += 22;
    for (const auto& line : array_member(section, "lines"))
        doc.y += doc.text(text_of(line), margin, doc.y, {9}, avail) + 2;
    return Unit{};
}

cairo_status_t append_bytes(void* closure, const unsigned char* data, unsigned int length) {
    auto* out = static_cast<std::vector<std::uint8_t>*>(closure);
    out->insert(out->end(), data, data + length);
    return CAIRO_STATUS_SUCCESS;
}

} // namespace

Result<FloorPicture> make_picture(int width, int height, std::vector<std::uint8_t> rgba) {
    if (width <= 0 || height <= 0 || width > 20000 || height > 20000)
        return Error{"a floor picture must be 1 to 20000 pixels wide and high"};
    if (rgba.size() != std::size_t(width) * std::size_t(height) * 4)
        return Error{"a floor picture's bytes do not match its size"};
    return FloorPicture{width, height, std::move(rgba)};
}

double scale_bar_metres(double metres, double width_pt) {
    if (!(metres > 0) || !(width_pt > 0)) return 1;
    double longest = metres / 4; // a quarter of the width, in metres
    double power = std::pow(10.0, std::floor(std::log10(longest)));
    for (double step : {5.0, 2.0, 1.0})
        if (step * power <= longest * (1 + 1e-9)) return step * power;
    return power;
}

Result<std::vector<std::uint8_t>> render_pdf(const json& layout, const Pictures& pictures,
                                             const std::atomic<bool>* cancel,
                                             const LayoutProgress& progress) {
    if (!layout.is_object()) return Error{"the report must be an object"};
    PaperSize paper = text_of(member(layout, "paper")) == "letter" ? letter : a4;
    std::vector<std::uint8_t> bytes;
    SurfacePtr surface(
        cairo_pdf_surface_create_for_stream(append_bytes, &bytes, paper.width, paper.height));
    std::string title = text_of(member(layout, "title"));
    cairo_pdf_surface_set_metadata(surface.get(), CAIRO_PDF_METADATA_TITLE, title.c_str());
    std::string creator = "Vantor " + std::string(version);
    cairo_pdf_surface_set_metadata(surface.get(), CAIRO_PDF_METADATA_CREATOR, creator.c_str());

    Document doc(surface.get(), paper, text_of(member(layout, "language")),
                 text_of(member(layout, "footer")), cancel);
    if (auto drawn = draw_cover(doc, member(layout, "cover")); !drawn) return Error{drawn.error()};
    const json& sections = array_member(layout, "sections");
    for (std::size_t i = 0; i < sections.size(); ++i) {
        const json& section = sections[i];
        std::string kind = text_of(member(section, "kind"));
        auto drawn =
            kind == "floor" ? draw_floor(doc, section, pictures) : draw_tables(doc, section);
        if (!drawn) return Error{drawn.error()};
        if (progress) progress(i + 1, sections.size());
    }
    if (auto finished = doc.finish(); !finished) return Error{finished.error()};
    return bytes;
}

Result<std::vector<std::uint8_t>> encode_png(const FloorPicture& picture) {
    SurfacePtr surface(
        cairo_image_surface_create(CAIRO_FORMAT_ARGB32, picture.width, picture.height));
    if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS)
        return Error{"the picture is too large"};
    cairo_surface_flush(surface.get());
    unsigned char* data = cairo_image_surface_get_data(surface.get());
    int stride = cairo_image_surface_get_stride(surface.get());
    const std::uint8_t* src = picture.rgba.data();
    for (int y = 0; y < picture.height; ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(data + std::size_t(y) * stride);
        for (int x = 0; x < picture.width; ++x, src += 4) {
            unsigned a = src[3];
            auto pre = [a](unsigned c) { return (c * a + 127) / 255; };
            row[x] = (a << 24) | (pre(src[0]) << 16) | (pre(src[1]) << 8) | pre(src[2]);
        }
    }
    cairo_surface_mark_dirty(surface.get());
    std::vector<std::uint8_t> bytes;
    if (cairo_surface_write_to_png_stream(surface.get(), append_bytes, &bytes) !=
        CAIRO_STATUS_SUCCESS)
        return Error{"cannot encode the picture as PNG"};
    return bytes;
}

} // namespace vantor::report
