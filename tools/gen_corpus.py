#!/usr/bin/env python3
"""Writes a deterministic mail-like romaji text for the benchmarks.

Words are built from the romaji table's syllables in Hepburn and input-method spellings
(shi/si, chi/ti, tsu/tu, fu/hu, ja/zya, sha/sya, doubled consonants, n and nn), mixed with some
English words, digits and punctuation, in paragraphs of CR LF lines of at most 72 columns.
The same size and seed always give the same bytes.

    python3 tools/gen_corpus.py --size 1048575 --output corpus.txt
"""

import argparse
import random
import sys

VOWELS = "aiueo"
# Syllables as a Japanese writer types them, with rough weights.
PLAIN = [c + v for c in "kstnhmrgzdbp" for v in VOWELS] + list(VOWELS) * 3 + [
    "ya", "yu", "yo", "wa", "wo", "fa", "fi", "fe", "fo", "je", "ye",
]
HEPBURN = ["shi", "chi", "tsu", "fu", "ji", "sha", "shu", "sho", "cha", "chu", "cho",
           "ja", "ju", "jo", "tha", "thi", "dhi"]
IME = ["si", "ti", "tu", "hu", "zi", "sya", "syu", "syo", "tya", "tyu", "tyo", "zya", "zyu",
       "zyo", "kya", "kyu", "kyo", "nya", "nyu", "nyo", "hya", "myo", "ryo", "gyo", "byo",
       "pyo", "tsa", "dyu"]
ENGLISH = ["meeting", "email", "PDF", "OK", "online", "server", "update", "project",
           "Tokyo", "Osaka", "file", "deadline", "schedule", "team", "report", "mail"]
PUNCT_AFTER = [".", ",", "!", "?", ":", "..."]
GREETINGS = ["osewa ni natte orimasu.", "yoroshiku onegaishimasu.", "arigatou gozaimasu.",
             "otsukaresama desu.", "shitsurei itashimasu."]


def syllable(rng):
    r = rng.random()
    if r < 0.62:
        s = rng.choice(PLAIN)
    elif r < 0.80:
        s = rng.choice(HEPBURN)
    else:
        s = rng.choice(IME)
    # A doubled consonant for the small tsu, or a syllabic n after the syllable.
    if s[0] not in VOWELS and s[0] != "y" and rng.random() < 0.07:
        s = s[0] + s
    if rng.random() < 0.12:
        s += "nn" if rng.random() < 0.3 else "n"
    return s


def word(rng):
    r = rng.random()
    if r < 0.05:
        return rng.choice(ENGLISH)
    if r < 0.07:
        return str(rng.randint(1, 2030))
    w = "".join(syllable(rng) for _ in range(rng.choice((1, 1, 2, 2, 2, 3, 3, 4))))
    if rng.random() < 0.03:
        w = w.capitalize()
    if rng.random() < 0.02:
        w = "(" + w + ")"
    elif rng.random() < 0.01:
        w = w + "-" + syllable(rng)
    elif rng.random() < 0.01:
        w = w.replace("n", "n'", 1)
    return w


def sentence(rng):
    if rng.random() < 0.05:
        return rng.choice(GREETINGS)
    words = [word(rng) for _ in range(rng.randint(3, 14))]
    return " ".join(words) + rng.choice(PUNCT_AFTER[:3] + ["."] * 6)


def paragraph(rng):
    text = " ".join(sentence(rng) for _ in range(rng.randint(1, 5)))
    lines, line = [], ""
    for w in text.split(" "):
        if line and len(line) + 1 + len(w) > 72:
            lines.append(line)
            line = w
        else:
            line = line + " " + w if line else w
    lines.append(line[:72])
    return lines


def generate(size, seed):
    rng = random.Random(seed)
    out = bytearray()
    while len(out) < size:
        for line in paragraph(rng):
            out += line.encode("ascii") + b"\r\n"
        out += b"\r\n"
    return bytes(out[:size])


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--size", type=int, default=1048575, help="bytes to write")
    parser.add_argument("--seed", type=int, default=1, help="seed of the generator")
    parser.add_argument("--output", help="file to write (standard output if omitted)")
    args = parser.parse_args()
    data = generate(args.size, args.seed)
    if args.output:
        with open(args.output, "wb") as f:
            f.write(data)
    else:
        sys.stdout.buffer.write(data)


if __name__ == "__main__":
    main()
