// Each form of input read by its reader.
#include "kelbrin/converter.h"

namespace kelbrin {

Converter::Reader Converter::reader_of(const SourceForm& form) {
    switch (form.kind) {
    case SourceForm::Kind::sem: return &Converter::read_almanac<convert::sem_source>;
    case SourceForm::Kind::rinex: return &Converter::read_rinex;
    case SourceForm::Kind::sp3: return &Converter::read_precise_orbit;
    case SourceForm::Kind::ubx_log: return &Converter::read_log;
    case SourceForm::Kind::yuma: break;
    }
    return &Converter::read_almanac<convert::yuma_source>;
}

MaybeEnd Converter::run_form_at(SourceForm::Stage stage) {
    if (almanac_.form && almanac_.form->stage == stage) return write_source(*almanac_.form);
    return std::nullopt;
}

} // namespace kelbrin
