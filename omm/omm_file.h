// The OMM file of a run: the sets gathered as they are written, and the
// file in the form its name gives, replacing its target whole (see
// files::ReplaceFile) once the run has succeeded.
#pragma once

#include "files/replace_file.h"
#include "omm/writers.h"
#include "tle/element_set.h"

#include <string>
#include <vector>

namespace omm {

class OmmFile {
public:
    // Starts the new file beside the target, so that a name or folder that
    // takes none shows before anything is read. False, with error_number(),
    // when none can be made.
    bool open(const std::string& name);
    bool is_open() const { return file_.is_open(); }
    const std::string& name() const { return name_; }

    // A set for the file; none is kept while the file is not open.
    void add(const tle::ElementSet& set);
    // The messages written and the file put in place; false, with
    // error_number(), when that failed (the old file stays as it was).
    bool commit(const Origin& origin);
    // Ends without touching the target.
    void discard() { file_.discard(); }
    int error_number() const { return file_.error_number(); }

private:
    std::string name_;
    std::vector<tle::ElementSet> sets_;
    files::ReplaceFile file_;
};

} // namespace omm
