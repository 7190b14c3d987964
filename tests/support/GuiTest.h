#pragma once
// Helpers for GUI tests that run under the main of GuiTestMain.cpp.

#include <gtest/gtest.h>

#include <QAction>
#include <QObject>
#include <QPalette>
#include <QString>
#include <QWidget>
#include <QWindow>

// The private settings folder of this test process (XDG_CONFIG_HOME).
QString TestConfigHome();
// The file in which the profile "ORVEK Kotoami" / "Kotoami" is stored.
QString TestSettingsFile();
// Removes every stored setting, so that the next start sees a first start.
void ResetTestSettings();

// Triggers the action of a command by its identifier name (e.g. "ID_FILE_SAVE") as a menu choice
// would; a name the frame has no action for fails the test.
inline void TriggerCommand(QObject* frame, const char* name) {
    QAction* action = frame->findChild<QAction*>(QString::fromLatin1(name));
    ASSERT_NE(action, nullptr) << name;
    action->trigger();
}

// The caption as the window system shows it: Qt's "[*]" placeholder resolved ("*" while the
// window is modified, nothing otherwise).
inline QString ShownTitle(QWidget* window) {
    window->winId();  // the window's handle holds the title as shown
    return window->windowHandle() ? window->windowHandle()->title() : QString();
}

// A dark palette, as a dark desktop theme gives it: dark grey windows, a darker base for text
// fields, light text.
inline QPalette DarkPalette() {
    QPalette dark;
    dark.setColor(QPalette::Window, QColor(0x35, 0x35, 0x35));
    dark.setColor(QPalette::WindowText, QColor(0xee, 0xee, 0xee));
    dark.setColor(QPalette::Base, QColor(0x1e, 0x1e, 0x1e));
    dark.setColor(QPalette::Text, QColor(0xee, 0xee, 0xee));
    return dark;
}
