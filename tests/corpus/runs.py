"""The corpus's runs, one row each.

A row is a dict:
  name     unique, no blanks (it leads the manifest's lines)
  program  kelbrin, wimbrell or dostrup (from the programs' folder)
  args     the arguments; "{pty}" stands for the simulator's terminal
  files    {name in the scratch folder: input}; an input is a path from the
           repository's root, bytes, ("cut", input, n), ("replace", input,
           old, new), ("crlf", input), ("gzip", input), ("join", input, ...), ("dir",) or
           ("link", target)
  clock    the frozen clock (faketime) or None for the real one; default
           2022-02-10 12:00:00
  env      variables beside the fixed ones (corpus.BASE_ENV)
  stdin    an input as in files (default none: standard input is empty)
  sim      (simulator, arguments) for dostrup: the receiver on a
           pseudo-terminal, named to dostrup by DOSTRUP_COM1 (port_variable
           names another); "@path" is a project file
"""

Y = "tests/data/yuma/"
S = "tests/data/sem/"
N = "tests/data/nmea/"
R = "tests/data/rinex/"
U = "tests/data/ubx/"
O = "tests/data/oncore/"

YUMA_149 = Y + "almanac.yuma.week0149.405504.txt"
YUMA_819 = Y + "gpstk_week0819_2015-05.txt"
SEM_862 = S + "orekit_current_w862.al3"
YUMA_862 = Y + "orekit_week0862_2016-03.alm"
SAMPLE_YUMA = "samples/YUMA147.TXT"
SAMPLE_NMEA = "samples/nmea.txt"
TABLE = "data/igs_satellite_metadata.snx"
GPS_DAY = R + "gnsslibpy_brdc1370.20n"
MIXED_DAY = R + "georinex_BRDC00IGS_R_20201360000_01D_MN.rnx"
GPS_2015 = R + "glob200a_prn02_04_05_07.15n"
M8T = U + "gpsd_ublox-ned-m8t-sbfrx3.log"

CLOCK_2021 = "2021-03-01 12:00:00"
CLOCK_2015 = "2015-06-01 12:00:00"
CLOCK_2016 = "2016-04-01 12:00:00"
CLOCK_2020 = "2020-08-07 12:00:00"
CLOCK_2026 = "2026-12-13 10:00:00"

XRF = (b"01 37753U 11036A   first entry\r\n"
       b"05 A0001U 99001A   Alpha-5\r\n"
       b"07 bad line\r\n")
OLD_TLE = b"old element sets\r\n"

YUMA_FILES = [
    ("alm98_503808", "almanac.yuma.week0098.503808.txt", None),
    ("alm149_147456", "almanac.yuma.week0149.147456.txt", None),
    ("alm149_405504", "almanac.yuma.week0149.405504.txt", None),
    ("gpstk819", "gpstk_week0819_2015-05.txt", "1843"),
    ("gpstk377", "gpstk_yuma377_week1401_2006-11.txt", "1401"),
    ("halsampson147a", "halsampson_current_week0147_233472.alm", None),
    ("halsampson147b", "halsampson_current_week0147_589824.alm", None),
    ("maast_ed259", "maast_alm_gps_ed259_variant.txt", None),
    ("maast159", "maast_almyuma159_variant.dat", None),
    ("maast46", "maast_almyuma46.dat", None),
    ("maast47", "maast_almyuma47.dat", None),
    ("maast15", "maast_current_week0015.alm", None),
    ("mariamank150", "mariamank_almanac_week0150_messy.txt", None),
    ("orekit_qzss1015", "orekit_qzss_week1015_q2019034.alm", None),
    ("orekit862", "orekit_week0862_2016-03.alm", "1886"),
    ("orekit866", "orekit_week0866_20160331.alm", "1890"),
]

RINEX_FILES = [
    "ESBC00DNK_R_20201770000_01D_MN.rnx.gz",
    "georinex_BRDC00IGS_R_20201360000_01D_MN.rnx",
    "georinex_demo.10n",
    "georinex_demo_nav3.17n",
    "georinex_galileo3.15n",
    "georinex_qzss_nav3.14n",
    "glob200a_prn02_04_05_07.15n",
    "gnsslibpy_VOIM00MDG_R_20140010000_01D_MN.rnx",
    "gnsslibpy_brdc1370.20n",
    "gnsstk_test_input_rinex2_nav_RinexNavExample.99n",
    "gnsstk_test_input_rinex3_nav_RinexNavExample.15n",
    "navsol_AMEL00NLD_R_20210010000_01D_MN.rnx",
    "navsol_KMS300DNK_R_20221591000_01H_MN.rnx.gz",
    "navsol_MOJN00DNK_R_20201770000_01D_MN.rnx.gz",
    "navsol_cbw10010.21n.gz",
    "orekit_Example_Beidou_Rinex302.n",
    "orekit_Example_Beidou_Rinex400.n",
    "orekit_Example_GPS_Rinex301.n",
    "orekit_Example_GPS_Rinex400.n",
    "orekit_Example_Galileo_Rinex302.n",
    "orekit_Example_Galileo_Rinex400.n",
    "orekit_Example_IRNSS_Rinex303.n",
    "orekit_Example_Mixed_Rinex305.n",
    "orekit_Example_NavIC_Rinex400.n",
    "orekit_Example_QZSS_Rinex302.n",
    "orekit_Example_QZSS_Rinex400.n",
    "orekit_Example_table_A41_Rinex402.n",
    "rtklib_brdc3050.12g",
    "rtklib_brdc3050.12q",
]

UBX_FILES = [
    ("m8t", "gpsd_ublox-ned-m8t-sbfrx3.log", "2117"),
    ("f9p", "gpsd_ublox-zed-f9p-sfrbx.log", None),
    ("glo", "gpsd_ublox-glo.log", None),
    ("rtklib", "rtklib_ubx_20080526.ubx", None),
]

NMEA_FILES = [
    ("assembled98", "assembled_week0098_gpalm.txt"),
    ("manual_examples", "manual_examples_gpalm.txt"),
    ("gpsd_oncore", "gpsd_test_daemon_oncore.log"),
]


def kelbrin(name, args, files, **more):
    return dict(name=name, program="kelbrin", args=list(args), files=files, **more)


def wimbrell(name, args, files, **more):
    return dict(name=name, program="wimbrell", args=list(args), files=files, **more)


def dostrup(name, args, sim, files=None, **more):
    return dict(name=name, program="dostrup", args=list(args), files=files or {}, sim=sim, **more)


def sample_rows():
    rows = []
    yuma = {"YUMA147.TXT": SAMPLE_YUMA}
    rows.append(kelbrin("sample_yuma147", ["147"], yuma, clock=CLOCK_2021))
    rows.append(kelbrin("sample_yuma147_full_week", ["2195"], yuma, clock=CLOCK_2021))
    rows.append(kelbrin("sample_yuma147_by_path", ["YUMA147.TXT"], yuma, clock=CLOCK_2021))
    rows.append(kelbrin("sample_yuma147_prompt", [], yuma, clock=CLOCK_2021, stdin=b"147\n"))
    rows.append(kelbrin("sample_yuma147_fit", ["--fit", "147"], yuma, clock=CLOCK_2021))
    rows.append(kelbrin("sample_yuma147_identify", ["147", "--identify"], yuma, clock=CLOCK_2021))
    rows.append(kelbrin("sample_yuma147_all", ["--fit", "--identify", "-o", "all.tle", "--omm", "all.xml", "147"],
                        yuma, clock=CLOCK_2021))
    nmea = {"nmea.txt": SAMPLE_NMEA}
    rows.append(wimbrell("sample_nmea", [], nmea, clock=CLOCK_2021))
    rows.append(wimbrell("sample_nmea_fit_omm", ["--fit", "--omm", "sets.json", "-o", "gps.tle"], nmea,
                         clock=CLOCK_2021))
    rows.append(wimbrell("sample_nmea_identify", ["--identify"], nmea, clock=CLOCK_2021))
    rows.append(wimbrell("sample_nmea_satellites", ["--satellites", "t.snx"], dict(nmea, **{"t.snx": TABLE}),
                         clock=CLOCK_2021))
    rows.append(wimbrell("sample_nmea_upper_case_name", [], {"NMEA.TXT": SAMPLE_NMEA}, clock=CLOCK_2021))
    rows.append(wimbrell("sample_nmea_stdin", ["-"], {}, clock=CLOCK_2021, stdin=SAMPLE_NMEA))
    rows.append(wimbrell("sample_nmea_by_path", ["logs/today.nmea"], {"logs/today.nmea": SAMPLE_NMEA},
                         clock=CLOCK_2021))
    return rows


def yuma_rows():
    rows = []
    for short, name, full_week in YUMA_FILES:
        files = {name: Y + name}
        rows.append(kelbrin("yuma_%s" % short, [name], files))
        rows.append(kelbrin("yuma_%s_fit" % short, ["--fit", name], files))
        if full_week:
            rows.append(kelbrin("yuma_%s_full_week" % short, [name, full_week], files))
            rows.append(kelbrin("yuma_%s_identify" % short, ["--identify", full_week, name], files))
    # Each input form of the same almanac: gzip, a week name in lower case,
    # by week with the clock picking the era, from a pipe.
    rows.append(kelbrin("yuma_gzip", ["alm.gz", "1843"], {"alm.gz": ("gzip", YUMA_819)}))
    rows.append(kelbrin("yuma_lower_case_name", ["819"], {"yuma819.txt": YUMA_819}, clock=CLOCK_2015))
    rows.append(kelbrin("yuma_week_0149_clock_2002", ["149"], {"YUMA149.TXT": YUMA_149}, clock="2002-11-01 00:00:00"))
    rows.append(kelbrin("yuma_week_62x", ["149x"], {"YUMA149.TXT": YUMA_149}))
    rows.append(kelbrin("yuma_dot_slash", ["./149"], {"149": YUMA_149}))
    rows.append(kelbrin("yuma_dev_stdin", ["/dev/stdin", "2197"], {}, stdin=YUMA_149))
    rows.append(kelbrin("yuma_dos_ctrl_z", ["a.txt"], {"a.txt": ("join", ("crlf", YUMA_149),
                                                                   b"\x1a garbage after Ctrl-Z")}))
    rows.append(kelbrin("yuma_crlf_all", ["a.txt"], {"a.txt": ("crlf", YUMA_149)}))
    return rows


def sem_rows():
    files = {"current.al3": SEM_862}
    return [
        kelbrin("sem862", ["current.al3"], files, clock=CLOCK_2016),
        kelbrin("sem862_full_week", ["current.al3", "1886"], files),
        kelbrin("sem862_fit", ["--fit", "1886", "current.al3"], files),
        kelbrin("sem862_identify", ["--identify", "current.al3", "1886"], files),
        kelbrin("sem862_as_yuma_name", ["862"], {"YUMA862.TXT": SEM_862}, clock=CLOCK_2016),
        kelbrin("sem862_digit_name", ["./862.al3", "1886"], {"862.al3": SEM_862}),
        kelbrin("sem862_gzip", ["c.gz", "1886"], {"c.gz": ("gzip", SEM_862)}),
        kelbrin("sem862_bad_value", ["c.al3", "1886"],
                {"c.al3": ("replace", SEM_862, b"5.10072708129883E-03", b"5,10072708129883E-03")}),
        kelbrin("sem862_cut", ["c.al3", "1886"], {"c.al3": ("cut", SEM_862, 900), "GPS.TLE": OLD_TLE}),
        kelbrin("yuma862_same_as_sem", ["862"], {"YUMA862.TXT": YUMA_862}, clock=CLOCK_2016),
    ]


def nmea_rows():
    rows = []
    for short, name in NMEA_FILES:
        rows.append(wimbrell("nmea_%s" % short, [name], {name: N + name}, clock=CLOCK_2021))
        rows.append(wimbrell("nmea_%s_fit" % short, ["--fit", name], {name: N + name}, clock=CLOCK_2021))
    rows.append(kelbrin("nmea_log_to_kelbrin", ["log.txt"], {"log.txt": N + "gpsd_test_daemon_oncore.log"}))
    return rows


def rinex_rows():
    rows = []
    for name in RINEX_FILES:
        short = name.split(".")[0].replace("_Rinex", "").replace("_R_", "_")[:40]
        rows.append(kelbrin("rinex_%s_%s" % (short, name.split(".", 1)[1].replace(".", "")), [name],
                            {name: R + name}, clock=CLOCK_2026))
    rows += [
        kelbrin("rinex_gps_day_gzip_unnamed", ["nav"], {"nav": ("gzip", GPS_DAY)}, clock=CLOCK_2026),
        kelbrin("rinex_gps_day_stdin", ["/dev/stdin"], {}, stdin=GPS_DAY, clock=CLOCK_2026),
        kelbrin("rinex_gps_day_week_ignored", [GPS_DAY.split("/")[-1], "2100"], {"gnsslibpy_brdc1370.20n": GPS_DAY},
                clock=CLOCK_2026),
        kelbrin("rinex_mixed_omm_kvn", ["-o", "gnss.tle", "--omm", "gnss.omm", "day.rnx"], {"day.rnx": MIXED_DAY},
                clock=CLOCK_2026),
        kelbrin("rinex_mixed_omm_csv", ["day.rnx", "--omm", "gnss.csv"], {"day.rnx": MIXED_DAY}, clock=CLOCK_2026),
        kelbrin("rinex_mixed_satellites", ["--satellites", "t.snx", "day.rnx"], {"day.rnx": MIXED_DAY, "t.snx": TABLE},
                clock=CLOCK_2026),
        kelbrin("rinex_gps_day_xrf", ["day.20n"], {"day.20n": GPS_DAY, "KELBRIN.XRF": XRF}, clock=CLOCK_2026),
        kelbrin("rinex_clock_far", ["day.20n"], {"day.20n": GPS_DAY}, clock="2041-03-01 12:00:00"),
        kelbrin("rinex_cut_record", ["day.20n"], {"day.20n": ("cut", GPS_DAY, 2000), "GPS.TLE": OLD_TLE},
                clock=CLOCK_2026),
        kelbrin("rinex_bad_field", ["day.20n"],
                {"day.20n": ("replace", GPS_DAY, b"0.515369996452D+04", b"0.5153699964X2D+04"), "GPS.TLE": OLD_TLE},
                clock=CLOCK_2026),
        kelbrin("rinex_cut_gzip", ["day.gz"], {"day.gz": ("cut", ("gzip", GPS_DAY), 1000), "GPS.TLE": OLD_TLE},
                clock=CLOCK_2026),
        kelbrin("rinex_observation_file", ["obs.21o"],
                {"obs.21o": b"     3.04           OBSERVATION DATA    M                   RINEX VERSION / TYPE\n"},
                clock=CLOCK_2026),
    ]
    return rows


def ubx_rows():
    rows = []
    for short, name, week in UBX_FILES:
        files = {name: U + name}
        rows.append(kelbrin("ubx_%s" % short, [name], files, clock=CLOCK_2026))
        rows.append(kelbrin("ubx_%s_fit" % short, ["--fit", name], files, clock=CLOCK_2026))
        if week:
            rows.append(kelbrin("ubx_%s_week" % short, [name, week], files, clock=CLOCK_2026))
    rows += [
        kelbrin("ubx_m8t_gzip", ["log.gz"], {"log.gz": ("gzip", M8T)}, clock=CLOCK_2026),
        kelbrin("ubx_m8t_omm_json", ["--omm", "s.json", "LOG.UBX"], {"LOG.UBX": M8T}, clock=CLOCK_2026),
        kelbrin("ubx_nmea_only", ["log"],
                {"log": b"$GPGGA,171245.00,5209.7838,N,02048.4819,E,1,03,5.3,76.6,M,36.5,M,,*5A\r\n"},
                clock=CLOCK_2026),
        kelbrin("ubx_cut_log", ["log"], {"log": ("cut", M8T, 20001)}, clock=CLOCK_2026),
    ]
    return rows


def several_source_rows():
    return [
        kelbrin("with_rinex_and_almanac", ["day.15n", "--with", "YUMA819.TXT"],
                {"day.15n": GPS_2015, "YUMA819.TXT": YUMA_819}, clock=CLOCK_2026),
        kelbrin("with_two_almanacs", ["YUMA149.TXT", "2197", "--with", "newer.alm"],
                {"YUMA149.TXT": YUMA_149, "newer.alm": Y + "almanac.yuma.week0149.147456.txt"}, clock=CLOCK_2026),
        kelbrin("with_week_operand", ["819", "--with", "day.15n", "--fit"],
                {"day.15n": GPS_2015, "YUMA819.TXT": YUMA_819}, clock=CLOCK_2015),
        kelbrin("with_gzip_and_omm", ["a.alm", "1843", "--with", "d.gz", "--omm", "o.xml"],
                {"a.alm": YUMA_819, "d.gz": ("gzip", GPS_2015)}, clock=CLOCK_2026),
        kelbrin("with_sem_and_yuma", ["day.15n", "--with", "current.al3", "--with", "YUMA819.TXT"],
                {"day.15n": GPS_2015, "YUMA819.TXT": YUMA_819, "current.al3": SEM_862}, clock=CLOCK_2026),
        kelbrin("with_no_operand", ["--with", "day.15n"], {"day.15n": GPS_2015}, clock=CLOCK_2026),
        kelbrin("with_output_named", ["day.15n", "--with", "GPS.TLE"], {"day.15n": GPS_2015, "GPS.TLE": OLD_TLE},
                clock=CLOCK_2026),
    ]


def option_rows():
    """The options of kelbrin on one almanac, and the side files."""
    files = {"YUMA149.TXT": YUMA_149}
    rows = [kelbrin("opt_" + short, args, dict(files, **extra), **more) for short, args, extra, more in [
        ("plain", ["149"], {}, {}),
        ("output_short", ["-o", "gps.tle", "149"], {}, {}),
        ("output_long", ["149", "--output", "sub/x.tle"], {"sub": ("dir",)}, {}),
        ("output_stdout", ["149", "-o", "/dev/stdout"], {}, {}),
        ("output_over_link", ["149", "-o", "link.tle"], {"link.tle": ("link", "real.tle"), "real.tle": OLD_TLE}, {}),
        ("replaces_old", ["149"], {"GPS.TLE": OLD_TLE}, {}),
        ("omm_kvn", ["149", "--omm", "sets.omm"], {}, {}),
        ("omm_txt", ["149", "--omm", "sets.txt"], {}, {}),
        ("omm_xml", ["149", "--omm", "sets.xml"], {}, {}),
        ("omm_csv", ["149", "--omm", "sets.csv"], {}, {}),
        ("omm_json", ["149", "--omm", "sets.json"], {}, {}),
        ("omm_fit_identify", ["--fit", "--identify", "149", "--omm", "sets.xml"], {}, {}),
        ("fit", ["--fit", "149"], {}, {}),
        ("fit_after", ["149", "--fit"], {}, {}),
        ("identify", ["--identify", "149"], {}, {}),
        ("satellites", ["--satellites", "t.snx", "149"], {"t.snx": TABLE}, {}),
        ("satellites_bad_line", ["--satellites", "t.snx", "149"],
         {"t.snx": ("replace", TABLE, b"+SATELLITE/PRN", b"+SATELLITE/PRN\nnot a line of the block")}, {}),
        ("satellites_missing", ["--satellites", "none.snx", "149"], {}, {}),
        ("double_dash", ["--", "149"], {}, {}),
        ("xrf", ["149"], {"KELBRIN.XRF": XRF}, {}),
        ("xrf_identify", ["--identify", "149"], {"kelbrin.xrf": XRF}, {}),
        ("xrf_directory", ["149"], {"KELBRIN.XRF": ("dir",)}, {}),
        ("xrf_alpha5_last", ["149"], {"KELBRIN.XRF": b"01 Z9999U 11036A\r\n02 99999U 11036A\r\n"}, {}),
        ("negative_zero", ["a.txt"], {"a.txt": ("replace", YUMA_149, b"0.4291534424E-003", b"-0.0000000000E+000")},
         {}),
        ("gps_utc_off", ["149"], {"GPS-UTC.OFF": b"15\r\n"}, {}),
        ("gps_utc_off_bad", ["149"], {"GPS-UTC.OFF": b"x15\r\n"}, {}),
        ("gps_utc_off_dev", ["149"], {"GPS-UTC.OFF": ("link", "/dev/zero")}, {}),
        ("no_color", ["149"], {}, {"env": {"NO_COLOR": "1"}}),
        ("term_dumb", ["149"], {}, {"env": {"TERM": "dumb"}}),
        ("prompt", [], {}, {"stdin": b"149\n"}),
        ("prompt_bad", [], {}, {"stdin": b"1024\n"}),
        ("prompt_end_of_input", [], {}, {}),
        ("full_week", ["2197"], {}, {}),
        ("clock_1998", ["149"], {}, {"clock": "1998-12-31 12:00:00"}),
        ("clock_2037", ["149"], {}, {"clock": "2037-01-01 12:00:00"}),
        ("clock_2035_era", ["149"], {}, {"clock": "2035-06-01 12:00:00"}),
        ("help", ["--help"], {}, {}),
        ("help_short", ["-h", "149"], {}, {}),
        ("version", ["--version"], {}, {}),
    ]]
    return rows


def error_rows():
    files = {"YUMA149.TXT": YUMA_149}
    bad = lambda old, new: {"a.txt": ("replace", YUMA_149, old, new)}  # noqa: E731
    rows = [kelbrin("err_" + short, args, extra, **more) for short, args, extra, more in [
        ("unknown_option", ["--frobnicate", "149"], files, {}),
        ("missing_option_value", ["149", "-o"], files, {}),
        ("week_out_of_range", ["4096"], files, {}),
        ("too_many_operands", ["149", "extra"], files, {}),
        ("week_and_week", ["99", "a.txt"], {"a.txt": YUMA_149}, {}),
        ("missing_almanac", ["150"], dict(files, **{"GPS.TLE": OLD_TLE}), {}),
        ("missing_path", ["./nothing.txt"], {}, {}),
        ("almanac_is_directory", ["d/"], {"d": ("dir",)}, {}),
        ("decimal_comma", ["a.txt"], bad(b"0.9867355387", b"0,9867355387"), {}),
        ("eccentricity_one", ["a.txt"], bad(b"0.1139211655E-001", b"0.1139211655E+001"), {}),
        ("sqrt_a_zero", ["a.txt"], bad(b"5153.623047", b"0.000000"), {}),
        ("sqrt_a_no_number", ["a.txt"], bad(b"5153.623047", b"x"), {}),
        ("missing_keyword", ["a.txt"], bad(b"Mean Anom(rad):            -0.2769097477E+001\n", b""), {}),
        ("keyword_without_colon", ["a.txt"], bad(b"Eccentricity:", b"Eccentricity "), {}),
                ("epoch_2057", ["a.txt", "4000"], {"a.txt": YUMA_149}, {}),
        ("long_line", ["a.txt"], bad(b"Health:", b"#" * 5000 + b"\nHealth:"), {}),
        ("no_id", ["a.txt"], {"a.txt": b"just some text\n"}, {}),
        ("binary_file", ["a.bin"], {"a.bin": bytes(range(256)) * 4}, {}),
        ("pdf_file", ["a.pdf"], {"a.pdf": b"%PDF-1.4\n%\xe2\xe3\xcf\xd3\n1 0 obj\n"}, {}),
        ("empty_file", ["a.txt"], {"a.txt": b""}, {}),
        ("cut_in_record", ["a.txt"], {"a.txt": ("cut", YUMA_149, 2000), "GPS.TLE": OLD_TLE}, {}),
        ("cut_in_keyword", ["a.txt"], {"a.txt": ("cut", YUMA_149, 1880)}, {}),
        ("output_onto_input", ["-o", "YUMA149.TXT", "149"], files, {}),
        ("output_onto_input_link", ["-o", "l.tle", "149"], dict(files, **{"l.tle": ("link", "YUMA149.TXT")}), {}),
        ("omm_onto_xrf", ["--omm", "KELBRIN.XRF", "149"], dict(files, **{"KELBRIN.XRF": XRF}), {}),
        ("omm_onto_output", ["-o", "y.tle", "--omm", "./y.tle", "149"], files, {}),
        ("satellites_onto_output", ["--satellites", "t.snx", "-o", "t.snx", "149"], dict(files, **{"t.snx": TABLE}),
         {}),
        ("omm_empty_name", ["--omm", "", "149"], files, {}),
        ("output_missing_folder", ["-o", "nodir/x.tle", "149"], files, {}),
        ("output_under_a_file", ["-o", "YUMA149.TXT/x.tle", "149"], files, {}),
        ("output_is_directory", ["-o", "d", "149"], dict(files, **{"d": ("dir",)}), {}),
        ("output_in_proc", ["-o", "/proc/version", "149"], files, {}),
        ("omm_missing_folder", ["--omm", "nodir/x.xml", "149"], files, {}),
            ]]
    wfiles = {"nmea.txt": SAMPLE_NMEA}
    rows += [wimbrell("werr_" + short, args, extra, **more) for short, args, extra, more in [
        ("missing_capture", [], {}, {}),
        ("missing_named_capture", ["none.nmea"], {}, {}),
        ("no_sentence", [], {"nmea.txt": b"$GPGGA,1*00\r\n"}, {}),
        ("bad_crc", [], {"nmea.txt": ("replace", SAMPLE_NMEA, b"$GPALM,", b"$GPALM,0")}, {}),
        ("unknown_option", ["--frobnicate"], wfiles, {}),
        ("help", ["--help"], {}, {}),
        ("version", ["--version"], {}, {}),
        ("output_onto_capture", ["-o", "nmea.txt"], wfiles, {}),
        ("omm_onto_output", ["-o", "a.tle", "--omm", "a.tle"], wfiles, {}),
        ("yuma_is_directory", [], dict(wfiles, **{"YUMA98.TXT": ("dir",)}), {}),
        ("capture_is_directory", ["cap"], {"cap": ("dir",)}, {}),
        ("kelbrin_fails_after", ["-o", "nodir/x.tle"], wfiles, {}),
    ]]
    return rows


ONCORE_YUMA = "@" + YUMA_149


def dostrup_rows():
    rows = [
        dostrup("oncore_yuma149_quit_mode_1", ["1", "1"], ("oncore_sim", [ONCORE_YUMA])),
        dostrup("oncore_moto1", [], ("oncore_sim", ["--replay", "@" + O + "halsampson_Moto.1.alm"])),
        dostrup("oncore_moto_stale", ["1", "x"], ("oncore_sim", ["--replay", "@" + O + "halsampson_Moto.alm"])),
        dostrup("oncore_port2_fit_omm", ["2", "--fit", "--omm", "s.xml", "-o", "s.tle"],
                ("oncore_sim", ["--replay", "@" + O + "halsampson_Moto.1.alm"]), port_variable="DOSTRUP_COM2"),
        dostrup("oncore_device_identify", ["--device", "{pty}", "--identify"],
                ("oncore_sim", ["--replay", "@" + O + "halsampson_Moto.1.alm"])),
        dostrup("oncore_noise", [], ("oncore_sim", ["--noise", ONCORE_YUMA])),
        dostrup("oncore_bad_checksum", [], ("oncore_sim", ["--bad-checksum", "7", ONCORE_YUMA])),
        dostrup("oncore_early_end_page", [], ("oncore_sim", ["--end-after", "20", ONCORE_YUMA])),
        dostrup("oncore_extra_page", [], ("oncore_sim", ["--extra-page", ONCORE_YUMA])),
        dostrup("oncore_no_almanac", [], ("oncore_sim", ["--no-almanac"])),
        dostrup("oncore_hang_up", [], ("oncore_sim", ["--hangup-after", "5", ONCORE_YUMA])),
        dostrup("oncore_yuma_is_directory", [], ("oncore_sim", ["--replay", "@" + O + "halsampson_Moto.1.alm"]),
                files={"YUMA148.TXT": ("dir",)}),
        dostrup("oncore_clock_2035", [], ("oncore_sim", [ONCORE_YUMA]), clock="2035-01-01 00:00:00"),
    ]
    # dostrup --ubx against ubx_sim: a download's bytes depend on how the
    # replay's pace meets the host's (which subframes arrive before the
    # ephemeris is whole), so only a receiver that never answers is here;
    # tests/e2e/test_dostrup_ubx.py checks the downloads themselves.
    rows.append(dostrup("ubx_no_answer", ["--ubx", "--device", "{pty}"], ("ubx_sim", ["--no-ack", "@" + M8T]),
                        clock=CLOCK_2020))
    plain = [
        ("no_device", ["1"], {"DOSTRUP_COM1": "/nonexistent/ttyUSB9"}),
        ("port_3", ["3"], {}),
        ("quit_mode_2", ["1", "2"], {}),
        ("unknown_option", ["--frobnicate"], {}),
        ("help", ["--help"], {}),
        ("version", ["--version"], {}),
        ("clock_1998", ["1"], {"DOSTRUP_COM1": "/nonexistent/ttyUSB9"}),
        ("ubx_missing_device", ["--ubx", "--device", "/nonexistent/ttyACM7"], {}),
        ("ubx_almanac_alone", ["--almanac"], {}),
        ("ubx_port", ["--ubx", "1"], {}),
        ("ubx_bad_baud", ["--ubx", "--baud", "1234"], {}),
        ("ubx_bad_minutes", ["--ubx", "--minutes", "0"], {}),
        ("ubx_omm_onto_output", ["--ubx", "-o", "a.tle", "--omm", "./a.tle"], {}),
    ]
    for short, args, env in plain:
        clock = "1998-06-01 12:00:00" if short == "clock_1998" else None
        rows.append(dict(name="dostrup_" + short, program="dostrup", args=args, files={}, env=env,
                         **({"clock": clock} if clock else {})))
    return rows


def rows():
    return (sample_rows() + yuma_rows() + sem_rows() + nmea_rows() + rinex_rows() + ubx_rows()
            + several_source_rows() + option_rows() + error_rows() + dostrup_rows())
