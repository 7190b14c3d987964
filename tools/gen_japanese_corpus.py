#!/usr/bin/env python3
"""Writes a deterministic Japanese text in Shift-JIS (code page 932) for the benchmarks.

Sentences of kanji, hiragana and katakana words with their particles and full-width
punctuation, as a reply or a document that is pasted into the editor holds them: no ASCII space
and no romaji. By default in CR LF lines of at most 36 full-width characters (72 columns) with
a blank line between paragraphs; with --paragraph as one paragraph without any line break. The
text ends at a character, within --size bytes. The same size, seed and shape always give the
same bytes.

    python3 tools/gen_japanese_corpus.py --size 1048575 --output japanese.txt
    python3 tools/gen_japanese_corpus.py --size 102400 --paragraph --output paragraph.txt
"""

import argparse
import random
import sys

NOUNS = ["会議", "資料", "予定", "確認", "連絡", "東京", "大阪", "今週", "来月", "担当者",
         "お客様", "弊社", "見積書", "請求書", "打ち合わせ", "日程", "内容", "結果", "報告",
         "案件", "変更", "ご依頼", "手続き", "書類", "添付ファイル", "メール", "プロジェクト",
         "サーバー", "データ", "システム", "スケジュール", "チーム", "レポート", "電話", "件名"]
VERBS = ["お送りします", "確認いたします", "ご連絡ください", "お願いいたします", "申し上げます",
         "拝見しました", "承知しました", "対応いたします", "ございます", "思います", "進めます",
         "調整しています", "ご確認ください", "いただけますか", "存じます"]
PARTICLES = ["は", "が", "を", "に", "で", "と", "の", "へ", "から", "まで", "について", "として"]
OPENINGS = ["いつもお世話になっております。", "よろしくお願いいたします。",
            "ご返信ありがとうございます。", "お疲れ様です。", "失礼いたします。"]
ENDINGS = ["。", "。", "。", "。", "！", "？"]


def sentence(rng):
    if rng.random() < 0.08:
        return rng.choice(OPENINGS)
    parts = []
    for _ in range(rng.randint(1, 4)):
        parts.append(rng.choice(NOUNS) + rng.choice(PARTICLES))
        if rng.random() < 0.3:
            parts.append("、")
    if rng.random() < 0.1:
        parts.insert(0, "「" + rng.choice(NOUNS) + "」")
    return "".join(parts) + rng.choice(VERBS) + rng.choice(ENDINGS)


def lines_of(text, width=36):
    return [text[i:i + width] for i in range(0, len(text), width)]


def generate(size, seed, paragraph):
    rng = random.Random(seed)
    out = bytearray()
    while len(out) < size:
        text = "".join(sentence(rng) for _ in range(rng.randint(2, 8)))
        if paragraph:
            out += text.encode("cp932")
            continue
        for line in lines_of(text):
            out += line.encode("cp932") + b"\r\n"
        out += b"\r\n"
    # Shorten to size at a character: decoding up to size, strictly, finds the last whole one.
    end = size
    while True:
        try:
            out[:end].decode("cp932")
            break
        except UnicodeDecodeError:
            end -= 1
    return bytes(out[:end])


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--size", type=int, default=1048575, help="bytes to write at most")
    parser.add_argument("--seed", type=int, default=1, help="seed of the generator")
    parser.add_argument("--paragraph", action="store_true", help="one paragraph, no line break")
    parser.add_argument("--output", help="file to write (standard output if omitted)")
    args = parser.parse_args()
    data = generate(args.size, args.seed, args.paragraph)
    if args.output:
        with open(args.output, "wb") as f:
            f.write(data)
    else:
        sys.stdout.buffer.write(data)


if __name__ == "__main__":
    main()
