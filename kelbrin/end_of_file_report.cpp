#include "kelbrin/end_of_file_report.h"

#include "console/console.h"

#include <string>

namespace kelbrin {

void show_end_of_file_summary(bool any_record, int sets_written, std::string_view output_name,
                              std::string_view source) {
    if (any_record) {
        console::set_text_colour(console::green);
        console::console_printf("\r\nEnd of %s reached - Output file =", std::string(source).c_str());
        console::set_text_colour(console::white);
        console::console_printf(" %s ", std::string(output_name).c_str());
        console::output_write("with ");
        console::console_printf("%d ", sets_written);
        console::output_write("satellite(s).\n");
    } else {
        console::set_text_colour(console::red);
        console::console_write("\r\nNo < ID: > found, assume file is not valid YUMA format..\r\n");
        console::set_text_colour(console::white);
    }
}

void show_corrupted_file_report(std::string_view keyword) {
    console::bell();
    console::set_text_colour(console::red);
    console::console_printf("Could not find <:> with <%s> in ALMANAC FILE", std::string(keyword).c_str());
    console::console_write("\r\nPerhaps the ALMANAC File is corrupted !!\r\n\r\n");
}

} // namespace kelbrin
