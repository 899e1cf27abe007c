#include "station/status_json.h"

#include "gnss/system.h"
#include "sky/earth_rotation.h"
#include "sky/utc_text.h"
#include "text/json_text.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <string_view>

namespace station {
namespace {

void append_number(std::string& out, double value, const char* format) {
    if (!std::isfinite(value)) {
        out += "null";
        return;
    }
    char text[40];
    std::snprintf(text, sizeof text, format, value);
    out += text;
}

void append_integer(std::string& out, std::int64_t value) { out += std::to_string(value); }

// A member: ,"key": or "key": first in its object.
void key(std::string& out, std::string_view name) {
    if (out.back() != '{' && out.back() != '[') out += ',';
    text::append_json_string(out, name);
    out += ':';
}

} // namespace

double epoch_unix(const tle::ElementSet& set) {
    return (tle::epoch_julian_date(set) - sky::julian_date_of_unix_epoch) * 86400.0;
}

std::string status_json(const Snapshot& snapshot, std::int64_t now_unix) {
    std::string out = "{";
    key(out, "now_unix");
    append_integer(out, now_unix);
    key(out, "started_unix");
    append_integer(out, snapshot.started_unix);
    key(out, "uptime_s");
    append_integer(out, snapshot.started_unix > 0 ? now_unix - snapshot.started_unix : 0);
    key(out, "generation");
    out += std::to_string(snapshot.generation);
    key(out, "sets_changed_unix");
    append_integer(out, snapshot.sets_changed_unix);
    key(out, "site");
    if (snapshot.site) {
        out += '{';
        key(out, "latitude_deg");
        append_number(out, snapshot.site->latitude_deg, "%.6f");
        key(out, "longitude_deg");
        append_number(out, snapshot.site->longitude_deg, "%.6f");
        key(out, "height_m");
        append_number(out, snapshot.site->height_m, "%.1f");
        out += '}';
    } else {
        out += "null";
    }

    key(out, "counts");
    out += '{';
    key(out, "sets");
    append_integer(out, static_cast<std::int64_t>(snapshot.sets.size()));
    for (std::size_t k = 0; k < gnss::systems_with_sets; ++k) {
        char system = gnss::systems[k].letter;
        std::int64_t n = 0;
        for (const PublishedSet& p : snapshot.sets) n += p.system == system;
        key(out, std::string(1, system));
        append_integer(out, n);
    }
    key(out, "sources");
    append_integer(out, static_cast<std::int64_t>(snapshot.sources.size()));
    out += '}';

    key(out, "sources");
    out += '[';
    for (const SourceState& source : snapshot.sources) {
        out += out.back() == '[' ? "{" : ",{";
        key(out, "name");
        text::append_json_string(out, source.name);
        key(out, "state");
        text::append_json_string(out, source.state);
        key(out, "messages");
        out += std::to_string(source.messages);
        key(out, "last_message_unix");
        append_integer(out, source.last_message_unix);
        key(out, "last_message_age_s");
        if (source.last_message_unix > 0) append_integer(out, now_unix - source.last_message_unix);
        else out += "null";
        out += '}';
    }
    out += ']';

    key(out, "satellites");
    out += '[';
    for (const PublishedSet& p : snapshot.sets) {
        double epoch = epoch_unix(p.set);
        out += out.back() == '[' ? "{" : ",{";
        key(out, "name");
        text::append_json_string(out, p.set.name);
        key(out, "system");
        text::append_json_string(out, std::string(1, p.system));
        key(out, "catalogue_number");
        append_integer(out, p.set.catalogue_number);
        key(out, "epoch_utc");
        text::append_json_string(out, std::isfinite(epoch) ? sky::utc_text(epoch) : "");
        key(out, "epoch_age_s");
        append_number(out, static_cast<double>(now_unix) - epoch, "%.0f");
        key(out, "data_time_utc");
        text::append_json_string(out, p.data_time_utc);
        key(out, "fitted_unix");
        append_integer(out, p.fitted_unix);
        key(out, "fitted_age_s");
        if (p.fitted_unix > 0) append_integer(out, now_unix - p.fitted_unix);
        else out += "null";
        key(out, "rms_km");
        if (p.rms_km >= 0) append_number(out, p.rms_km, "%.3f");
        else out += "null";
        key(out, "source");
        text::append_json_string(out, p.source);
        out += '}';
    }
    out += "]}\n";
    return out;
}

} // namespace station
