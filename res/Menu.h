#pragma once
// The main menu and the accelerator table of IDR_MAINFRAME as data: one row per menu item and
// one row per key, in the order of the resource. The framework builds the menu bar and the keys
// from these rows (framework/MenuBuilder.h).

#include <QKeySequence>
#include <QString>
#include <span>

#include "Resource.h"

// Item flags, as in a menu resource.
enum : unsigned {
    MF_POPUP = 0x0010,    // the row opens a popup; the rows after it are its items
    MF_GRAYED = 0x0001,   // shown disabled until an update handler says otherwise
    MF_CHECKED = 0x0008,  // shown checked until an update handler says otherwise
    MF_END = 0x0080,      // the last item of its popup (or the last popup of the bar)
    MF_SEPARATOR = 0x0800,
};

struct MenuRow {
    unsigned flags;        // MF_* above
    UINT id;               // command of an item; 0 for popups and separators
    const char* label;     // UTF-8, "&" before the mnemonic; nullptr for a separator (MenuRowText)
    const char* shortcut;  // shortcut text drawn right-aligned after a TAB; nullptr for none
    // A key of the platform's (Qt's standard keys): its text is the shortcut text when shortcut
    // is nullptr.
    QKeySequence::StandardKey standardKey = QKeySequence::UnknownKey;
};

// Accelerator flags, as in an accelerator resource.
enum : unsigned {
    FVIRTKEY = 0x01,
    FSHIFT = 0x04,
    FCONTROL = 0x08,
    FALT = 0x10,
};

struct AccelRow {
    int key;         // Qt::Key value of the virtual key; 0 for a standard key
    unsigned flags;  // FVIRTKEY plus FSHIFT / FCONTROL / FALT
    UINT command;
    // A row of 0 and 0: every key that the platform binds to this standard key.
    QKeySequence::StandardKey standardKey = QKeySequence::UnknownKey;
};

std::span<const MenuRow> MainMenuRows();    // IDR_MAINFRAME menu
std::span<const AccelRow> MainAccelRows();  // IDR_MAINFRAME accelerators

// The text of a menu item in the interface language, the shortcut text after a TAB (of a
// standard key, once a QGuiApplication exists); empty for a separator. Labels are the source texts
// of the "Menu" context of the translation.
QString MenuRowText(const MenuRow& row);
