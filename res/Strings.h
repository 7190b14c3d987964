#pragma once
// The string table: the program's own strings and the framework's standard strings that the
// program shows, each with its identifier. Texts are UTF-8 exactly as shown (half-width katakana
// included); the program converts them where it needs code page 932 bytes.

#include <QString>

#include "Resource.h"

constexpr UINT AFX_IDS_APP_TITLE = 57344;
constexpr UINT AFX_IDS_OPENFILE = 61440;
constexpr UINT AFX_IDS_SAVEFILE = 61441;
constexpr UINT AFX_IDS_ALLFILTER = 61442;
constexpr UINT AFX_IDS_UNTITLED = 61443;
constexpr UINT AFX_IDS_UNNAMED_FILE = 61446;
constexpr UINT AFX_IDS_MEMORY_EXCEPTION = 61475;
constexpr UINT AFX_IDP_FAILED_TO_OPEN_DOC = 61697;
constexpr UINT AFX_IDP_FAILED_TO_SAVE_DOC = 61698;
constexpr UINT AFX_IDP_ASK_TO_SAVE = 61699;
constexpr UINT AFX_IDP_FAILED_TO_CREATE_DOC = 61700;
constexpr UINT AFX_IDP_FILE_TOO_LARGE = 61701;
constexpr UINT AFX_IDP_FAILED_TO_START_PRINT = 61702;
constexpr UINT AFX_IDP_UNREG_DONE = 61707;
constexpr UINT AFX_IDP_FAILED_INVALID_FORMAT = 61728;
constexpr UINT AFX_IDP_FILE_NONE = 61856;  // file-error causes 0..14 follow: 61856 + cause

// The text of a string; empty when the table has no such string (test with HasString).
QString LoadString(UINT id);
bool HasString(UINT id);

// Field n (0-based) of the newline-separated document-template string 128.
QString DocTemplateField(int n);
