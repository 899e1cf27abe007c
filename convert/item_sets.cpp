#include "convert/item_sets.h"

#include "convert/almanac_set.h"

namespace convert {

ItemSets element_sets_of(const SourceSets& sets, int clock_year, const time_scale::OffsetSetting& offset,
                         const time_scale::LeapSecondTable& leap_seconds, const satellites::Identities& identities,
                         std::optional<std::int64_t> reference_week) {
    ItemSets out;
    if (!reference_week) reference_week = sets.almanac_week;
    for (const SourceItem& item : sets.items) {
        switch (item.kind) {
        case SourceItem::Kind::broadcast:
            if (item.broadcast.fitted()) out.sets.push_back(item.broadcast.outcome.set);
            else out.left_out.push_back(item.broadcast.name + ": " + item.broadcast.outcome.why);
            break;
        case SourceItem::Kind::candidate: {
            const AlmanacCandidate& candidate = item.candidate;
            Conversion conversion = convert_values(candidate.values, clock_year, offset, leap_seconds, reference_week);
            if (conversion.problem != ConversionProblem::none) {
                out.left_out.push_back(candidate.name + ": no element set from its values");
                break;
            }
            auto identity = identities.of_record(candidate.values.prn, conversion.instant, candidate.svn);
            IdentifiedAlmanacSet set = identified_almanac_set(candidate.values, conversion, identity.found, false,
                                                              candidate.name);
            if (set.lines.refusal) out.left_out.push_back(*set.lines.refusal);
            else out.sets.push_back(set.message);
            break;
        }
        case SourceItem::Kind::problem: out.left_out.push_back(item.message); break;
        case SourceItem::Kind::cut:
        case SourceItem::Kind::corrupted:
        case SourceItem::Kind::read_error:
            if (!out.ended) out.ended = item.message.empty() ? "the file could not be read to its end" : item.message;
            break;
        case SourceItem::Kind::end: break;
        }
    }
    return out;
}

} // namespace convert
