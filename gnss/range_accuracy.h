// The user range accuracy of a GPS, QZSS or BeiDou broadcast index in
// metres, as RINEX navigation files carry it: the nominal value of the
// index's range (IS-GPS-200, section 20.3.3.3.1.3: 2^(1 + N/2) up to 6,
// 2^(N - 2) above, with the RINEX 3 and 4 rounding to one decimal place
// and 8192 m for index 15, "use at own risk"). BeiDou's URAI has the same
// ranges (BDS-SIS-ICD-2.1, section 5.2.4.5).
#pragma once

namespace gnss {

inline double ura_nominal_m(int index) {
    static constexpr double metres[16] = {2.0, 2.8, 4.0, 5.7, 8.0, 11.3, 16, 32, 64, 128, 256, 512, 1024, 2048, 4096,
                                          8192};
    return metres[index & 15];
}

} // namespace gnss
