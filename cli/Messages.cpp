#include "Messages.h"

#include <libintl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <clocale>
#include <cstdlib>
#include <cstring>
#include <string>

namespace kotoami::cli {

namespace {

bool g_japanese = false;

// The language of a locale or LANGUAGE entry: "ja" of "ja_JP.UTF-8@x".
std::string_view LanguageOf(std::string_view name) {
    return name.substr(0, name.find_first_of("_.@"));
}

bool IsFolder(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

const char* translate(const char* /*context*/, const char* text) {
    if (!g_japanese) return text;
    // The catalogue is made from Qt Linguist's files: its keys carry the context as
    // "context|" (msgctxt), joined to the text by the byte 4, as gettext keys messages with a
    // context.
    std::string key = std::string(kTextDomain) + "|\004" + text;
    const char* found = ::dgettext(kTextDomain, key.c_str());
    return std::strcmp(found, key.c_str()) == 0 ? text : found;
}

std::string Arg(std::string_view text, std::initializer_list<std::string_view> args) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '%' && i + 1 < text.size() && text[i + 1] >= '1' && text[i + 1] <= '9') {
            const auto n = static_cast<std::size_t>(text[i + 1] - '1');
            if (n < args.size()) {
                out.append(*(args.begin() + n));
                ++i;
                continue;
            }
        }
        out += c;
    }
    return out;
}

bool ChoosesJapanese(const char* language, const char* lcAll, const char* lcMessages,
                     const char* lang) {
    if (language && *language) {
        // The first entry of the list that names something ("ja:en", ":ja").
        std::string_view list(language);
        while (!list.empty() && list.front() == ':') list.remove_prefix(1);
        if (!list.empty()) return LanguageOf(list.substr(0, list.find(':'))) == "ja";
    }
    for (const char* value : {lcAll, lcMessages, lang})
        if (value && *value) return LanguageOf(value) == "ja";
    return false;
}

void InitMessages(const std::string& localeDir) {
    g_japanese = ChoosesJapanese(std::getenv("LANGUAGE"), std::getenv("LC_ALL"),
                                 std::getenv("LC_MESSAGES"), std::getenv("LANG"));
    // The system's own messages (strerror) in the user's locale as well.
    std::setlocale(LC_MESSAGES, "");
    std::setlocale(LC_CTYPE, "");
    if (!g_japanese) return;
    // glibc looks a message up in the languages of LANGUAGE, and ignores it under the C locale:
    // Japanese is asked for by name, under a locale that is not C where it would be, so that the
    // choice above holds whichever locales the system has.
    ::setenv("LANGUAGE", "ja", 1);
    const char* messages = std::setlocale(LC_MESSAGES, nullptr);
    if (!messages || std::strcmp(messages, "C") == 0 || std::strcmp(messages, "POSIX") == 0)
        std::setlocale(LC_MESSAGES, "C.UTF-8");
    const char* ctype = std::setlocale(LC_CTYPE, nullptr);
    if (!ctype || std::strcmp(ctype, "C") == 0 || std::strcmp(ctype, "POSIX") == 0)
        std::setlocale(LC_CTYPE, "C.UTF-8");
    ::bindtextdomain(kTextDomain, localeDir.c_str());
    ::bind_textdomain_codeset(kTextDomain, "UTF-8");
}

std::string DefaultLocaleDir() {
    char path[4096];
    const ssize_t n = ::readlink("/proc/self/exe", path, sizeof path - 1);
    if (n > 0) {
        std::string program(path, static_cast<std::size_t>(n));
        const std::size_t slash = program.rfind('/');
        if (slash != std::string::npos) {
            const std::string bin = program.substr(0, slash);
            const std::size_t up = bin.rfind('/');
            const std::string dir =
                (up == std::string::npos ? std::string(".") : bin.substr(0, up)) + "/share/locale";
            if (IsFolder(dir)) return dir;
        }
    }
    return KOTOAMI_LOCALE_DIR;
}

}  // namespace kotoami::cli
