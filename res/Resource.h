#pragma once
// The identifiers of commands and resources. The program's own commands have the values it was
// built with; the framework's standard identifiers keep their standard values.

using UINT = unsigned int;

// Resources
constexpr UINT IDR_MAINFRAME = 128;
constexpr UINT IDD_ABOUTBOX = 100;
constexpr UINT IDD_DONATION = 130;
constexpr UINT IDD_PROGRAM_INFO = 131;
constexpr UINT IDC_DONATION_TEXT = 1002;
constexpr UINT IDC_HOMEPAGE = 1003;
constexpr UINT IDC_PROGRAM_INFO_TEXT = 1004;

// The program's commands
constexpr UINT ID_FILE_SAVE_HIRAGANA = 32771;
constexpr UINT ID_WORDCHK = 32773;
constexpr UINT ID_DONATION = 32775;
constexpr UINT ID_PROGRAM_INFO = 32776;
// Commands beyond the original program's: the marks on what stayed as typed
constexpr UINT ID_EDIT_NEXT_UNCONVERTED = 32777;
constexpr UINT ID_EDIT_PREV_UNCONVERTED = 32778;
constexpr UINT ID_MARK_UNCONVERTED = 32779;
// Printing of the viewer's hiragana
constexpr UINT ID_FILE_PRINT_HIRAGANA = 32785;
// Find and the copy of the hiragana
constexpr UINT ID_EDIT_FIND_NEXT = 32790;
constexpr UINT ID_EDIT_FIND_PREV = 32791;
constexpr UINT ID_EDIT_COPY_HIRAGANA = 32792;

// The framework's commands
constexpr UINT ID_FILE_NEW = 57600;
constexpr UINT ID_FILE_OPEN = 57601;
constexpr UINT ID_FILE_CLOSE = 57602;
constexpr UINT ID_FILE_SAVE = 57603;
constexpr UINT ID_FILE_SAVE_AS = 57604;
constexpr UINT ID_FILE_PRINT = 57607;
constexpr UINT ID_FILE_PRINT_DIRECT = 57608;
constexpr UINT ID_FILE_MRU_FILE1 = 57616;
constexpr UINT ID_FILE_MRU_FILE16 = 57631;
constexpr UINT ID_EDIT_COPY = 57634;
constexpr UINT ID_EDIT_CUT = 57635;
constexpr UINT ID_EDIT_FIND = 57636;
constexpr UINT ID_EDIT_PASTE = 57637;
constexpr UINT ID_EDIT_REPLACE = 57641;
constexpr UINT ID_EDIT_SELECT_ALL = 57642;
constexpr UINT ID_EDIT_UNDO = 57643;
constexpr UINT ID_EDIT_REDO = 57644;
constexpr UINT ID_APP_ABOUT = 57664;
constexpr UINT ID_APP_EXIT = 57665;
constexpr UINT ID_NEXT_PANE = 57680;
constexpr UINT ID_PREV_PANE = 57681;

// Pane identifiers of the splitter
constexpr UINT AFX_IDW_PANE_FIRST = 59648;

// The name of a command identifier ("ID_WORDCHK"); "ID_FILE_MRU_FILE3" and so on for the
// recent-file range; empty for a value that names no command.
const char* CommandName(UINT id);
