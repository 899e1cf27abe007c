#include "files/standard_descriptors.h"
#include "kelbrin/converter.h"

int main(int argc, char** argv) {
    files::open_closed_standard_descriptors();
    static kelbrin::Converter converter;
    return converter.run(argc, argv);
}
