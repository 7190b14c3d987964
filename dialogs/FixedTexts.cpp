/*
 * Builds the long texts of the help dialogs from two Japanese source strings. Each text exists in
 * two forms: a constant made from the source at program start, and a function that looks up the
 * translation on each call. Both forms pass through the same helpers, which fill in the addresses
 * and convert the line ends, so they differ in language only.
 */
#include "FixedTexts.h"

#include <QCoreApplication>

#include "KotoamiBuildInfo.h"

// The texts are written with LF line ends and get CR LF when they are built, as a multi-line
// edit control needs them.

namespace {

// The source texts, with LF line ends. In the donation text %1 is the home page and %2 the
// e-mail address.
const char* const kProgramInfoSource = QT_TRANSLATE_NOOP(
    "FixedTexts",
    "■Kotoami\n"
    "\n"
    "　Kotoami は、ローマ字で書かれた日本語をひらがなに変換するソフトです。"
    "日本語フォントのないマシンとやりとりするメールなどでは、日本語がローマ字で書かれていること"
    "が"
    "ありますが、ローマ字の文章はとても読みにくいものです。"
    "Kotoami はそのような文章を読みやすくするための、必要最小限の機能だけを備えたソフトです。\n"
    "　Kotoami は ORVEK "
    "が作成しました。ローマ字で届いたメールを、だれでも手早く読めるようにする"
    "ために作ったものです。\n"
    "\n"
    "■使い方\n"
    "\n"
    "　ウィンドウは上下に分かれています。上の欄がローマ字エディタ、下の欄がひらがなビューアです"
    "。"
    "上の欄にローマ字を入力すると、下の欄にひらがなで表示されます。\n"
    "\n"
    "■機能\n"
    "\n"
    "(1) ローマ字をひらがなに変換\n"
    "　入力したローマ字は、すぐにひらがなに変換して表示します。テキストファイルを開いたり、"
    "保存したりすることもできます。\n"
    "　変換の仕方は決まっていて、変更できません。たとえば「konnichiha」も「konnnichiha」も"
    "「こんにちは」に、「kan'i」は「かん'い」になります。\n"
    "　下の欄のひらがなは編集できません。ローマ字以外の文字は変換しません。\n"
    "\n"
    "(2) ひらがなをテキストファイルに保存\n"
    "　「ファイル」メニューの「ひらがな変換して保存」で、下の欄に表示されているひらがなを"
    "テキストファイルとして保存できます。\n"
    "\n"
    "(3) 完全に変換できない単語は変換しない\n"
    "　「設定」メニューの「完全に変換できない単語は変換しない」をオンにすると、ひらがなに完全に"
    "は"
    "変換できない単語を、入力したローマ字のまま表示します。オフにすると、そのような単語は"
    "ローマ字とひらがなが混ざって表示されます。たとえば「Los Angels」は、オンのときは"
    "「Los Angels」のまま、オフのときは「LおS あんげLS」になります。初期設定はオンです。\n"
    "　単語の区切りは、スペース、改行、コンマ「,」、かっこ「(」と「)」です。"
    "区切りは変更できません。\n"
    "\n"
    "■使用条件\n"
    "\n"
    "　Kotoami はフリーソフトウェアです。自由に再配布することができます。\n"
    "　Kotoami を使用したことによって生じたいかなる損害についても、作者および ORVEK は"
    "一切の責任を負いません。\n");

// The whole string is also the key of its translation, so changing even one character here makes
// the lookup miss and the dialog show this source text until the catalogue follows.
const char* const kDonationSource =
    QT_TRANSLATE_NOOP("FixedTexts",
                      "■募金のお願い\n"
                      "\n"
                      "　Kotoami はフリーソフトウェアです。どなたでも無料でお使いいただけます。\n"
                      "　Kotoami がお役に立ちましたら、これからの開発と保守のために、ORVEK への"
                      "ご支援をお願いいたします。金額の大小は問いません。\n"
                      "　ご支援いただかなくても、Kotoami の機能はすべてお使いいただけます。\n"
                      "\n"
                      "■ご支援の方法\n"
                      "\n"
                      "　ご支援の方法は、ORVEK のホームページでご案内しています。"
                      "下のボタンを押すと、ブラウザでホームページを開きます。\n"
                      "　%1"
                      "\n"
                      "\n"
                      "■お問い合わせ\n"
                      "\n"
                      "　ご不明な点は、電子メールでお問い合わせください。\n"
                      "　E-mail:%2\n");

// Meant for text with bare LF: an existing CR LF would become CR CR LF, so apply it once only.
QString WithCrLf(QString text) {
    text.replace(QLatin1String("\n"), QLatin1String("\r\n"));
    return text;
}

// The two-argument arg() fills both places in one pass, so a percent sequence inside the address,
// such as %20, is left as it is.
QString DonationFrom(const QString& source) {
    return WithCrLf(source.arg(QString::fromUtf8(kotoami::build::kHomePageUrl),
                               QString::fromUtf8(kotoami::build::kContactEmail)));
}

}  // namespace

// Made before main runs, when no translator is installed yet, so these use the source strings
// directly.
const QString g_strProgramInfoText = WithCrLf(QString::fromUtf8(kProgramInfoSource));
const QString g_strDonationText = DonationFrom(QString::fromUtf8(kDonationSource));

QString ProgramInfoText() {
    return WithCrLf(QCoreApplication::translate("FixedTexts", kProgramInfoSource));
}

QString DonationText() {
    return DonationFrom(QCoreApplication::translate("FixedTexts", kDonationSource));
}
