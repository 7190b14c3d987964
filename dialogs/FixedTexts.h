#pragma once
// The two long texts of the Help dialogs, built when the program starts and never changed.
// Lines end with CR LF; headings begin with "■", paragraphs are indented with U+3000.

#include <QString>

// The texts as written (Japanese), built when the program starts.
extern const QString g_strProgramInfoText;
extern const QString g_strDonationText;

// The same texts in the interface language (Translation.h), as the dialogs show them.
QString ProgramInfoText();
QString DonationText();
