#include "CKotoamiDoc.h"

#include "CEditView.h"

IMPLEMENT_DYNCREATE(CKotoamiDoc)

CKotoamiDoc::CKotoamiDoc() = default;
CKotoamiDoc::~CKotoamiDoc() = default;

bool CKotoamiDoc::OnNewDocument() {
    if (!CDocument::OnNewDocument()) return false;
    if (CEditView* view = GetEditView()) {
        view->SetLineEnd(LineEnd::CrLf);
        view->SetText(QString());
    }
    return true;
}

CEditView* CKotoamiDoc::GetEditView() const { return dynamic_cast<CEditView*>(GetFirstView()); }
