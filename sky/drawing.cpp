#include "sky/drawing.h"

#include "gnss/system.h"
#include "sky/labels.h"
#include "sky/site_text.h"
#include "sky/utc_text.h"

#include <cairo-pdf.h>
#include <cairo-svg.h>
#include <cairo.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <functional>
#include <numbers>

namespace sky {
namespace {

struct Colour {
    double r, g, b;
};

// One colour per system, in the order of the systems (system_index).
constexpr std::array<Colour, system_count> system_colours{{
    {0.12, 0.40, 0.75},  // GPS, blue
    {0.80, 0.15, 0.15},  // GLONASS, red
    {0.15, 0.60, 0.20},  // Galileo, green
    {0.95, 0.50, 0.05},  // BeiDou, orange
    {0.55, 0.30, 0.70},  // QZSS, purple
    {0.50, 0.35, 0.25},  // NavIC, brown
}};

void set_colour(cairo_t* cr, Colour c, double alpha = 1.0) { cairo_set_source_rgba(cr, c.r, c.g, c.b, alpha); }

Colour colour_of(char system) {
    int k = system_index(system);
    return k < 0 ? Colour{0, 0, 0} : system_colours[static_cast<std::size_t>(k)];
}

cairo_status_t append_bytes(void* closure, const unsigned char* data, unsigned int length) {
    static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
    return CAIRO_STATUS_SUCCESS;
}

// Draws on a surface of the form and gives the file's bytes.
std::string draw(ImageForm form, double width, double height, const std::function<void(cairo_t*)>& paint) {
    std::string bytes;
    cairo_surface_t* surface = nullptr;
    switch (form) {
    case ImageForm::svg:
        surface = cairo_svg_surface_create_for_stream(append_bytes, &bytes, width, height);
        // Pixels, not points: a browser shows the picture at the PNG's size.
        cairo_svg_surface_set_document_unit(surface, CAIRO_SVG_UNIT_PX);
        break;
    case ImageForm::pdf: surface = cairo_pdf_surface_create_for_stream(append_bytes, &bytes, width, height); break;
    case ImageForm::png:
        surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, static_cast<int>(width), static_cast<int>(height));
        break;
    }
    if (form == ImageForm::pdf) cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_CREATOR, "gnss-sky");
    cairo_t* cr = cairo_create(surface);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    cairo_select_font_face(cr, "sans-serif", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
    paint(cr);
    cairo_destroy(cr);
    cairo_surface_flush(surface);
    if (form == ImageForm::png) cairo_surface_write_to_png_stream(surface, append_bytes, &bytes);
    cairo_surface_finish(surface);
    cairo_surface_destroy(surface);
    return bytes;
}

void text_at(cairo_t* cr, double x, double y, const std::string& text, double size, double align_x = 0,
             double align_y = 0) {
    cairo_set_font_size(cr, size);
    cairo_text_extents_t e;
    cairo_text_extents(cr, text.c_str(), &e);
    cairo_move_to(cr, x - e.x_bearing - align_x * e.width, y - e.y_bearing - align_y * e.height);
    cairo_show_text(cr, text.c_str());
}

std::string span_title(const SkyRun& run) {
    char text[200];
    std::snprintf(text, sizeof text, "%s, %s to %s", site_text(run.site).c_str(), utc_text(run.from).c_str(),
                  utc_text(run.from + run.span_s).c_str());
    return text;
}

// The systems among the run's satellites, in the order of the systems.
std::vector<int> systems_present(const SkyRun& run) {
    std::vector<int> present;
    for (int k = 0; k < static_cast<int>(system_count); ++k)
        for (const Satellite& s : run.satellites)
            if (system_index(s.id().system) == k) {
                present.push_back(k);
                break;
            }
    return present;
}

void legend(cairo_t* cr, const std::vector<int>& systems, double x, double y) {
    for (int k : systems) {
        set_colour(cr, system_colours[static_cast<std::size_t>(k)]);
        cairo_rectangle(cr, x, y + 2, 12, 12);
        cairo_fill(cr);
        cairo_set_source_rgb(cr, 0.1, 0.1, 0.1);
        text_at(cr, x + 18, y + 8, std::string(gnss::systems[static_cast<std::size_t>(k)].name), 13, 0, 0.5);
        y += 20;
    }
}

// --- the sky plot ---
constexpr double plot_width = 900, plot_height = 900;
constexpr double centre_x = 450, centre_y = 480, radius = 370;

struct Point {
    double x, y;
};

Point plot_point(double azimuth_deg, double elevation_deg) {
    double r = radius * (90.0 - std::max(elevation_deg, 0.0)) / 90.0;
    double a = azimuth_deg * std::numbers::pi / 180.0;
    return {centre_x + r * std::sin(a), centre_y - r * std::cos(a)};
}

void paint_sky(cairo_t* cr, const SkyRun& run) {
    cairo_set_source_rgb(cr, 0.1, 0.1, 0.1);
    text_at(cr, plot_width / 2, 18, "Sky plot: " + span_title(run), 16, 0.5, 0);

    // The obstructed sky: between the outer ring and the horizon line.
    if (!run.visibility.horizon.empty()) {
        cairo_new_path(cr);
        cairo_arc(cr, centre_x, centre_y, radius, 0, 2 * std::numbers::pi);
        cairo_close_path(cr);
        for (int a = 0; a <= 360; ++a) {
            Point p = plot_point(a, run.visibility.horizon.elevation_at(a));
            if (a == 0) cairo_move_to(cr, p.x, p.y);
            else cairo_line_to(cr, p.x, p.y);
        }
        cairo_close_path(cr);
        cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
        cairo_set_source_rgba(cr, 0.45, 0.35, 0.25, 0.35);
        cairo_fill(cr);
    }

    // Rings at 0, 30 and 60 degrees, spokes every 30 degrees of azimuth.
    cairo_set_line_width(cr, 1);
    cairo_set_source_rgb(cr, 0.6, 0.6, 0.6);
    for (int e : {0, 30, 60}) {
        cairo_new_path(cr);
        cairo_arc(cr, centre_x, centre_y, radius * (90 - e) / 90.0, 0, 2 * std::numbers::pi);
        cairo_stroke(cr);
    }
    for (int a = 0; a < 360; a += 30) {
        Point outer = plot_point(a, 0);
        cairo_move_to(cr, centre_x, centre_y);
        cairo_line_to(cr, outer.x, outer.y);
        cairo_stroke(cr);
    }
    cairo_set_source_rgb(cr, 0.3, 0.3, 0.3);
    for (int a = 0; a < 360; a += 30) {
        double r = radius + 16, t = a * std::numbers::pi / 180.0;
        std::string label = a == 0 ? "N" : a == 90 ? "E" : a == 180 ? "S" : a == 270 ? "W" : std::to_string(a);
        text_at(cr, centre_x + r * std::sin(t), centre_y - r * std::cos(t), label, a % 90 == 0 ? 15 : 11, 0.5, 0.5);
    }
    for (int e : {0, 30, 60}) {
        Point p = plot_point(0, e);
        text_at(cr, p.x + 4, p.y + 3, std::to_string(e) + "\xC2\xB0", 11, 0, 0);
    }

    // The mask.
    if (run.visibility.mask_deg > 0) {
        cairo_set_source_rgb(cr, 0.15, 0.15, 0.15);
        cairo_set_line_width(cr, 1.5);
        double dashes[] = {6, 4};
        cairo_set_dash(cr, dashes, 2, 0);
        cairo_new_path(cr);
        cairo_arc(cr, centre_x, centre_y, radius * (90 - run.visibility.mask_deg) / 90.0, 0, 2 * std::numbers::pi);
        cairo_stroke(cr);
        cairo_set_dash(cr, nullptr, 0, 0);
    }

    // Tracks over the span, drawn where the satellite is above the horizon
    // line of 0 degrees; fainter where the mask or the horizon hides it.
    Topocentre site(run.site);
    double track_step = std::min(run.step_s, 300.0);
    auto tracks = sky::tracks(run.satellites, site, run.from, run.span_s, track_step);
    cairo_set_line_width(cr, 2);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    for (std::size_t i = 0; i < run.satellites.size(); ++i) {
        Colour c = colour_of(run.satellites[i].id().system);
        const auto& track = tracks[i];
        // First the whole track above 0 degrees faintly, then what is seen over it.
        for (bool seen_only : {false, true}) {
            cairo_new_path(cr);
            bool drawing = false;
            for (const auto& look : track) {
                bool shown = look && look->elevation_deg >= 0 && (!seen_only || run.visibility.visible(*look));
                if (!shown) {
                    drawing = false;
                    continue;
                }
                Point p = plot_point(look->azimuth_deg, look->elevation_deg);
                if (drawing) cairo_line_to(cr, p.x, p.y);
                else cairo_move_to(cr, p.x, p.y);
                drawing = true;
            }
            set_colour(cr, c, seen_only ? 0.6 : 0.2);
            cairo_stroke(cr);
        }
    }

    // The places at the start, then their labels (gnss-sky/labels.h).
    constexpr double marker_radius = 6, label_height = 13;
    std::vector<std::size_t> shown;
    std::vector<Marker> markers;
    for (std::size_t i = 0; i < run.satellites.size(); ++i)
        if (!tracks[i].empty() && tracks[i][0] && tracks[i][0]->elevation_deg >= 0) {
            Point p = plot_point(tracks[i][0]->azimuth_deg, tracks[i][0]->elevation_deg);
            shown.push_back(i);
            markers.push_back({p.x, p.y, marker_radius});
        }
    for (std::size_t k = 0; k < shown.size(); ++k) {
        bool seen = run.visibility.visible(*tracks[shown[k]][0]);
        set_colour(cr, colour_of(run.satellites[shown[k]].id().system), seen ? 1.0 : 0.35);
        cairo_new_path(cr);
        cairo_arc(cr, markers[k].x, markers[k].y, marker_radius, 0, 2 * std::numbers::pi);
        cairo_fill_preserve(cr);
        cairo_set_source_rgb(cr, 0.1, 0.1, 0.1);
        cairo_set_line_width(cr, 1);
        cairo_stroke(cr);
    }
    cairo_set_font_size(cr, label_height);
    std::vector<LabelSize> sizes;
    std::vector<cairo_text_extents_t> extents(shown.size());
    for (std::size_t k = 0; k < shown.size(); ++k) {
        cairo_text_extents(cr, run.satellites[shown[k]].id().label().c_str(), &extents[k]);
        sizes.push_back({extents[k].width + 2, label_height});
    }
    std::vector<Box> boxes = place_labels(markers, sizes);
    for (std::size_t k = 0; k < shown.size(); ++k) {
        const Box& b = boxes[k];
        cairo_set_source_rgba(cr, 1, 1, 1, 0.8);
        cairo_rectangle(cr, b.x0, b.y0, b.x1 - b.x0, b.y1 - b.y0);
        cairo_fill(cr);
        cairo_set_source_rgb(cr, 0.05, 0.05, 0.05);
        cairo_move_to(cr, b.x0 + 1 - extents[k].x_bearing, b.y0 + (label_height - extents[k].height) / 2 - extents[k].y_bearing);
        cairo_show_text(cr, run.satellites[shown[k]].id().label().c_str());
    }

    std::vector<int> present = systems_present(run);
    legend(cr, present, plot_width - 110, 50);
    // The mask and the horizon under the systems.
    double y = 50 + 20.0 * static_cast<double>(present.size()) + 8;
    if (run.visibility.mask_deg > 0) {
        cairo_set_source_rgb(cr, 0.15, 0.15, 0.15);
        cairo_set_line_width(cr, 1.5);
        double dashes[] = {6, 4};
        cairo_set_dash(cr, dashes, 2, 0);
        cairo_move_to(cr, plot_width - 110, y + 8);
        cairo_line_to(cr, plot_width - 92, y + 8);
        cairo_stroke(cr);
        cairo_set_dash(cr, nullptr, 0, 0);
        char text[40];
        std::snprintf(text, sizeof text, "mask %g\xC2\xB0", run.visibility.mask_deg);
        cairo_set_source_rgb(cr, 0.1, 0.1, 0.1);
        text_at(cr, plot_width - 86, y + 8, text, 13, 0, 0.5);
        y += 20;
    }
    if (!run.visibility.horizon.empty()) {
        cairo_set_source_rgba(cr, 0.45, 0.35, 0.25, 0.35);
        cairo_rectangle(cr, plot_width - 110, y + 2, 12, 12);
        cairo_fill(cr);
        cairo_set_source_rgb(cr, 0.1, 0.1, 0.1);
        text_at(cr, plot_width - 92, y + 8, "horizon", 13, 0, 0.5);
    }
    cairo_set_source_rgb(cr, 0.3, 0.3, 0.3);
    text_at(cr, 20, 50, "dot: place at the start", 12);
    text_at(cr, 20, 68, "line: track over the span", 12);
}

// --- the chart ---
constexpr double chart_width = 900, chart_height = 640;
constexpr double left = 70, right = 150, panel_top[2] = {50, 360}, panel_height = 240;

void axes(cairo_t* cr, const SkyRun& run, double top, double y_max, const char* label) {
    double width = chart_width - left - right;
    cairo_set_source_rgb(cr, 0.2, 0.2, 0.2);
    cairo_set_line_width(cr, 1);
    cairo_rectangle(cr, left, top, width, panel_height);
    cairo_stroke(cr);
    // Value ticks: about five steps of 1, 2 or 5 times a power of ten.
    double raw = y_max / 5, power = std::pow(10.0, std::floor(std::log10(raw)));
    double step = raw / power < 2 ? 2 * power : raw / power < 5 ? 5 * power : 10 * power;
    if (step < 1 && std::string(label).starts_with("satellites")) step = 1;
    cairo_set_source_rgb(cr, 0.85, 0.85, 0.85);
    for (double v = step; v < y_max; v += step) {
        double y = top + panel_height * (1 - v / y_max);
        cairo_move_to(cr, left, y);
        cairo_line_to(cr, left + width, y);
        cairo_stroke(cr);
    }
    cairo_set_source_rgb(cr, 0.2, 0.2, 0.2);
    for (double v = 0; v <= y_max + 1e-9; v += step) {
        char text[20];
        std::snprintf(text, sizeof text, "%g", v);
        text_at(cr, left - 6, top + panel_height * (1 - v / y_max), text, 11, 1, 0.5);
    }
    text_at(cr, left, top - 18, label, 13);
    // Time ticks: hours from the start, about eight of them.
    double hours = run.span_s / 3600;
    double every = hours <= 8 ? 1 : hours <= 24 ? 3 : hours <= 72 ? 12 : hours <= 240 ? 24 : 96;
    for (double h = 0; h <= hours + 1e-9; h += every) {
        double x = left + width * h * 3600 / run.span_s;
        cairo_move_to(cr, x, top + panel_height);
        cairo_line_to(cr, x, top + panel_height + 4);
        cairo_stroke(cr);
        std::string t = utc_text(run.from + h * 3600).substr(5, 11);  // "12-13T09:00"
        t[5] = ' ';
        text_at(cr, x, top + panel_height + 7, t, 10, 0.5, 0);
    }
}

template <class Value>
void series(cairo_t* cr, const SkyRun& run, double top, double y_max, Colour c, Value value, bool steps = false) {
    double width = chart_width - left - right;
    set_colour(cr, c);
    cairo_set_line_width(cr, 2);
    bool drawing = false;
    for (const Row& row : run.rows) {
        auto v = value(row);
        if (!v) {
            drawing = false;
            continue;
        }
        double x = left + width * (row.time - run.from) / run.span_s;
        double y = top + panel_height * (1 - std::min(*v, y_max) / y_max);
        if (drawing && steps) {
            double previous_x = 0, previous_y = 0;
            cairo_get_current_point(cr, &previous_x, &previous_y);
            cairo_line_to(cr, x, previous_y);
        }
        if (drawing) cairo_line_to(cr, x, y);
        else cairo_move_to(cr, x, y);
        drawing = true;
    }
    cairo_stroke(cr);
}

void paint_chart(cairo_t* cr, const SkyRun& run) {
    cairo_set_source_rgb(cr, 0.1, 0.1, 0.1);
    text_at(cr, chart_width / 2, 10, "Satellites and DOP: " + span_title(run), 14, 0.5, 0);
    std::vector<int> present = systems_present(run);

    int most = 1;
    for (const Row& row : run.rows)
        for (int n : row.per_system) most = std::max(most, n);
    double count_max = most + 1;
    axes(cr, run, panel_top[0], count_max, "satellites in view per system");
    for (int k : present)
        series(cr, run, panel_top[0], count_max, system_colours[static_cast<std::size_t>(k)],
               [k](const Row& row) { return std::optional<double>(row.per_system[static_cast<std::size_t>(k)]); },
               true);
    legend(cr, present, chart_width - right + 20, panel_top[0]);

    double dop_max = 1;
    for (const Row& row : run.rows)
        if (row.dop) dop_max = std::max({dop_max, row.dop->pdop, row.dop->hdop, row.dop->vdop});
    dop_max = std::min(std::ceil(dop_max * 1.1), 20.0);
    axes(cr, run, panel_top[1], dop_max, "DOP (UTC on the time axis)");
    const std::array<std::pair<const char*, Colour>, 3> dops{{{"PDOP", {0.1, 0.1, 0.1}},
                                                              {"HDOP", {0.1, 0.5, 0.8}},
                                                              {"VDOP", {0.85, 0.35, 0.1}}}};
    for (std::size_t d = 0; d < dops.size(); ++d) {
        series(cr, run, panel_top[1], dop_max, dops[d].second, [d](const Row& row) -> std::optional<double> {
            if (!row.dop) return std::nullopt;
            return d == 0 ? row.dop->pdop : d == 1 ? row.dop->hdop : row.dop->vdop;
        });
        set_colour(cr, dops[d].second);
        cairo_rectangle(cr, chart_width - right + 20, panel_top[1] + 2 + 20 * d, 12, 12);
        cairo_fill(cr);
        cairo_set_source_rgb(cr, 0.1, 0.1, 0.1);
        text_at(cr, chart_width - right + 38, panel_top[1] + 8 + 20 * d, dops[d].first, 13, 0, 0.5);
    }
}

} // namespace

std::optional<ImageForm> image_form_of(std::string_view path) {
    auto dot = path.rfind('.');
    if (dot == std::string_view::npos) return std::nullopt;
    std::string extension;
    for (char c : path.substr(dot + 1)) extension += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (extension == "svg") return ImageForm::svg;
    if (extension == "png") return ImageForm::png;
    if (extension == "pdf") return ImageForm::pdf;
    return std::nullopt;
}

std::string sky_plot(const SkyRun& run, ImageForm form) {
    return draw(form, plot_width, plot_height, [&run](cairo_t* cr) { paint_sky(cr, run); });
}

std::string sky_chart(const SkyRun& run, ImageForm form) {
    return draw(form, chart_width, chart_height, [&run](cairo_t* cr) { paint_chart(cr, run); });
}

} // namespace sky
