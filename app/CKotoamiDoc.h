#pragma once
// The document: its text lives in the romaji editor, its first view.

#include "CDocument.h"
#include "CObject.h"

class CEditView;

class CKotoamiDoc : public CDocument {
    DECLARE_DYNCREATE(CKotoamiDoc)

public:
    CKotoamiDoc();
    ~CKotoamiDoc() override;

    // The base's new state, then an empty editor with CR LF line breaks.
    bool OnNewDocument() override;

    // The head of the view list, the romaji editor.
    CEditView* GetEditView() const;
};
