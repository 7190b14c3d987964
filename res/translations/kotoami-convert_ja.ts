<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ja" sourcelanguage="en">
<context>
    <name>kotoami-convert</name>
    <message>
        <source>convert the whole text: letters that no syllable takes
stay, in capitals (default: word check, which leaves
a word that cannot be converted completely as typed)</source>
        <translation>テキスト全体を変換する: どの音節にもならない文字は
大文字で残る (既定は単語チェック: 完全には変換できない
単語を入力されたまま残す)</translation>
    </message>
    <message>
        <source>encoding of input and output: utf-8 (the default) or
shift_jis (also sjis, cp932, windows-31j), any case</source>
        <translation>入力と出力の文字コード: utf-8 (既定) または shift_jis
(sjis, cp932, windows-31j も可。大文字と小文字は区別しない)</translation>
    </message>
    <message>
        <source>print what stays as typed instead of the converted
text, one FILE:LINE:COLUMN: WORD line each: words
left as typed that hold a Latin letter, or with -W
the letters that no syllable takes</source>
        <translation>変換したテキストの代わりに、入力されたまま残るものを
1 つにつき 1 行 FILE:LINE:COLUMN: WORD の形で表示する:
ラテン文字を含み入力されたまま残る単語、-W のときは
どの音節にもならない文字</translation>
    </message>
    <message>
        <source>display this help and exit</source>
        <translation>このヘルプを表示して終了する</translation>
    </message>
    <message>
        <source>output version information and exit</source>
        <translation>バージョン情報を表示して終了する</translation>
    </message>
    <message>
        <source>Words end at a space, a comma, a parenthesis, a line end (LF or CR) and a
0 byte. Line ends are never changed. In utf-8 mode a byte-order mark and
characters that Shift-JIS cannot represent come out exactly as they went in;
in shift_jis mode the bytes go through as they are.</source>
        <translation>単語は空白、コンマ、括弧、行末 (LF または CR)、0 バイトで終わります。行末は
変わりません。utf-8 モードでは、バイト順マークと Shift-JIS で表せない文字は
入力されたとおりに出力されます。shift_jis モードではバイトはそのまま通ります。</translation>
    </message>
    <message>
        <source>Invalid UTF-8 ends the conversion of its FILE: what was written stays, the
text before the invalid byte is converted and written, the error names the
byte&apos;s offset (counted from 0), and the next FILE is converted as usual.</source>
        <translation>不正な UTF-8 があると、その FILE の変換はそこで終わります: 書き出したものは
そのまま残り、不正なバイトより前のテキストは変換して書き出され、エラーは
そのバイトの位置 (0 から数える) を示し、次の FILE はいつもどおり変換されます。</translation>
    </message>
    <message>
        <source>With --list-unconverted, FILE is shown as given and standard input as
(standard input); lines end at LF, CR LF or CR, and columns count characters
from 1 (a TAB is one).</source>
        <translation>--list-unconverted では、FILE は指定されたとおりに、標準入力は
(standard input) と表示されます。行は LF、CR LF、CR で終わり、列は 1 から
文字単位で数えます (TAB は 1 文字)。</translation>
    </message>
    <message>
        <source>Exit status: 0 on success, 1 if a FILE could not be read, held invalid
UTF-8 or was the output file itself, or the output could not be written,
2 for a usage error. With --list-unconverted: 0 if nothing stays as typed,
1 if something does, 2 for any error (which wins over 1).</source>
        <translation>終了ステータス: 成功なら 0、FILE を読めなかった、不正な UTF-8 を含んでいた、
出力ファイルそのものだった、または出力を書き込めなかったときは 1、使い方の
誤りは 2。--list-unconverted では、入力されたまま残るものがなければ 0、
あれば 1、エラーは 2 (1 より優先)。</translation>
    </message>
    <message>
        <source>Usage: %1 [OPTION]... [FILE]...</source>
        <translation>使い方: %1 [OPTION]... [FILE]...</translation>
    </message>
    <message>
        <source>Convert Japanese written in romaji to hiragana.</source>
        <translation>ローマ字で書かれた日本語をひらがなに変換します。</translation>
    </message>
    <message>
        <source>With no FILE, or when FILE is -, read standard input. Each FILE is converted
as a text of its own; the results go to standard output one after another.</source>
        <translation>FILE がないとき、または FILE が - のときは標準入力を読みます。FILE はそれぞれ
別のテキストとして変換され、結果は順に標準出力へ書き出されます。</translation>
    </message>
    <message>
        <source>This is free software: you are free to change and redistribute it.</source>
        <translation>これはフリーソフトウェアです: 自由に変更して再配布できます。</translation>
    </message>
    <message>
        <source>There is NO WARRANTY, to the extent permitted by law.</source>
        <translation>法律で認められる範囲で、一切の保証はありません。</translation>
    </message>
    <message>
        <source>Try &apos;%1 --help&apos; for more information.</source>
        <translation>詳しくは &apos;%1 --help&apos; を実行してください。</translation>
    </message>
    <message>
        <source>write error: %1</source>
        <translation>書き込みエラー: %1</translation>
    </message>
    <message>
        <source>invalid encoding &apos;%1&apos; (use utf-8 or shift_jis)</source>
        <translation>不正な文字コード &apos;%1&apos; です (utf-8 か shift_jis を指定してください)</translation>
    </message>
    <message>
        <source>unrecognized option &apos;%1&apos;</source>
        <translation>認識できないオプション &apos;%1&apos; です</translation>
    </message>
    <message>
        <source>option &apos;%1&apos; is ambiguous</source>
        <translation>オプション &apos;%1&apos; は曖昧です</translation>
    </message>
    <message>
        <source>option &apos;%1&apos; requires an argument</source>
        <translation>オプション &apos;%1&apos; には引数が必要です</translation>
    </message>
    <message>
        <source>option &apos;%1&apos; doesn&apos;t allow an argument</source>
        <translation>オプション &apos;%1&apos; は引数を取りません</translation>
    </message>
    <message>
        <source>option requires an argument -- &apos;%1&apos;</source>
        <translation>オプションには引数が必要です -- &apos;%1&apos;</translation>
    </message>
    <message>
        <source>invalid option -- &apos;%1&apos;</source>
        <translation>不正なオプションです -- &apos;%1&apos;</translation>
    </message>
    <message>
        <source> (it reads as Shift-JIS: try -e shift_jis)</source>
        <translation> (Shift-JIS として読めます: -e shift_jis を試してください)</translation>
    </message>
    <message>
        <source>standard input</source>
        <translation>標準入力</translation>
    </message>
    <message>
        <source>%1: input file is output file</source>
        <translation>%1: 入力ファイルが出力ファイルです</translation>
    </message>
    <message>
        <source>%1: invalid UTF-8 at byte %2</source>
        <translation>%1: バイト %2 に不正な UTF-8 があります</translation>
    </message>
    <message>
        <source>memory exhausted</source>
        <translation>メモリが足りません</translation>
    </message>
</context>
</TS>
