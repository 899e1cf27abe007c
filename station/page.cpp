/*
 * Serves the whole browser page as one constant string with its style and script inline. On each
 * refresh the script fetches the relative "status" JSON and reloads "sky.svg" with a time stamp,
 * so neither comes from a cache. Each refresh builds a new tbody and swaps it in for the old one,
 * so rows from two updates never mix.
 */
#include "station/page.h"

namespace station {

// The view points at static storage, so a caller may keep it for the whole run. The every
// parameter falls back to 30 when it is missing, zero or not a number, and Math.max lifts anything
// below 1 to 1. age() picks its unit by size: 90 shows as "90 s", 600 as "10 min", 9000 as "2.5 h"
// and 200000 as "2.3 d". A row whose set epoch is more than a day off in either direction gets the
// class old and shows in red. Text is set through textContent, so a name is never read as markup.
std::string_view page_html() {
    // "?every=N" on the page's address fetches every N seconds (1 at least).
    static constexpr std::string_view html = R"HTML(<!DOCTYPE html>
<html lang="en">
<head>
<meta charset="utf-8">
<meta name="viewport" content="width=device-width, initial-scale=1">
<title>GNSS station</title>
<style>
body { font-family: sans-serif; margin: 1em; color: #222; background: #fff; }
h1 { font-size: 1.3em; margin: 0 0 .5em 0; }
#sky { width: 100%; max-width: 640px; height: auto; border: 1px solid #ddd; display: block; }
table { border-collapse: collapse; margin-top: 1em; font-size: .9em; }
th, td { padding: .15em .6em; border-bottom: 1px solid #eee; text-align: left; }
td.n { text-align: right; font-variant-numeric: tabular-nums; }
tr.old td { color: #b00; }
#line, #sources { font-size: .9em; color: #555; }
</style>
</head>
<body>
<h1>GNSS station</h1>
<p id="line">Waiting for the station&hellip;</p>
<p id="sources"></p>
<img id="sky" src="sky.svg" alt="Sky plot of the site">
<table id="sets">
<thead><tr><th>Satellite</th><th>System</th><th>Catalogue</th><th>Set epoch (UTC)</th><th>Set age</th><th>Data time (UTC)</th><th>RMS km</th><th>Source</th></tr></thead>
<tbody></tbody>
</table>
<script>
"use strict";
const every = Math.max(1, Number(new URLSearchParams(location.search).get("every")) || 30);
let updates = 0;

function age(seconds) {
  if (seconds === null || seconds === undefined) return "";
  const s = Math.abs(seconds), sign = seconds < 0 ? "-" : "";
  if (s < 120) return sign + Math.round(s) + " s";
  if (s < 7200) return sign + Math.round(s / 60) + " min";
  if (s < 172800) return sign + (s / 3600).toFixed(1) + " h";
  return sign + (s / 86400).toFixed(1) + " d";
}

function cell(row, text, numeric) {
  const td = row.insertCell();
  td.textContent = text;
  if (numeric) td.className = "n";
}

function show(status) {
  const body = document.querySelector("#sets tbody");
  const rows = document.createElement("tbody");
  for (const s of status.satellites) {
    const row = rows.insertRow();
    if (Math.abs(s.epoch_age_s) > 86400) row.className = "old";
    cell(row, s.name);
    cell(row, s.system);
    cell(row, s.catalogue_number, true);
    cell(row, s.epoch_utc);
    cell(row, age(s.epoch_age_s), true);
    cell(row, s.data_time_utc);
    cell(row, s.rms_km === null ? "" : s.rms_km.toFixed(3), true);
    cell(row, s.source);
  }
  body.replaceWith(rows);
  document.getElementById("line").textContent = status.counts.sets + " sets, up " + age(status.uptime_s) +
    ", sets changed " + (status.sets_changed_unix ? age(status.now_unix - status.sets_changed_unix) + " ago" : "never");
  document.getElementById("sources").textContent = status.sources.map(
    s => s.name + ": " + s.state + (s.last_message_age_s === null ? "" : ", last message " + age(s.last_message_age_s) + " ago")).join("; ");
  document.body.dataset.updates = ++updates;
  document.body.dataset.generation = status.generation;
}

async function refresh() {
  try {
    const answer = await fetch("status", {cache: "no-store"});
    if (answer.ok) show(await answer.json());
    document.getElementById("sky").src = "sky.svg?t=" + Date.now();
  } catch (e) {
    document.getElementById("line").textContent = "The station does not answer: " + e;
  }
}

refresh();
setInterval(refresh, every * 1000);
</script>
</body>
</html>
)HTML";
    // Each call returns the same bytes without building them again.
    return html;
}

} // namespace station
