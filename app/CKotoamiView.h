#pragma once
// The hiragana viewer, the lower pane: read-only (and drawn so, on the palette's window colour),
// shows the converted text that the romaji editor hands it. The user can scroll, select and copy;
// typing, Cut, Paste and Undo change nothing, and the program's updates leave no undo history.
//
// An update replaces only the part of the text that differs from what the viewer showed, so
// that a keystroke in a long text costs layout work for the changed lines alone, and the viewer
// stays where the user scrolled it; the selection stays on the text that did not change.

#include <QString>
#include <functional>
#include <string_view>

#include "CEditView.h"
#include "CObject.h"
#include "CString.h"

class CKotoamiView : public CEditView {
    DECLARE_DYNCREATE(CKotoamiView)

public:
    CKotoamiView();
    ~CKotoamiView() override;

    // Makes the converted text (with the characters behind its stand-ins) the whole text.
    void SetHiragana(const kotoami::CString& text, std::u32string_view standIns = {});
    // Makes the control text the whole text, replacing only what differs from the current one;
    // the scroll position is kept.
    void ShowText(const QString& controlText);
    // Shows text in place of the viewer's text between from and to, as ShowText would show the
    // spliced text. False, with nothing changed, when the viewer does not hold the text that the
    // positions refer to (ShowText the whole text then).
    bool ShowEdit(int from, int to, const QString& text);
    // Whether the program is changing the text (and the scroll position kept across it).
    bool IsShowing() const { return m_bShowing; }

    // Called after a key scrolled the viewer (its scroll bar says nothing of such a scroll).
    void SetScrolledByKeyFn(std::function<void()> fn) { m_fnScrolledByKey = std::move(fn); }

protected:
    void keyPressEvent(QKeyEvent* e) override;
    // Any change but ShowText's own leaves the remembered text behind.
    void OnTextChange(int position, int removed, int added) override;

private:
    // Replaces the shown text between from and to (those of m_strShown) by text[prefix, size -
    // suffix) where text[0, prefix) and the last suffix units equal what stands around there.
    void Replace(int from, int to, const QString& text);

    // The viewer's text as last shown, to compare the next text with; m_bShownValid turns false
    // when anything else changes the document.
    QString m_strShown;
    bool m_bShownValid = false;
    bool m_bShowing = false;
    std::function<void()> m_fnScrolledByKey;
};

extern CKotoamiView* g_pKotoamiView;
