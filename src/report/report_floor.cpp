// A "floor" section's page: the floor's picture fitted into a landscape page, a scale bar in
// metres, the heatmap's legend and the section's lines of figures.
#include "report/report_document.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace vantor::report::detail {

namespace {

// The picture over the floor's background, opaque: the PDF then holds no soft mask.
SurfacePtr opaque_surface(const FloorPicture& picture, const Rgb& background) {
    // With RGB24, cairo ignores the top byte, so each pixel is written as one native-endian
    // 0x00RRGGBB word.
    SurfacePtr surface(
        cairo_image_surface_create(CAIRO_FORMAT_RGB24, picture.width, picture.height));
    // Flushing before writing into the data directly, and marking it dirty afterwards, keeps
    // cairo's view of the pixels in step.
    cairo_surface_flush(surface.get());
    unsigned char* data = cairo_image_surface_get_data(surface.get());
    int stride = cairo_image_surface_get_stride(surface.get());
    const unsigned br = unsigned(std::lround(background.r * 255));
    const unsigned bg = unsigned(std::lround(background.g * 255));
    const unsigned bb = unsigned(std::lround(background.b * 255));
    // The source is read as RGBA, 4 bytes per pixel, row after row. make_picture guarantees width
    // × height × 4 bytes.
    const std::uint8_t* src = picture.rgba.data();
    for (int y = 0; y < picture.height; ++y) {
        // Each row starts at y × stride, because cairo may pad rows beyond width × 4.
        auto* row = reinterpret_cast<std::uint32_t*>(data + std::size_t(y) * stride);
        for (int x = 0; x < picture.width; ++x, src += 4) {
            unsigned a = src[3];
            auto over = [a](unsigned c, unsigned under) {
                // Blends with rounding. For example, c = 0, a = 128 and under = 255 give (0 +
                // 255·127 + 127) / 255 = 127.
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
    // %g drops trailing zeros, so 10 gives "10 m" and 0.5 gives "0.5 m".
    std::snprintf(buffer, sizeof buffer, "%g m", metres);
    return buffer;
}

} // namespace

Result<Unit> draw_floor(Document& doc, const json& section, const Pictures& pictures) {
    // A cancelled report fails here, before anything of this page is drawn.
    if (auto page = doc.new_page(true); !page) return page;
    cairo_t* cr = doc.cr();
    const double avail = doc.width() - 2 * margin;
    doc.y += doc.text(text_of(member(section, "heading")), margin, doc.y, {16, true}, avail) + 8;

    const json& wm = member(section, "widthMetres");
    const json& hm = member(section, "heightMetres");
    double width_m = wm.is_number() ? wm.get<double>() : 0;
    double height_m = hm.is_number() ? hm.get<double>() : 0;
    // Height left for the picture once the heading and the room reserved for scale bar, legend and
    // lines are taken.
    const double box_h = doc.bottom() - floor_text_room - doc.y;
    double image_x = margin, image_w = 0, image_h = 0;
    auto found = pictures.find(text_of(member(section, "picture")));
    // The picture is drawn only when it is named, both sizes are positive and room remains.
    // Otherwise only a 12 pt gap is left.
    if (found != pictures.end() && width_m > 0 && height_m > 0 && box_h > 0) {
        const FloorPicture& picture = found->second;
        // On A4 landscape, avail is 757.89 pt. A 40 m × 20 m floor with box_h = 400 gives
        // min(18.95, 20) = 18.95 pt per metre, so the image is 757.89 × 379 pt.
        double scale = std::min(avail / width_m, box_h / height_m); // points per metre
        image_w = width_m * scale;
        image_h = height_m * scale;
        image_x = margin + (avail - image_w) / 2;
        Rgb background = parse_colour(text_of(member(section, "background")), {1, 1, 1});
        SurfacePtr surface = opaque_surface(picture, background);
        // Save and restore keep the clip, translation and scaling from reaching later drawing. The
        // scaling maps the picture's pixels onto the image size.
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
        // For 40 m, a quarter is 10 m, and the largest of 5, 2 or 1 times 10 that fits is 10 m.
        // That is 189.5 pt at the scale above.
        double bar_w = bar_m * scale;
        doc.fill_rect(image_x, doc.y, bar_w, 4, {0, 0, 0});
        // End ticks 10 pt tall, starting 3 pt above the 4 pt bar.
        doc.fill_rect(image_x, doc.y - 3, 1, 10, {0, 0, 0});
        doc.fill_rect(image_x + bar_w - 1, doc.y - 3, 1, 10, {0, 0, 0});
        doc.text(metres_text(bar_m), image_x + bar_w + 6, doc.y - 4, {9});
    } else {
        doc.y += 12;
    }

    // The heatmap's legend: its ramp, and the stops' texts under it.
    const json& legend = member(section, "legend");
    const json& stops = array_member(legend, "stops");
    // The legend sits right of the scale bar: 40% of the image width in, or at least 160 pt.
    double legend_x = image_x + std::max(image_w * 0.4, 160.0);
    double legend_top = doc.y - 4;
    // Two stops at least, since each offset divides by the count less one.
    if (stops.size() >= 2) {
        std::string title = text_of(member(legend, "title"));
        double title_w = doc.text_width(title, {9, true});
        doc.text(title, legend_x, legend_top, {9, true});
        double ramp_x = legend_x + title_w + 8, ramp_w = 150;
        PatternPtr ramp(cairo_pattern_create_linear(ramp_x, 0, ramp_x + ramp_w, 0));
        for (std::size_t i = 0; i < stops.size(); ++i) {
            Rgb c = parse_colour(text_of(element(stops[i], 0)), {1, 1, 1});
            // Evenly spaced: three stops sit at 0, 0.5 and 1.
            cairo_pattern_add_color_stop_rgb(ramp.get(), double(i) / double(stops.size() - 1), c.r,
                                             c.g, c.b);
        }
        cairo_set_source(cr, ramp.get());
        cairo_rectangle(cr, ramp_x, legend_top + 2, ramp_w, 9);
        cairo_fill(cr);
        for (std::size_t i = 0; i < stops.size(); ++i) {
            std::string label = text_of(element(stops[i], 1));
            double w = doc.text_width(label, {7.5});
            // Each label is centred under its own stop.
            double at = ramp_x + ramp_w * double(i) / double(stops.size() - 1) - w / 2;
            doc.text(label, std::clamp(at, ramp_x - w / 2, ramp_x + ramp_w - w / 2),
                     legend_top + 13, {7.5});
        }
    }
    // The lines follow the legend, each wrapped to the text width, with 2 pt between them.
    doc.y += 22;
    for (const auto& line : array_member(section, "lines"))
        doc.y += doc.text(text_of(line), margin, doc.y, {9}, avail) + 2;
    return Unit{};
}

} // namespace vantor::report::detail
