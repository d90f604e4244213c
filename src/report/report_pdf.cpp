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
#include "report/report_document.hpp"

#include <cmath>

namespace vantor::report {

using namespace detail;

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
