// One run of gnss-sky, from the command line to the status.
#pragma once

namespace gnss_sky {

int run(int argc, char** argv);

} // namespace gnss_sky
