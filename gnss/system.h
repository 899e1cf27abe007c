// The satellite systems: each one's RINEX letter, the label a set's name
// starts with, and its name in sentences, in the one order the suite lists
// and writes them: GPS, GLONASS, Galileo, BeiDou, QZSS, NavIC, then SBAS
// (named where a file holds it, never given a set).
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

namespace gnss {

struct System {
    char letter;              // as RINEX writes it: G R E C J I S
    std::string_view label;   // a set's name: "GLO PRN=03"
    std::string_view name;    // in a sentence: "GLONASS"
};

inline constexpr std::array<System, 7> systems{{
    {'G', "GPS", "GPS"},
    {'R', "GLO", "GLONASS"},
    {'E', "GAL", "Galileo"},
    {'C', "BDS", "BeiDou"},
    {'J', "QZS", "QZSS"},
    {'I', "IRN", "NavIC"},
    {'S', "SBS", "SBAS"},
}};

// The systems whose satellites get element sets, in order: all but SBAS.
inline constexpr std::size_t systems_with_sets = 6;

// The system of a letter; nullptr for a letter no system has.
constexpr const System* system_of(char letter) {
    for (const System& s : systems)
        if (s.letter == letter) return &s;
    return nullptr;
}

// The place of a system in the order; after every system for an unknown letter.
constexpr std::size_t system_order(char letter) {
    for (std::size_t i = 0; i < systems.size(); ++i)
        if (systems[i].letter == letter) return i;
    return systems.size();
}

// The name of a system's letter, the letter itself when no system has it.
inline std::string system_name(char letter) {
    const System* s = system_of(letter);
    return s ? std::string(s->name) : std::string(1, letter);
}

// A set's label for the letter, the letter itself when no system has it.
inline std::string system_label(char letter) {
    const System* s = system_of(letter);
    return s ? std::string(s->label) : std::string(1, letter);
}

} // namespace gnss
