/*
 * Memoizes answer bodies under one mutex. Set files are kept in a map keyed by group, form and
 * catalogue number, valid for one snapshot address and generation. The status JSON is kept for one
 * snapshot and one second. A new snapshot clears the map on the next set-file request.
 */
#include "station/answer_cache.h"

#include "station/answer.h"
#include "station/status_json.h"

namespace station {

std::shared_ptr<const KeptFile> AnswerCache::set_file(const Snapshot& snapshot, const SetsQuery& query,
                                                      const std::string& originator) {
    std::lock_guard lock(mutex_);
    // A snapshot is told by its address and generation together: a new one
    // may come to the address of one freed.
    if (files_of_ != &snapshot || files_generation_ != snapshot.generation || files_.size() >= most_files) {
        files_.clear();
        files_of_ = &snapshot;
        files_generation_ = snapshot.generation;
    }
    // An absent catalogue number is keyed as -1, keeping "all of a group" apart from any single
    // satellite.
    auto key = std::tuple(static_cast<int>(query.group), static_cast<int>(query.form),
                          query.catalogue_number.value_or(-1));
    auto found = files_.find(key);
    if (found != files_.end()) return found->second;
    auto kept = std::make_shared<KeptFile>();
    SetFile file = station::set_file(selected_sets(snapshot, query), query.form, originator, snapshot.sets_changed_unix);
    kept->content_type = std::move(file.content_type);
    kept->etag = etag_of(file.body);
    kept->body = body_of(std::move(file.body));
    // Two threads never both build the same key, because the lock is held across the build.
    files_[key] = kept;
    return kept;
}

std::shared_ptr<const std::string> AnswerCache::status(const Snapshot& snapshot, std::int64_t now_unix) {
    std::lock_guard lock(mutex_);
    // Rebuilt when the snapshot, its generation or the second changes; within one second, all
    // requests share one string.
    if (!status_ || status_of_ != &snapshot || status_generation_ != snapshot.generation || status_second_ != now_unix) {
        status_ = std::make_shared<const std::string>(status_json(snapshot, now_unix));
        status_of_ = &snapshot;
        status_generation_ = snapshot.generation;
        status_second_ = now_unix;
    }
    return status_;
}

} // namespace station
