"""Building and changing u-blox logs for the tests: UBX frames, and GPS
LNAV subframes in RXM-SFRBX and RXM-SFRB with their parity (IS-GPS-200,
section 20.3.5.2)."""

import struct

SYNC = b"\xb5\x62"

# The data bits d1..d24 that each parity bit D25..D30 sums, and whether it
# adds D29* (True) or D30* (IS-GPS-200, Table 20-XIV).
PARITY = [
    ((1, 2, 3, 5, 6, 10, 11, 12, 13, 14, 17, 18, 20, 23), True),
    ((2, 3, 4, 6, 7, 11, 12, 13, 14, 15, 18, 19, 21, 24), False),
    ((1, 3, 4, 5, 7, 8, 12, 13, 14, 15, 16, 19, 20, 22), True),
    ((2, 4, 5, 6, 8, 9, 13, 14, 15, 16, 17, 20, 21, 23), False),
    ((1, 3, 5, 6, 7, 9, 10, 14, 15, 16, 17, 18, 21, 22, 24), False),
    ((3, 5, 6, 8, 9, 10, 11, 13, 15, 19, 22, 23, 24), True),
]


def checksum(body):
    a = b = 0
    for byte in body:
        a = (a + byte) & 0xFF
        b = (b + a) & 0xFF
    return bytes((a, b))


def frame(message_class, message_id, payload):
    body = bytes((message_class, message_id)) + struct.pack("<H", len(payload)) + payload
    return SYNC + body + checksum(body)


def frames(log):
    """(offset, class, id, payload) of every whole frame with a right checksum."""
    found, at = [], 0
    while True:
        at = log.find(SYNC, at)
        if at < 0 or at + 8 > len(log):
            return found
        length = struct.unpack("<H", log[at + 4:at + 6])[0]
        end = at + 8 + length
        if end <= len(log) and checksum(log[at + 2:end - 2]) == log[end - 2:end]:
            found.append((at, log[at + 2], log[at + 3], log[at + 6:end - 2]))
            at = end
        else:
            at += 1


def parity(data24, d29_star, d30_star):
    value = 0
    for bits, with_d29 in PARITY:
        s = d29_star if with_d29 else d30_star
        for bit in bits:
            s ^= (data24 >> (24 - bit)) & 1
        value = value << 1 | s
    return value


def transmitted_words(data_words):
    """The ten 30-bit words as sent, each with its D29*, D30*: [(word, d29*, d30*)]."""
    out, d29, d30 = [], 0, 0
    for data in data_words:
        word = ((data ^ (0xFFFFFF if d30 else 0)) << 6) | parity(data, d29, d30)
        out.append((word, d29, d30))
        d29, d30 = (word >> 1) & 1, word & 1
    return out


def sfrbx_gps(prn, data_words, gnss_id=0):
    """An LNAV subframe in RXM-SFRBX: GPS (gnssId 0) or QZSS (gnssId 5)."""
    payload = struct.pack("<8B", gnss_id, prn, 0, 0, 10, 0, 2, 0)
    for word, d29, d30 in transmitted_words(data_words):
        payload += struct.pack("<I", d29 << 31 | d30 << 30 | word)
    return frame(0x02, 0x13, payload)


def sfrb_gps_30bit(prn, data_words):
    """A u-blox 5/6 RXM-SFRB holding the 30-bit words with their parity."""
    payload = struct.pack("<BB", 0, prn)
    for word, _, _ in transmitted_words(data_words):
        payload += struct.pack("<I", word)
    return frame(0x02, 0x11, payload)


def sfrbx_data_words(payload):
    """(prn, ten 24-bit data words) of a GPS RXM-SFRBX payload."""
    words = struct.unpack("<10I", payload[8:48])
    data = []
    for w in words:
        d = (w >> 6) & 0xFFFFFF
        data.append(d ^ 0xFFFFFF if (w >> 30) & 1 else d)
    return payload[1], data


def field(data_words, word, bit, length):
    """IS-GPS-200's field: word 1..10, data bit 1..24."""
    value = 0
    for i in range(length):
        w, b = divmod((word - 1) * 24 + bit - 1 + i, 24)
        value = value << 1 | ((data_words[w] >> (23 - b)) & 1)
    return value


def with_field(data_words, word, bit, length, value):
    words = list(data_words)
    for i in range(length):
        w, b = divmod((word - 1) * 24 + bit - 1 + i, 24)
        v = (value >> (length - 1 - i)) & 1
        words[w] = (words[w] & ~(1 << (23 - b))) | (v << (23 - b))
    return words


def subframe_id(data_words):
    return field(data_words, 2, 20, 3)


def nav_timegps(week, tow_s):
    return frame(0x01, 0x20, struct.pack("<IihbBI", int(tow_s * 1000), 0, week, 18, 0x07, 10))


class Bits:
    """A bit string built field after field, most significant bit first."""

    def __init__(self, length=0):
        self.bits = [0] * length

    def append(self, value, length):
        self.bits += [(value >> (length - 1 - i)) & 1 for i in range(length)]
        return self

    def put(self, first, length, value):
        for i in range(length):
            self.bits[first + i] = (value >> (length - 1 - i)) & 1
        return self

    def value(self, first, length):
        v = 0
        for b in self.bits[first:first + length]:
            v = v << 1 | b
        return v


def crc24q(bits):
    """CRC-24Q (polynomial 0x1864CFB) over a list of bits."""
    crc = 0
    for b in bits:
        crc ^= b << 23
        crc = ((crc << 1) ^ (0x1864CFB if crc & 0x800000 else 0)) & 0xFFFFFF
    return crc


def sfrbx_galileo(sv_id, word128):
    """A Galileo I/NAV nominal page pair carrying a 128-bit word (Galileo OS
    SIS ICD, section 4.3.2.1), its CRC-24Q made, as RXM-SFRBX hands it."""
    pair = Bits().append(0, 2)
    pair.bits += word128.bits[:112]
    pair.append(0, 14).append(2, 2)
    pair.bits += word128.bits[112:128]
    pair.append(0, 64)
    pair.append(crc24q(pair.bits[0:114] + pair.bits[128:210]), 24).append(0, 22)
    payload = struct.pack("<8B", 2, sv_id, 1, 0, 8, 0, 2, 0)
    for i in range(0, 256, 32):
        payload += struct.pack("<I", pair.value(i, 32))
    return frame(0x02, 0x13, payload)


def bch_15_11(info11):
    """The four check bits of BeiDou's BCH(15,11,1) code (BDS-SIS-ICD,
    section 5.1.3: g(x) = x^4 + x + 1)."""
    r = info11 << 4
    for i in range(14, 3, -1):
        if (r >> i) & 1:
            r ^= 0x13 << (i - 4)
    return r


def sfrbx_beidou_d1(sv_id, subframe300):
    """A BeiDou D1 subframe (300 bits, check bits left 0) with each word's
    BCH check bits made, as RXM-SFRBX hands it."""
    payload = struct.pack("<8B", 3, sv_id, 0, 0, 10, 0, 2, 0)
    for i in range(10):
        w = subframe300.value(30 * i, 30)
        if i == 0:
            w = (w & ~0xF) | bch_15_11((w >> 4) & 0x7FF)
        else:
            w = (w & ~0xFF) | bch_15_11((w >> 19) & 0x7FF) << 4 | bch_15_11((w >> 8) & 0x7FF)
        payload += struct.pack("<I", w)
    return frame(0x02, 0x13, payload)


def d1_page(subframe, page, sow):
    """A D1 subframe 4 or 5 page: preamble, FraID, SOW and Pnum set."""
    s = Bits(300)
    s.put(0, 11, 0x712).put(15, 3, subframe).put(18, 8, sow >> 12).put(30, 12, sow & 0xFFF).put(43, 7, page)
    return s


# GLONASS strings (GLONASS ICD, edition 5.1, section 4.7): the data bits
# b9..b84 that each check bit C1..C7 sums; C_sigma (bit 8) makes the sum of
# bits 1..84 even.
def _bits(*spans):
    out = []
    for span in spans:
        out.extend(range(span[0], span[-1] + 1) if len(span) == 2 else span)
    return out


GLONASS_CHECK_BITS = [
    [9, 10, 12, 13, 15, 17, 19, 20, 22, 24, 26, 28, 30, 32, 34, 35, 37, 39, 41, 43, 45, 47, 49, 51, 53, 55, 57,
     59, 61, 63, 65, 66, 68, 70, 72, 74, 76, 78, 80, 82, 84],
    [9, 11, 12, 14, 15, 18, 19, 21, 22, 25, 26, 29, 30, 33, 34, 36, 37, 40, 41, 44, 45, 48, 49, 52, 53, 56, 57,
     60, 61, 64, 65, 67, 68, 71, 72, 75, 76, 79, 80, 83, 84],
    _bits((10, 12), (16, 19), (23, 26), (31, 34), (38, 41), (46, 49), (54, 57), (62, 65), (69, 72), (77, 80)),
    _bits((13, 19), (27, 34), (42, 49), (58, 65), (73, 80)),
    _bits((20, 34), (50, 65), (81, 84)),
    _bits((35, 65)),
    _bits((66, 84)),
]


def glonass_words(payload):
    """The four 32-bit words of a GLONASS RXM-SFRBX payload."""
    return list(struct.unpack("<4I", payload[8:24]))


def glonass_string(payload):
    """The 85-bit string of a GLONASS RXM-SFRBX payload, bit 1 lowest."""
    w = glonass_words(payload)
    return w[0] << 53 | w[1] << 21 | w[2] >> 11


def with_glonass_hamming(string):
    """The string with its check bits 1..8 made anew."""
    bit = lambda b: (string >> (b - 1)) & 1
    string &= ~0xFF
    for k, bits in enumerate(GLONASS_CHECK_BITS):
        s = 0
        for b in bits:
            s ^= bit(b)
        string |= s << k
    total = 0
    for b in range(1, 85):
        total ^= (string >> (b - 1)) & 1
    return string | total << 7


def with_glonass_field(string, high, low, value):
    """Bits high..low set to value (negative: sign and magnitude)."""
    width = high - low + 1
    if value < 0:
        value = 1 << (width - 1) | -value
    mask = ((1 << width) - 1) << (low - 1)
    return (string & ~mask) | (value << (low - 1) & mask)


def glonass_sfrbx(payload, string=None, sv_id=None, freq_id=None):
    """A GLONASS RXM-SFRBX frame from a payload, with its string (check bits
    made anew), svId or freqId changed."""
    p = bytearray(payload)
    if sv_id is not None:
        p[1] = sv_id
    if freq_id is not None:
        p[3] = freq_id
    if string is not None:
        string = with_glonass_hamming(string)
        w = glonass_words(payload)
        words = [string >> 53, (string >> 21) & 0xFFFFFFFF, (string & 0x1FFFFF) << 11 | (w[2] & 0x7FF), w[3]]
        p[8:24] = struct.pack("<4I", *words)
    return frame(0x02, 0x13, bytes(p))


def replaced(log, offset, new_frame):
    """The log with the whole frame at offset replaced."""
    length = struct.unpack("<H", log[offset + 4:offset + 6])[0]
    return log[:offset] + new_frame + log[offset + 8 + length:]
