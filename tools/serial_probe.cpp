// serial_probe: drives the serial layer of the receiver link through a scripted
// sequence of steps, for tests and benchmarks of the port on its own.
//
//   serial_probe STEP...
//     port=N        use COM N (DOSTRUP_COM1 / DOSTRUP_COM2 name the device)
//     open=RATE     open the port at RATE baud
//     close         close the port
//     flush         discard everything received
//     send=HEX      send bytes given in hex, e.g. send=40404363290d0a
//     text=TEXT     send TEXT followed by CR LF
//     wait=N        tick_wait of N ticks
//     read=N:T      read up to N bytes, waiting up to T ticks; prints "read HEX"
//     available     prints "available yes" or "available no"
//     idle=T        wait T ticks for events, taking every byte that arrives;
//                   prints "idle BYTES"
//     hold          prints "holding" and waits until standard input ends
//
// The tick is hooked for the whole run. A fatal error of the serial layer
// prints "fatal: MESSAGE" on standard error and ends with status 1, after
// the port has been put back.
#include "receiver/failure.h"
#include "receiver/serial_port.h"
#include "receiver/tick.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace {

void fatal_error(const std::string& message) {
    receiver::serial_close();
    receiver::tick_unhook();
    std::fprintf(stderr, "fatal: %s\n", message.c_str());
    std::exit(1);
}

} // namespace

namespace {

using namespace receiver;

void say(const std::string& line) {
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
}

std::string hex(const std::string& bytes) {
    std::string out;
    char two[3];
    for (unsigned char b : bytes) {
        std::snprintf(two, sizeof two, "%02x", b);
        out += two;
    }
    return out;
}

bool run_step(const std::string& step) {
    std::size_t equals = step.find('=');
    std::string name = step.substr(0, equals);
    std::string value = equals == std::string::npos ? "" : step.substr(equals + 1);
    if (name == "port") {
        receiver::serial_settings.port = static_cast<std::int16_t>(std::atoi(value.c_str()));
    } else if (name == "open") {
        receiver::serial_settings.baud = static_cast<std::int32_t>(std::atoi(value.c_str()));
        receiver::serial_open();
        say("opened " + value);
    } else if (name == "close") {
        receiver::serial_close();
        say("closed");
    } else if (name == "flush") {
        receiver::serial_flush();
    } else if (name == "send") {
        for (std::size_t i = 0; i + 1 < value.size(); i += 2) {
            receiver::set_tick_countdown(50);
            receiver::serial_write_byte(static_cast<std::uint8_t>(std::stoi(value.substr(i, 2), nullptr, 16)));
        }
    } else if (name == "text") {
        receiver::set_tick_countdown(500);
        for (char c : value + "\r\n") receiver::serial_write_byte(static_cast<std::uint8_t>(c));
    } else if (name == "wait") {
        receiver::tick_wait(static_cast<std::uint16_t>(std::atoi(value.c_str())));
    } else if (name == "read") {
        std::size_t colon = value.find(':');
        std::size_t wanted = static_cast<std::size_t>(std::atoi(value.substr(0, colon).c_str()));
        receiver::set_tick_countdown(static_cast<std::uint16_t>(std::atoi(value.substr(colon + 1).c_str())));
        std::string got;
        while (got.size() < wanted && receiver::tick_countdown() != 0) {
            if (receiver::serial_available()) got += static_cast<char>(receiver::serial_read_byte());
            else receiver::wait_for_event();
        }
        say("read " + hex(got));
    } else if (name == "available") {
        say(receiver::serial_available() ? "available yes" : "available no");
    } else if (name == "idle") {
        receiver::set_tick_countdown(static_cast<std::uint16_t>(std::atoi(value.c_str())));
        long bytes = 0;
        while (receiver::tick_countdown() != 0) {
            if (receiver::serial_available()) {
                receiver::serial_read_byte();
                ++bytes;
            } else {
                receiver::wait_for_event();
            }
        }
        say("idle " + std::to_string(bytes));
    } else if (name == "hold") {
        say("holding");
        char c;
        while (::read(STDIN_FILENO, &c, 1) > 0) {
        }
    } else {
        std::fprintf(stderr, "serial_probe: unknown step %s\n", step.c_str());
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv) {
    receiver::set_failure_handler(fatal_error);
    receiver::tick_hook();
    for (int i = 1; i < argc; ++i)
        if (!run_step(argv[i])) return 2;
    receiver::tick_unhook();
    receiver::serial_close();
    return 0;
}
