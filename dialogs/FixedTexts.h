#pragma once
// The two long texts of the Help dialogs, built when the program starts and never changed.
// Lines end with CR LF; headings begin with "■", paragraphs are indented with U+3000.

#include <QString>

extern const QString g_strProgramInfoText;
extern const QString g_strDonationText;
