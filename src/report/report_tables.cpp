// The report's cover and its "tables" sections: tables flowing over portrait pages, column heads
// repeated on every page.
#include "report/report_document.hpp"

#include <algorithm>
#include <vector>

namespace vantor::report::detail {

// Opens a page, sets the title about 28% down it, then lays the rows out as label/value pairs,
// each row advancing by its taller wrapped text plus 6 points.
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
    // Labels get 16 points of gap but at most half the width; a longer label wraps.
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

// Head text, right alignment for numbers, and the width assigned once natural widths are shared
// out.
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
    // A column is numeric only where the numeric array holds true at its index.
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
    // Each natural width is capped at 60% of the usable width, so one long cell cannot starve the
    // rest, then padded on both sides.
    for (auto& n : natural) total += (n = std::min(n, avail * 0.6) + 2 * cell_pad);
    // Spare room is shared equally, otherwise widths shrink in proportion: with 500 points
    // available, widths 100 and 150 become 225 and 275, while 400 and 200 become about 333 and
    // 167.
    for (std::size_t i = 0; i < columns.size(); ++i)
        columns[i].width = total <= avail ? natural[i] + (avail - total) / double(columns.size())
                                          : natural[i] * avail / total;

    // A row is as tall as its tallest cell wrapped to the column's inner width, plus padding; a
    // short row's missing cells count as empty.
    auto row_height = [&](const std::vector<std::string>& cells, const TextStyle& style) {
        double h = 0;
        for (std::size_t i = 0; i < columns.size(); ++i) {
            auto l = doc.layout(i < cells.size() ? cells[i] : "", style,
                                columns[i].width - 2 * cell_pad);
            h = std::max(h, Document::extent(l.get()).second);
        }
        return h + 2 * cell_pad;
    };
    // Shades the whole row before its text, then moves doc.y down by h, which the caller measured
    // with row_height.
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
        // Measured before it is shown, so the check below can keep the heading with its column
        // heads.
        auto l = doc.layout(heading, {12, true}, avail);
        double h = Document::extent(l.get()).second;
        // A heading never ends a page alone.
        if (doc.y + h + 6 + head_h * 2 > doc.bottom())
            if (auto page = doc.new_page(false); !page) return page;
        doc.show(l.get(), x0, doc.y, {0, 0, 0});
        doc.y += h + 6;
    }
    // With no columns only the heading is drawn.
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
        // A row that would cross the bottom starts a new page, which repeats the column heads
        // first.
        if (doc.y + h > doc.bottom()) {
            if (auto page = doc.new_page(false); !page) return page;
            draw_row(heads, head, head_h, &head_shade);
        }
        // Every second body row gets the stripe, and the count runs on across pages.
        draw_row(cells, body, h, index++ % 2 ? &stripe : nullptr);
    }
    doc.y += 14;
    return Unit{};
}

// Each tables section starts on a new page under an optional 18-point heading; the first table
// that fails stops the section.
Result<Unit> draw_tables(Document& doc, const json& section) {
    if (auto page = doc.new_page(false); !page) return page;
    std::string heading = text_of(member(section, "heading"));
    if (!heading.empty())
        doc.y += doc.text(heading, margin, doc.y, {18, true}, doc.width() - 2 * margin) + 12;
    for (const auto& table : array_member(section, "tables"))
        if (auto drawn = draw_table(doc, table); !drawn) return drawn;
    return Unit{};
}

} // namespace vantor::report::detail
