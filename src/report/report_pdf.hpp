// The report as a PDF: a structured description the page assembled (texts in the UI's language,
// tables, floor pictures) laid out on A4 or Letter with cairo and pango. Text stays text: cairo's
// PDF surface embeds a subset of every font used, so the report is searchable and shows the same
// on any machine, CJK included (fontconfig finds the faces for the report's language).
//
// Free of GTK: only cairo, pango and fontconfig.
#pragma once

#include "common/result.hpp"

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace vantor::report {

// A picture of a floor as the page drew it: straight (not premultiplied) RGBA, row after row.
struct FloorPicture {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;
};

// The pictures of one report by the names its floor pages give them.
using Pictures = std::map<std::string, FloorPicture>;

// Checks a picture's size against its bytes.
Result<FloorPicture> make_picture(int width, int height, std::vector<std::uint8_t> rgba);

// The length of the scale bar for a picture `width_pt` points wide showing `metres` metres: the
// longest of 1, 2 or 5 times a power of ten that takes at most a quarter of the width.
double scale_bar_metres(double metres, double width_pt);

// Told after each section of the report is laid out: how many are done of how many.
using LayoutProgress = std::function<void(std::size_t done, std::size_t total)>;

// Lays out the report `layout` describes (see report_pdf.cpp for its members) and answers the
// PDF's bytes. `cancel`, when set, stops the layout between two pages with the error "cancelled".
Result<std::vector<std::uint8_t>> render_pdf(const nlohmann::json& layout, const Pictures& pictures,
                                             const std::atomic<bool>* cancel = nullptr,
                                             const LayoutProgress& progress = {});

// A PNG of a straight RGBA picture.
Result<std::vector<std::uint8_t>> encode_png(const FloorPicture& picture);

} // namespace vantor::report
