// The Unicode edges of the engine on any bytes.
//
// Shift-JIS: file bytes -> edit-control text -> bytes gives every byte back, except that a code
// of the NEC and IBM duplicate rows comes back as the one code the encoder uses for its
// character; the text then stays the same. The edit-control text goes through the engine's form
// and back unchanged.
// UTF-8: valid input comes back byte for byte through the engine's form, also after conversion
// in both modes (characters code page 932 lacks keep their places); invalid input is refused at
// its first bad byte, and everything before that byte is valid.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "CodePage.h"
#include "Codec.h"
#include "Converter.h"
#include "FastConverter.h"
#include "FuzzInput.h"

using namespace kotoami;
using fuzzing::Check;

namespace {

// Leads of the rows whose codes may come back as another code of the same character.
bool IsDuplicateRowLead(unsigned char lead) {
    return lead == 0x81 || lead == 0x87 || lead == 0xED || lead == 0xEE || lead >= 0xFA;
}

void ShiftJisRoundTrip(std::string_view bytes) {
    const std::u16string text = Cp932ToUtf16(bytes);
    std::size_t lost = 1;
    const std::string back = Utf16ToCp932(text, &lost);
    Check(lost == 0, "decoded Shift-JIS holds a character the encoder cannot hold");
    Check(back.size() == bytes.size(), "Shift-JIS round trip changed the length");
    Check(Cp932ToUtf16(back) == text, "Shift-JIS round trip changed the text");
    // Walk the characters: every difference is a whole duplicate code replaced by another.
    for (std::size_t i = 0; i < bytes.size();) {
        const auto lead = static_cast<unsigned char>(bytes[i]);
        const bool pair = i + 1 < bytes.size() && IsCp932LeadByte(lead) &&
                          IsCp932Char(lead, static_cast<unsigned char>(bytes[i + 1]));
        const std::size_t width = pair ? 2 : 1;
        if (bytes.compare(i, width, back, i, width) != 0) {
            Check(pair && IsDuplicateRowLead(lead), "Shift-JIS round trip changed a byte");
            Check(Cp932DecodePair(lead, static_cast<unsigned char>(bytes[i + 1])) ==
                      Cp932DecodePair(static_cast<unsigned char>(back[i]),
                                      static_cast<unsigned char>(back[i + 1])),
                  "a duplicate code came back as another character");
        }
        i += width;
    }

    EngineText engine;
    Utf16ToEngine(text, engine);
    Check(EngineToUtf16(engine.bytes, engine.standIns) == text,
          "edit-control text did not come back from the engine's form");
}

void Utf8RoundTrip(std::string_view utf8, int nWordChk) {
    EngineText engine;
    std::size_t bad = 0;
    if (!Utf8ToEngine(utf8, engine, bad)) {
        Check(bad < utf8.size(), "invalid UTF-8 reported past its end");
        EngineText prefix;
        std::size_t badPrefix = 0;
        Check(Utf8ToEngine(utf8.substr(0, bad), prefix, badPrefix),
              "the text before the first invalid byte was refused");
        return;
    }
    Check(EngineToUtf8(engine.bytes, engine.standIns) == utf8, "UTF-8 round trip lost bytes");

    // After conversion every stand-in is still there, in order, so the text around the
    // characters code page 932 lacks is converted and those characters come back as they were.
    const ConvertRules rules{.nulIsBoundary = true, .lfEndsWord = true};
    std::string converted;
    ConvertBytes(engine.bytes, nWordChk, rules, converted);
    std::size_t before = 0;
    std::size_t after = 0;
    for (const char c : engine.bytes) before += static_cast<unsigned char>(c) == kStandInByte;
    for (const char c : converted) after += static_cast<unsigned char>(c) == kStandInByte;
    Check(before == engine.standIns.size(), "stand-ins and kept characters differ in number");
    Check(after == before, "conversion created or dropped a stand-in");
    const std::string out = EngineToUtf8(converted, engine.standIns);
    EngineText again;
    Check(Utf8ToEngine(out, again, bad), "converted text is no valid UTF-8");
    Check(again.standIns == engine.standIns, "kept characters changed in conversion");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzing::FuzzInput input(data, size);
    const int nWordChk = input.Byte() & 1;
    const std::string_view text = input.Rest();
    ShiftJisRoundTrip(text);
    Utf8RoundTrip(text, nWordChk);
    return 0;
}
