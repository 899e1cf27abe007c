#include "kelbrin/converter.h"

int main(int argc, char** argv) {
    static kelbrin::Converter converter;
    converter.run(argc, argv);
}
