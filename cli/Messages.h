#pragma once
// The filter's texts in the user's language, through gettext (glibc's). The source texts are
// English and stand in the code, marked for the catalogue: translate("kotoami-convert", "...")
// where a text is shown, QT_TRANSLATE_NOOP("kotoami-convert", "...") in a table (translated
// where it is shown). The translations are the context "kotoami-convert" of the catalogues in
// res/translations (Japanese: kotoami-convert_ja.ts); the build makes
// share/locale/<language>/LC_MESSAGES/kotoami-convert.mo of each (res/README.md).

#include <initializer_list>
#include <string>
#include <string_view>

// Marks a text for the catalogue without translating it (lupdate reads the mark).
#ifndef QT_TRANSLATE_NOOP
#define QT_TRANSLATE_NOOP(context, text) text
#endif

namespace kotoami::cli {

// The gettext domain, the name of the .mo files.
inline constexpr const char* kTextDomain = "kotoami-convert";

// The translation of text in the messages' language: text itself in English, or where the
// catalogue has none. context is always "kotoami-convert" (it names the catalogue's context).
const char* translate(const char* context, const char* text);

// text with each %1, %2, ... replaced by the argument of that number (1 the first).
std::string Arg(std::string_view text, std::initializer_list<std::string_view> args);

// Whether the filter speaks Japanese: the first of LANGUAGE (its first entry), LC_ALL,
// LC_MESSAGES and LANG that is set and not empty decides, Japanese when it names Japanese
// ("ja", "ja_JP.UTF-8"), English otherwise (C and POSIX included). Null stands for unset.
bool ChoosesJapanese(const char* language, const char* lcAll, const char* lcMessages,
                     const char* lang);

// Chooses the language from this process's environment and, for Japanese, binds the catalogue
// found in localeDir (<localeDir>/ja/LC_MESSAGES/kotoami-convert.mo), written out in UTF-8.
// Called once, by main, before any text is shown.
void InitMessages(const std::string& localeDir);

// Where the catalogues are: share/locale beside the folder of the running program
// (<prefix>/bin/kotoami-convert finds <prefix>/share/locale, and the build tree its own), else
// the folder the build was configured to install them in.
std::string DefaultLocaleDir();

}  // namespace kotoami::cli
