#pragma once
// Keeps the romaji editor and the hiragana viewer together as one view. The conversion keeps
// every line break, so the panes' lines correspond one to one; within a line held as several
// chunks, blocks correspond in proportion to their place in the line.
//   - The viewer shows the line of the editor's caret at the height at which the editor shows it,
//     as far as the viewer's lines allow and always in sight, whenever the caret moves, the text
//     changes or the editor scrolls; while the caret is out of the editor's view, the viewer
//     shows the editor's top line at its top.
//   - Scrolling the viewer by hand (wheel, scroll bar, keys while it has the focus) scrolls the
//     editor to the same top line.
//   - A click in the viewer puts the editor's caret at the start of the romaji of the syllable
//     clicked, and the editor shows that line at the height of the click.

#include <QObject>
#include <utility>

class CFirstView;
class CKotoamiView;
class QPoint;
class QWidget;

class CPaneFollower : public QObject {
public:
    CPaneFollower(CFirstView& editor, CKotoamiView& viewer);
    // Before the panes go: it watches them no longer.
    ~CPaneFollower() override;

    // The viewer to the editor's caret line (or top line), as above.
    void Follow();
    // The editor to the viewer's top line (after the viewer scrolled to a match).
    void FollowViewerTop();
    // Selects in the viewer what the editor's selection converted to, syllable for syllable.
    void SelectInViewer();
    // What Copy Hiragana copies, as positions of the viewer's text: from the start of the first
    // word that the active pane's selection touches to the end of the last one (the editor's
    // selection taken in the viewer's text); the whole text without a selection.
    std::pair<int, int> HiraganaToCopy(bool viewerActive) const;

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    // The editor to the viewer's top line at block viewerTop.
    void FollowViewer(int viewerTop);
    // The click at point (viewport coordinates of the viewer).
    void OnViewerClick(const QPoint& point);

    CFirstView& m_editor;
    CKotoamiView& m_viewer;
    QWidget* m_pViewport;  // the viewer's, whose mouse events tell a click
    bool m_bBusy = false;  // while one pane is brought to the other
    bool m_bPressed = false;
};
