#pragma once
// The find bar under the panes, as text editors have it: what to find, Match case (off: upper
// and lower case match alike), Previous and Next, which wrap round the text's ends with a note
// in the bar; with Replace also what to put in its place, Replace and Replace All. Escape closes
// it and gives the focus back to the pane. It searches the pane that was active when it was
// opened or last had the focus: the romaji, or the hiragana when that was the viewer. Replace
// works on the romaji only: opened for it, the bar searches the editor.
//
// Replace All is one edit: one change of the text, one conversion, one step of Undo. When its
// result would take the text past the editor's input limit, it replaces nothing and says so;
// so does Replace.

#include <QWidget>

class CEditView;
class CFirstView;
class CFrameWnd;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

class CFindBar : public QWidget {
    Q_OBJECT

public:
    CFindBar(CFrameWnd& frame, CFirstView& editor, CEditView& viewer, QWidget* parent);

    // Shows the bar (with the replace row when replace is set), the active pane's selection of
    // one line as what to find, the focus in the find field.
    void Open(bool replace);
    // The next (previous) match in the pane searched; opens the bar when there is nothing to
    // find yet. False when nothing was found.
    bool FindNext(bool forward);
    // Replace and Replace All as their buttons do.
    void Replace();
    void ReplaceAll();
    void Close();

    // The note shown in the bar (a wrap round the end, nothing found, a refusal); empty for none.
    QString Note() const;
    QLineEdit* FindField() const { return m_pFind; }
    QLineEdit* ReplaceField() const { return m_pReplace; }
    QCheckBox* MatchCase() const { return m_pMatchCase; }

signals:
    // A match was selected in view.
    void Found(CEditView* view);

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    // The pane searched: the editor while replacing, else the pane last active.
    CEditView& Target() const;
    // Searches from the selection: forward from its end (from its start while typing what to
    // find, so that the match grows), backward from its start; wraps round once.
    bool Search(bool forward, bool fromSelectionStart);
    void SetNote(const QString& note, bool warning = false);
    void UpdateLabels();

    CFrameWnd& m_frame;
    CFirstView& m_editor;
    CEditView& m_viewer;
    bool m_bReplacing = false;
    QLabel* m_pFindLabel = nullptr;
    QLineEdit* m_pFind = nullptr;
    QCheckBox* m_pMatchCase = nullptr;
    QPushButton* m_pPrevious = nullptr;
    QPushButton* m_pNext = nullptr;
    QLabel* m_pNote = nullptr;
    QWidget* m_pReplaceRow = nullptr;
    QLineEdit* m_pReplace = nullptr;
    QPushButton* m_pReplaceOne = nullptr;
    QPushButton* m_pReplaceAll = nullptr;
};
