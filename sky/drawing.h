// The pictures of a run, drawn with cairo so that one drawing gives SVG, PNG
// and PDF: the sky plot (north up, azimuth clockwise, rings at 0, 30 and 60
// degrees, the mask and the horizon, each satellite's track with its place
// at the start marked and labelled) and the chart (satellites in view per
// system and PDOP, HDOP and VDOP over the span). The file's bytes are made
// in memory; the program writes them whole.
#pragma once

#include "sky/sky_run.h"

#include <optional>
#include <string>
#include <string_view>

namespace sky {

enum class ImageForm { svg, png, pdf };

// By the file name's extension, in any case; nothing for another one.
std::optional<ImageForm> image_form_of(std::string_view path);

std::string sky_plot(const SkyRun& run, ImageForm form);
std::string sky_chart(const SkyRun& run, ImageForm form);

} // namespace sky
