#include "convert/source_sets.h"

namespace convert {

SourceSets almanac_sets(AlmanacSource& source) {
    using Kind = SourceItem::Kind;
    SourceSets sets;
    for (SourceItem item = source.next(); item.kind != Kind::end; item = source.next()) {
        bool ends_run = item.kind == Kind::cut || item.kind == Kind::corrupted || item.kind == Kind::read_error;
        sets.items.push_back(std::move(item));
        if (ends_run) return sets;
    }
    if (auto cut = source.cut_at_end()) sets.items.push_back(SourceItem::of(Kind::cut, *cut));
    sets.any_record = source.any_record();
    sets.note_after_summary = source.note_after_summary();
    return sets;
}

bool counts(const SourceItem& item, bool written) { return written || item.tally.even_if_refused; }

std::map<char, SystemTally> count_sets(const std::vector<SourceItem>& items, const std::vector<bool>& written) {
    std::map<char, SystemTally> tallies;
    for (std::size_t i = 0; i < items.size(); ++i) {
        const SourceItem& item = items[i];
        bool set = item.kind == SourceItem::Kind::candidate || item.kind == SourceItem::Kind::broadcast;
        if (!set || !counts(item, i < written.size() && written[i])) continue;
        SystemTally& tally = tallies[item.tally.system];
        if (item.tally.from_almanac) {
            ++tally.almanac;
            ++tally.almanac_by_source[item.tally.source];
        } else {
            ++tally.ephemeris;
            ++tally.ephemeris_by_source[item.tally.source];
        }
    }
    return tallies;
}

} // namespace convert
