/*
 * Finds the entry that answers a command id and runs it; commands and updates share one list,
 * which the Map functions fill.
 */
#include "CCmdTarget.h"

bool CCmdTarget::OnCmdMsg(UINT nID, CmdCode nCode, CCmdUI* pCmdUI) {
    const bool wantUpdate = nCode == CN_UPDATE_COMMAND_UI;
    // Derived classes register after their bases: search from the back so that they win.
    for (auto it = m_messageMap.rbegin(); it != m_messageMap.rend(); ++it) {
        // A probe matches command entries, as CN_COMMAND does, and returns true without running
        // the handler.
        if (nID < it->first || nID > it->last || it->update != wantUpdate) continue;
        if (nCode != CN_COMMAND_PROBE) it->fn(nID, pCmdUI);
        return true;
    }
    return false;
}

void CCmdTarget::MapCommandFn(UINT id, std::function<void()> fn) {
    m_messageMap.push_back({id, id, false, [fn = std::move(fn)](UINT, CCmdUI*) { fn(); }});
}

void CCmdTarget::MapUpdateFn(UINT id, std::function<void(CCmdUI*)> fn) {
    m_messageMap.push_back({id, id, true, [fn = std::move(fn)](UINT, CCmdUI* ui) { fn(ui); }});
}
