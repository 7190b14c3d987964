#include "CException.h"

#include <cstdio>
#include <new>

#include "Strings.h"
#include "UserPrompt.h"

void CMemoryException::ReportError() const {
    AfxMessageBox(LoadString(AFX_IDS_MEMORY_EXCEPTION), MsgButtons::Ok, MsgIcon::Exclamation,
                  /*systemModal=*/true);
}

void AfxReportCurrentException() {
    try {
        throw;
    } catch (const CException& e) {
        e.ReportError();
    } catch (const std::bad_alloc&) {
        CMemoryException().ReportError();
    } catch (const std::exception& e) {
        // Not a failure the framework knows how to tell the user; keep the program going.
        std::fprintf(stderr, "kotoami: unexpected failure: %s\n", e.what());
    } catch (...) {
        std::fprintf(stderr, "kotoami: unexpected failure\n");
    }
}
