#include "omm/omm_file.h"

namespace omm {

bool OmmFile::open(const std::string& name) {
    name_ = name;
    return file_.open(name);
}

void OmmFile::add(const tle::ElementSet& set) {
    if (file_.is_open()) sets_.push_back(set);
}

bool OmmFile::commit(const Origin& origin) {
    file_.write(file_text(form_of_file_name(name_), sets_, origin));
    return file_.commit();
}

} // namespace omm
