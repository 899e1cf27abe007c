#include "wimbrell/quit.h"

#include "console/console.h"

#include <cstdlib>

namespace wimbrell {

void quit_with_error(const std::string& message) {
    console::bell();
    console::drain_keys();
    console::failure_write("\n\nError ---> ");
    console::failure_printf("%s", message.c_str());
    console::failure_write("\n\nPress any key to quit");
    console::read_key();
    std::exit(1);
}

} // namespace wimbrell
