#pragma once
// The dialog templates of the program and the identifiers of their controls.

#include "CDialog.h"
#include "Resource.h"  // IDD_ABOUTBOX, IDD_DONATION, IDD_PROGRAM_INFO and the IDC_ controls

// The template with this identifier, or null when the program has none. Built on first use.
const DlgTemplate* FindDialogTemplate(int nIDTemplate);
