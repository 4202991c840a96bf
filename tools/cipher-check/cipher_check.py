#!/usr/bin/env python3
"""Second, independent implementation of the settings-file string cipher.

Developer tool, not run by CTest. It rebuilds the stored form from scratch
(pi tables, key digest, mixing cipher, block function, count-byte stream,
lenient Base64) in plain Python so the C++ in cipher/ can be checked against
something that does not share its code.

Usage:
  cipher_check.py key PASSPHRASE              print the 16 key bytes in hex
  cipher_check.py encrypt PASSPHRASE HEX      print the cipher text of the bytes
  cipher_check.py decrypt PASSPHRASE TEXT     print the deciphered bytes in hex
  cipher_check.py compare DRIVER [COUNT]      run DRIVER (the C++ cipher-check
                                              program) over a case table and
                                              COUNT random inputs; exit 1 on
                                              any difference
  cipher_check.py selftest                    known keys and round trips

The driver (cipher_driver.cpp, build line in its header) reads lines
"tables", "key HEX", "enc HEX HEX" or "dec HEX TEXT" on stdin (passphrase
bytes first, hex "-" for empty) and answers one line each: the constant
tables in hex (P-array, S1 to S4 as big-endian words, then the digest table),
the key in hex, the cipher text, or the plain bytes in hex ("-" for empty),
or "error: MESSAGE".
"""

import os
import random
import subprocess
import sys

M32 = 0xFFFFFFFF


# --- digits of pi -------------------------------------------------------

def _arctan_inv(x, one):
    """arctan(1/x) scaled by `one`, by its Taylor series."""
    total = term = one // x
    x2 = x * x
    n = 1
    sign = -1
    while term:
        term //= x2
        n += 2
        total += sign * (term // n)
        sign = -sign
    return total


def pi_fraction_words(count):
    """The first `count` 32-bit words of the fractional part of pi."""
    bits = count * 32
    guard = 64
    one = 1 << (bits + guard)
    pi = 16 * _arctan_inv(5, one) - 4 * _arctan_inv(239, one)
    frac = (pi >> guard) - (3 << bits)
    return [(frac >> (32 * (count - 1 - i))) & M32 for i in range(count)]


_PI = pi_fraction_words(18 + 4 * 256)
INIT_P = _PI[:18]
INIT_S = [_PI[18 + 256 * k:18 + 256 * (k + 1)] for k in range(4)]
DIGEST_TABLE = b"".join(w.to_bytes(4, "big") for w in _PI[:64])


# --- Mix128 ---------------------------------------------------------------

def mix128(a, b, c, d):
    a = (a + d) & M32; d = (d + a) & M32; a ^= a >> 7
    b = (b + a) & M32; a = (a + b) & M32; b ^= (b << 13) & M32
    c = (c + b) & M32; b = (b + c) & M32; c ^= c >> 17
    d = (d + c) & M32; c = (c + d) & M32; d ^= (d << 9) & M32
    a = (a + d) & M32; d = (d + a) & M32; a ^= a >> 3
    b = (b + a) & M32; a = (a + b) & M32; b ^= (b << 7) & M32
    c = (c + b) & M32; b = (b + c) & M32; c ^= d >> 15
    d = (d + c) & M32; c = (c + d) & M32; d ^= (d << 11) & M32
    return a, b, c, d


# --- mixing cipher (used by the key digest) ------------------------------

ROUND_CONSTANTS = (0x55555555, 0xAAAAAAAA, 0x33333333, 0xCCCCCCCC)


def init_mix_cipher(k, rounds):
    rounds = max(4, min(16, rounds))
    subkeys = []
    for j in range(4):
        c = ROUND_CONSTANTS[j]
        a, b, c2, d, e, f, g, h = k[0], c, k[1], c, k[2], c, k[3], c
        for _ in range(8):
            a ^= (b << 11) & M32; d = (d + a) & M32; b = (b + c2) & M32
            b ^= c2 >> 2; e = (e + b) & M32; c2 = (c2 + d) & M32
            c2 ^= (d << 8) & M32; f = (f + c2) & M32; d = (d + e) & M32
            d ^= e >> 16; g = (g + d) & M32; e = (e + f) & M32
            e ^= (f << 10) & M32; h = (h + e) & M32; f = (f + g) & M32
            f ^= g >> 4; a = (a + f) & M32; g = (g + h) & M32
            g ^= (h << 8) & M32; b = (b + g) & M32; h = (h + a) & M32
            h ^= a >> 9; c2 = (c2 + h) & M32; a = (a + b) & M32
        subkeys += [(a, b), (c2, d), (e, f), (g, h)]
    return rounds, subkeys


def mix_cipher_block(ctx, block):
    rounds, subkeys = ctx
    x = [int.from_bytes(block[4 * i:4 * i + 4], "little") for i in range(4)]
    for r in range(rounds):
        k0, k1 = subkeys[r]
        a, b, c, d = mix128(x[0], k0, x[1], k1)
        a, b, c, d = mix128(c, d, a, b)
        t0 = b ^ a ^ x[2]
        t1 = d ^ c ^ x[3]
        x = [t0, t1, x[0], x[1]]
    return b"".join(w.to_bytes(4, "little") for w in (x[2], x[3], x[0], x[1]))


# --- key digest -----------------------------------------------------------

class KeyDigest:
    def __init__(self):
        self.digest_index = 0
        self.digest = bytearray(DIGEST_TABLE)
        self.key_index = 0
        self.key = bytearray((0x55555555).to_bytes(4, "little") * 4)

    def _words(self):
        return [int.from_bytes(self.key[4 * i:4 * i + 4], "little") for i in range(4)]

    def update(self, data):
        for b in data:
            self.digest[self.digest_index] ^= b
            self.digest_index = (self.digest_index + 1) % 256
            self.key[self.key_index] ^= b
            self.key_index += 1
            if self.key_index == 8:
                w = self._words()
                a, b_, c, d = w[3], w[2], w[1], w[0]
                for _ in range(4):
                    a, b_, c, d = mix128(a, b_, c, d)
                self.key = bytearray(b"".join(v.to_bytes(4, "little") for v in (a, b_, c, d)))
                self.key_index = 0

    def finalize(self, size):
        pad = bytes([1, 0, 0, 0, 0, 0, 0, 0])
        self.update(pad[:8 - self.key_index])
        ctx = init_mix_cipher(self._words(), 8)
        for blk in range(16):
            self.digest[16 * blk:16 * blk + 16] = mix_cipher_block(ctx, bytes(self.digest[16 * blk:16 * blk + 16]))
        return bytes(self.digest[:min(256, size)])


def generate_key(passphrase: bytes) -> bytes:
    kd = KeyDigest()
    kd.update(passphrase)
    return kd.finalize(16)


# --- block function -------------------------------------------------------

class Blowfish:
    def __init__(self, key: bytes):
        self.p = list(INIT_P)
        self.s = [list(box) for box in INIT_S]
        j = 0
        for i in range(18):
            w = 0
            for _ in range(4):
                w = (w << 8) | key[j % 16]
                j += 1
            self.p[i] ^= w
        block = bytes(8)
        for i in range(0, 18, 2):
            block = self.block(block, True)
            self.p[i] = int.from_bytes(block[0:4], "little")
            self.p[i + 1] = int.from_bytes(block[4:8], "little")
        for k in range(4):
            for i in range(0, 256, 2):
                block = self.block(block, True)
                self.s[k][i] = int.from_bytes(block[0:4], "little")
                self.s[k][i + 1] = int.from_bytes(block[4:8], "little")

    def f(self, x):
        s1, s2, s3, s4 = self.s
        return ((((s1[x[3]] + s2[x[2]]) & M32) ^ s3[x[1]]) + s4[x[0]]) & M32

    def block(self, data: bytes, encipher: bool) -> bytes:
        copy = bytes(data)
        left = int.from_bytes(data[0:4], "little")
        right = int.from_bytes(data[4:8], "little")
        fl = self.f(copy[0:4])
        fr = self.f(copy[4:8])
        p = self.p
        if encipher:
            left ^= p[0]
            for i in range(1, 16, 2):
                right ^= p[i] ^ fl
                left ^= p[i + 1] ^ fr
            right ^= p[17]
        else:
            right ^= p[17]
            for i in range(16, 1, -2):
                left ^= p[i] ^ fr
                right ^= p[i - 1] ^ fl
            left ^= p[0]
        return left.to_bytes(4, "little") + right.to_bytes(4, "little")


class CipherError(Exception):
    pass


def blowfish_stream(key: bytes, data: bytes, encipher: bool) -> bytes:
    bf = Blowfish(key)
    n = len(data)
    out = bytearray()
    if encipher:
        blocks = n // 8 + 1
        for i in range(blocks - 1):
            out += bf.block(data[8 * i:8 * i + 8], True)
        last = bytearray(8)
        rest = n % 8
        last[:rest] = data[n - rest:n]
        last[7] = rest
        out += bf.block(bytes(last), True)
        return bytes(out)
    blocks = n // 8
    for i in range(blocks - 1):
        out += bf.block(data[8 * i:8 * i + 8], False)
    start = 8 * (blocks - 1) if blocks > 0 else 0
    if blocks == 0:
        raise CipherError("Invalid file format")
    last = bf.block(data[start:start + 8], False)
    k = last[7]
    if k > 8:
        # Left open by the stored form; nothing past the block is read.
        raise CipherError("Invalid file format")
    out += last[:k]
    return bytes(out)


# --- Base64 ---------------------------------------------------------------

ALPHABET = b"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/"


def base64_encode(data: bytes) -> str:
    out = []
    for i in range(0, len(data), 3):
        chunk = data[i:i + 3]
        v = int.from_bytes(chunk + bytes(3 - len(chunk)), "big")
        chars = [ALPHABET[(v >> s) & 63] for s in (18, 12, 6, 0)]
        keep = len(chunk) + 1
        out.append(bytes(chars[:keep]).decode() + "=" * (4 - keep))
    return "".join(out)


def base64_decode(text: bytes) -> bytes:
    table = {c: i for i, c in enumerate(ALPHABET)}
    out = bytearray()
    pos = 0
    while True:
        chunk = text[pos:pos + 88]
        pos += len(chunk)
        for off in range(0, len(chunk), 4):
            group = chunk[off:off + 4]
            for ch in group:
                if ch < 43 or ch > 122:
                    raise CipherError("Invalid Base64 Character")
            if len(group) < 4:
                # Incomplete last group: the stored form reads undefined
                # characters here. Range-checked above, then ignored, as the
                # C++ decoder does (the choice is ours, not the stored form's).
                break
            d = [table.get(ch, 127) for ch in group]
            out.append(((d[0] << 2) | (d[1] >> 4)) & 0xFF)
            if group[2] != ord("="):
                out.append(((d[1] << 4) | (d[2] >> 2)) & 0xFF)
                if group[3] != ord("="):
                    out.append(((d[2] << 6) | d[3]) & 0xFF)
        if len(chunk) < 88:
            break
    return bytes(out)


def encrypt_string(passphrase: bytes, plain: bytes) -> str:
    return base64_encode(blowfish_stream(generate_key(passphrase), plain, True))


def decrypt_string(passphrase: bytes, text: str) -> bytes:
    raw = base64_decode(text.encode("latin-1"))
    if len(raw) < 8:
        raise CipherError("Invalid file format")
    return blowfish_stream(generate_key(passphrase), raw, False)


# --- command line ---------------------------------------------------------

SETTINGS_PASSPHRASE = b"amberWillowsTrumpet"
KNOWN_KEYS = {
    SETTINGS_PASSPHRASE: "2FCEE74AA881A4C90480AE7C56A41874",
    b"": "0BD132AA831C56AC1F92E61084A342D2",
}
DEFAULT_DETAILS = [b"Demo User", b"Your Job Title Here",
                   b"Your Company Name Here", b"Your Line Manager Here"]


def hx(data: bytes) -> str:
    return data.hex().upper() if data else "-"


def unhx(text: str) -> bytes:
    return b"" if text == "-" else bytes.fromhex(text)


def selftest() -> int:
    bad = 0
    assert INIT_P[0] == 0x243F6A88 and INIT_S[3][255] == 0x3AC372E6
    assert DIGEST_TABLE[:8] == bytes.fromhex("243F6A8885A308D3")
    for phrase, want in KNOWN_KEYS.items():
        got = generate_key(phrase).hex().upper()
        print(f"key {phrase!r}: {got} {'ok' if got == want else 'WRONG, want ' + want}")
        bad += got != want
    for n in range(41):
        plain = bytes(random.randrange(256) for _ in range(n))
        text = encrypt_string(SETTINGS_PASSPHRASE, plain)
        if decrypt_string(SETTINGS_PASSPHRASE, text) != plain:
            print(f"round trip of {n} bytes fails")
            bad += 1
    for d in DEFAULT_DETAILS:
        print(f"{d.decode()}: {encrypt_string(SETTINGS_PASSPHRASE, d)}")
    return 1 if bad else 0


def cases(count, seed=2207):
    """(request line, expected answer) pairs."""
    rng = random.Random(seed)
    tables = b"".join(w.to_bytes(4, "big") for w in INIT_P + sum(INIT_S, [])) + DIGEST_TABLE
    out = [("tables", hx(tables))]

    def enc(phrase, plain):
        out.append((f"enc {hx(phrase)} {hx(plain)}", encrypt_string(phrase, plain)))

    def dec(phrase, text):
        try:
            want = hx(decrypt_string(phrase, text))
        except CipherError as e:
            want = f"error: {e}"
        out.append((f"dec {hx(phrase)} {text}", want))

    # Lengths around the eight-byte key mixing and the 256-byte digest wrap.
    long_phrases = [bytes((i * 7 + 3) & 0xFF for i in range(n)) for n in (255, 256, 257, 600)]
    for phrase in list(KNOWN_KEYS) + [b"a", b"12345678", b"123456789", bytes(range(200, 256))] + long_phrases:
        out.append((f"key {hx(phrase)}", generate_key(phrase).hex().upper()))
    for d in DEFAULT_DETAILS:
        enc(SETTINGS_PASSPHRASE, d)
    for n in range(41):
        enc(SETTINGS_PASSPHRASE, bytes((i * 37 + n) & 0xFF for i in range(n)))
        enc(SETTINGS_PASSPHRASE, bytes(range(128, 128 + n)))
        enc(SETTINGS_PASSPHRASE, bytes(n))
    for _ in range(count):
        phrase = bytes(rng.randrange(256) for _ in range(rng.randrange(0, 40)))
        plain = bytes(rng.randrange(256) for _ in range(rng.randrange(0, 120)))
        enc(phrase, plain)
        dec(phrase, encrypt_string(phrase, plain))
    # Lenient decoding: off-alphabet characters and "=" early in a group,
    # count bytes of every value, long texts over several 88-character reads.
    for text in ["", "AAAA", "AAAAAAAAAAA=", "A=AAAAAAAAAA", "[[[[[[[[[[[[",
                 "zzzzzzzzzzzz", "+++++++++++/", "@AAAAAAAAAAA", "AAAA=AAAAAAAAAAA",
                 "AAAAAAAAAAAAAAAA", "AAAAAAAAAAAAAAA=", "AAAAAAAAAAAAAA==",
                 "A" * 88, "A" * 176 + "AAAA", "A" * 96]:
        dec(SETTINGS_PASSPHRASE, text)
    for text in ["AAAAAAAAAAAAA", "AAAAAAAAAAAAAA", "AAAAAAAAAAAAAAA", "AAAAAAAAAAAA{",
                 "AAAAAAAAAAA{", "AAAAAAAAAAA*", "AAAAAA\x7fAAAAA", "AAAAAA\xe9AAAAA"]:
        dec(SETTINGS_PASSPHRASE, text)
    # Last blocks that decipher to every count byte from 0 to 9, and 255.
    bf = Blowfish(generate_key(SETTINGS_PASSPHRASE))
    for k in list(range(10)) + [255]:
        plain = bytes(range(0x41, 0x48)) + bytes([k])
        dec(SETTINGS_PASSPHRASE, base64_encode(b"12345678" + bf.block(plain, True)))
    for _ in range(count):
        raw = bytes(rng.randrange(256) for _ in range(8 * rng.randrange(1, 5)))
        dec(SETTINGS_PASSPHRASE, base64_encode(raw))
        dec(b"", "".join(chr(rng.randrange(43, 123)) for _ in range(4 * rng.randrange(2, 30))))
    return out


def compare(driver, count) -> int:
    table = cases(count)
    proc = subprocess.run([driver], input="".join(q + "\n" for q, _ in table),
                          capture_output=True, text=True, encoding="latin-1", check=False)
    answers = proc.stdout.splitlines()
    if len(answers) != len(table):
        print(f"driver gave {len(answers)} answers for {len(table)} requests; stderr: {proc.stderr}")
        return 1
    bad = 0
    for (q, want), got in zip(table, answers):
        if got != want:
            bad += 1
            if bad <= 20:
                print(f"DIFF {q}\n  python: {want}\n  c++:    {got}")
    print(f"{len(table)} cases, {bad} differences")
    return 1 if bad else 0


def main(argv):
    if len(argv) >= 2 and argv[1] == "selftest":
        return selftest()
    if len(argv) == 3 and argv[1] == "key":
        print(generate_key(argv[2].encode("cp1252")).hex().upper())
        return 0
    if len(argv) == 4 and argv[1] == "encrypt":
        print(encrypt_string(argv[2].encode("cp1252"), unhx(argv[3])))
        return 0
    if len(argv) == 4 and argv[1] == "decrypt":
        print(hx(decrypt_string(argv[2].encode("cp1252"), argv[3])))
        return 0
    if len(argv) in (3, 4) and argv[1] == "compare":
        return compare(argv[2], int(argv[3]) if len(argv) == 4 else 300)
    print(__doc__)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv))
