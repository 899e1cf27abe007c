#include "dostrup/run.h"
#include "files/standard_descriptors.h"

int main(int argc, char** argv) {
    files::open_closed_standard_descriptors();
    return dostrup::run(argc, argv);
}
