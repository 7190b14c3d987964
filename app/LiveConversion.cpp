#include "LiveConversion.h"

#include <algorithm>
#include <utility>

#include "TextBridge.h"

namespace {

kotoami::ConvertRules Rules() {
    kotoami::ConvertRules rules;
    rules.nulIsBoundary = true;  // a 0 byte splits the text; each side converts on its own
    return rules;
}

QStringView View(std::u16string_view text) {
    return QStringView(text.data(), static_cast<qsizetype>(text.size()));
}

std::u16string Utf16(QStringView text) {
    return std::u16string(reinterpret_cast<const char16_t*>(text.utf16()),
                          static_cast<std::size_t>(text.size()));
}

// The editor's control text as the engine reads it.
class ControlTextForm : public kotoami::Utf16Form {
public:
    std::size_t Character(std::u16string_view text, std::size_t i, unsigned char bytes[2],
                          std::size_t& count) const override {
        int n = 0;
        const qsizetype units =
            EngineCharOfControlText(View(text), static_cast<qsizetype>(i), bytes, n);
        count = static_cast<std::size_t>(n);
        return static_cast<std::size_t>(units);
    }
    void ToEngine(std::u16string_view text, kotoami::EngineText& out) const override {
        out = EngineTextFromControlText(View(text));
    }
    std::u16string FromEngine(std::string_view bytes, std::u32string_view standIns) const override {
        return Utf16(ControlTextFromEngine(bytes, standIns));
    }
};

const ControlTextForm& Form() {
    static const ControlTextForm form;
    return form;
}

// The editor's text, read in ranges: a megabyte is never copied for a keystroke.
class EditorText : public kotoami::EditedText {
public:
    explicit EditorText(const CEditView& editor) : m_editor(editor) {}
    std::size_t Length() const override { return static_cast<std::size_t>(m_editor.TextLength()); }
    std::u16string Range(std::size_t from, std::size_t to) const override {
        if (from == 0 && to == Length()) return Utf16(m_editor.GetText());
        return Utf16(m_editor.GetTextRange(static_cast<int>(from), static_cast<int>(to)));
    }

private:
    const CEditView& m_editor;
};

std::vector<TextMark> Marks(const std::vector<kotoami::TextSpan>& spans) {
    std::vector<TextMark> marks;
    marks.reserve(spans.size());
    for (const kotoami::TextSpan& s : spans)
        marks.push_back({static_cast<int>(s.from), static_cast<int>(s.to)});
    return marks;
}

void TakeMarks(kotoami::LiveSegments::Change& change, CLiveConversion::MarksEdit& marks) {
    marks.editorFrom = static_cast<int>(change.editorMarks.span.from);
    marks.editorTo = static_cast<int>(change.editorMarks.span.to);
    marks.editor = Marks(change.editorMarks.marks);
    marks.viewerFrom = static_cast<int>(change.viewerMarks.span.from);
    marks.viewerTo = static_cast<int>(change.viewerMarks.span.to);
    marks.viewer = Marks(change.viewerMarks.marks);
}

}  // namespace

CLiveConversion::CLiveConversion() : m_segments(Form()) {}

std::vector<TextMark> CLiveConversion::MarksOf(QStringView text,
                                               const std::vector<kotoami::UnconvertedRange>& ranges,
                                               bool output) {
    return Marks(kotoami::SpansOfRanges(Form(), Utf16(text), ranges, output));
}

void CLiveConversion::Convert(const CEditView& editor, int nWordChk, kotoami::CString& out,
                              std::u32string& standIns, QString& viewerText, MarksEdit& marks) {
    kotoami::LiveSegments::Change change;
    m_segments.Convert(EditorText(editor), nWordChk, Rules(), change);
    out = kotoami::CString(std::move(change.out));
    standIns = std::move(change.standIns);
    viewerText =
        QString::fromUtf16(change.viewer.data(), static_cast<qsizetype>(change.viewer.size()));
    TakeMarks(change, marks);
}

bool CLiveConversion::Update(const CEditView& editor, int from, int to, kotoami::CString& out,
                             std::u32string& standIns, ViewerEdit& viewer, MarksEdit& marks) {
    kotoami::LiveSegments::Change change;
    if (!m_segments.Update(EditorText(editor), static_cast<std::size_t>(std::max(0, from)),
                           static_cast<std::size_t>(std::max(0, to)), change))
        return false;
    const std::string& old = out.Bytes();
    std::string spliced;
    spliced.reserve(old.size() - (change.outTo - change.outFrom) + change.out.size());
    spliced.append(old, 0, change.outFrom)
        .append(change.out)
        .append(old, change.outTo, std::string::npos);
    out = kotoami::CString(std::move(spliced));
    standIns.replace(change.standInsFrom, change.standInsTo - change.standInsFrom, change.standIns);
    viewer.from = static_cast<int>(change.viewerFrom);
    viewer.to = static_cast<int>(change.viewerTo);
    viewer.text =
        QString::fromUtf16(change.viewer.data(), static_cast<qsizetype>(change.viewer.size()));
    TakeMarks(change, marks);
    return true;
}
