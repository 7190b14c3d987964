#pragma once
// Helpers for GUI tests that run under the main of GuiTestMain.cpp.

#include <QString>

// The private settings folder of this test process (XDG_CONFIG_HOME).
QString TestConfigHome();
// The file in which the profile "ORVEK Kotoami" / "Kotoami" is stored.
QString TestSettingsFile();
// Removes every stored setting, so that the next start sees a first start.
void ResetTestSettings();
