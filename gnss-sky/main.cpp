/*
 * Reopens closed standard descriptors, then returns one run's status.
 */
#include "files/standard_descriptors.h"
#include "gnss-sky/run.h"

int main(int argc, char** argv) {
    files::open_closed_standard_descriptors();
    return gnss_sky::run(argc, argv);
}
