#pragma once
// Removal of the application's settings, the work of the "/Unregister" switch: the settings file
// of the profile goes, and so does its organisation folder ("ORVEK Kotoami") when nothing else is
// left in it. The next start begins with the defaults.

class QSettings;

// Empties profile (so that nothing is written back later) and removes its file and then the
// folder if empty. True when no settings file is left, also when there was none to begin with.
bool RemoveProfile(QSettings& profile);
