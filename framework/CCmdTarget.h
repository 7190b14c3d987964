#pragma once
// Command routing in the manner of the Windows framework's message maps.
//
// A class that takes commands derives from CCmdTarget and states its message map in its
// constructor, one line per entry (MapCommand, MapUpdate, and their Range forms). Entries of a
// derived class are registered after those of its base and win over them. A command is routed
// active view -> its document -> frame -> application (CFrameWnd::OnCmdMsg); the first target
// with an entry handles it. Update handlers set the enabled state and the check mark of the menu
// item or key through CCmdUI; a command that has a handler but no update handler is enabled, one
// that has neither is disabled.

#include <QString>
#include <functional>
#include <vector>

#include "CObject.h"
#include "Resource.h"

class QAction;
class QMenu;

// The state of one command's user-interface element, as update handlers set it.
class CCmdUI {
public:
    explicit CCmdUI(UINT id) : m_nID(id) {}

    void Enable(bool on = true) { m_bEnabled = on; }
    void SetCheck(int check = 1) { m_nCheck = check; }
    void SetText(const QString& text) {
        m_strText = text;
        m_bTextSet = true;
    }

    UINT m_nID;
    bool m_bEnabled = true;
    int m_nCheck = -1;  // -1: no handler said anything; 0 or 1 otherwise
    QString m_strText;
    bool m_bTextSet = false;
    // Set when the update is for a menu item: the popup and the item's action. The recent-file
    // update handler inserts its entries around m_pAction.
    QMenu* m_pMenu = nullptr;
    QAction* m_pAction = nullptr;
};

enum CmdCode {
    CN_COMMAND,            // carry the command out
    CN_UPDATE_COMMAND_UI,  // run the update handler
    CN_COMMAND_PROBE,      // only ask whether a command handler exists
};

class CCmdTarget : public CObject {
public:
    virtual ~CCmdTarget() = default;
    CCmdTarget() = default;
    CCmdTarget(const CCmdTarget&) = delete;
    CCmdTarget& operator=(const CCmdTarget&) = delete;

    // Looks the command up in this target's own map and handles it (or updates pCmdUI, or just
    // answers). True when an entry was found. Routing classes extend this with their route.
    virtual bool OnCmdMsg(UINT nID, CmdCode nCode, CCmdUI* pCmdUI);

protected:
    template <class T>
    void MapCommand(UINT id, void (T::*handler)()) {
        T* self = static_cast<T*>(this);
        m_messageMap.push_back(
            {id, id, false, [self, handler](UINT, CCmdUI*) { (self->*handler)(); }});
    }
    template <class T>
    void MapCommandRange(UINT first, UINT last, void (T::*handler)(UINT)) {
        T* self = static_cast<T*>(this);
        m_messageMap.push_back(
            {first, last, false, [self, handler](UINT id, CCmdUI*) { (self->*handler)(id); }});
    }
    template <class T>
    void MapUpdate(UINT id, void (T::*handler)(CCmdUI*)) {
        T* self = static_cast<T*>(this);
        m_messageMap.push_back(
            {id, id, true, [self, handler](UINT, CCmdUI* ui) { (self->*handler)(ui); }});
    }
    template <class T>
    void MapUpdateRange(UINT first, UINT last, void (T::*handler)(CCmdUI*)) {
        T* self = static_cast<T*>(this);
        m_messageMap.push_back(
            {first, last, true, [self, handler](UINT, CCmdUI* ui) { (self->*handler)(ui); }});
    }
    // An entry from any callable, for handlers that are not members.
    void MapCommandFn(UINT id, std::function<void()> fn);
    void MapUpdateFn(UINT id, std::function<void(CCmdUI*)> fn);

private:
    struct Entry {
        UINT first;
        UINT last;
        bool update;
        std::function<void(UINT, CCmdUI*)> fn;
    };
    std::vector<Entry> m_messageMap;
};
