/*
 * Gives the spelling of a command constant for its numeric id. Ids in the recent-file range take
 * their name from one table by offset, and the rest are found by a linear search of another; both
 * tables are constant, so the returned text stays valid for the whole run and must not be freed.
 */
#include "Resource.h"

namespace {

struct NameRow {
    UINT id;
    const char* name;
};

// clang-format off
constexpr NameRow kNames[] = {
    {ID_FILE_SAVE_HIRAGANA,     "ID_FILE_SAVE_HIRAGANA"},
    {ID_WORDCHK,                "ID_WORDCHK"},
    {ID_DONATION,               "ID_DONATION"},
    {ID_PROGRAM_INFO,           "ID_PROGRAM_INFO"},
    {ID_EDIT_NEXT_UNCONVERTED,  "ID_EDIT_NEXT_UNCONVERTED"},
    {ID_EDIT_PREV_UNCONVERTED,  "ID_EDIT_PREV_UNCONVERTED"},
    {ID_MARK_UNCONVERTED,       "ID_MARK_UNCONVERTED"},
    {ID_FILE_PRINT_HIRAGANA,    "ID_FILE_PRINT_HIRAGANA"},
    {ID_EDIT_FIND_NEXT,         "ID_EDIT_FIND_NEXT"},
    {ID_EDIT_FIND_PREV,         "ID_EDIT_FIND_PREV"},
    {ID_EDIT_COPY_HIRAGANA,     "ID_EDIT_COPY_HIRAGANA"},
    {ID_FILE_NEW,               "ID_FILE_NEW"},
    {ID_FILE_OPEN,              "ID_FILE_OPEN"},
    {ID_FILE_CLOSE,             "ID_FILE_CLOSE"},
    {ID_FILE_SAVE,              "ID_FILE_SAVE"},
    {ID_FILE_SAVE_AS,           "ID_FILE_SAVE_AS"},
    {ID_FILE_PRINT,             "ID_FILE_PRINT"},
    {ID_FILE_PRINT_DIRECT,      "ID_FILE_PRINT_DIRECT"},
    {ID_EDIT_COPY,              "ID_EDIT_COPY"},
    {ID_EDIT_CUT,               "ID_EDIT_CUT"},
    {ID_EDIT_FIND,              "ID_EDIT_FIND"},
    {ID_EDIT_PASTE,             "ID_EDIT_PASTE"},
    {ID_EDIT_REPLACE,           "ID_EDIT_REPLACE"},
    {ID_EDIT_SELECT_ALL,        "ID_EDIT_SELECT_ALL"},
    {ID_EDIT_UNDO,              "ID_EDIT_UNDO"},
    {ID_EDIT_REDO,              "ID_EDIT_REDO"},
    {ID_APP_ABOUT,              "ID_APP_ABOUT"},
    {ID_APP_EXIT,               "ID_APP_EXIT"},
    {ID_NEXT_PANE,              "ID_NEXT_PANE"},
    {ID_PREV_PANE,              "ID_PREV_PANE"},
};

// Position is the key here: entry n belongs to ID_FILE_MRU_FILE1 + n, so the order must follow the
// ids.
constexpr const char* kMruNames[] = {
    "ID_FILE_MRU_FILE1",  "ID_FILE_MRU_FILE2",  "ID_FILE_MRU_FILE3",  "ID_FILE_MRU_FILE4",
    "ID_FILE_MRU_FILE5",  "ID_FILE_MRU_FILE6",  "ID_FILE_MRU_FILE7",  "ID_FILE_MRU_FILE8",
    "ID_FILE_MRU_FILE9",  "ID_FILE_MRU_FILE10", "ID_FILE_MRU_FILE11", "ID_FILE_MRU_FILE12",
    "ID_FILE_MRU_FILE13", "ID_FILE_MRU_FILE14", "ID_FILE_MRU_FILE15", "ID_FILE_MRU_FILE16",
};
// clang-format on

}  // namespace

const char* CommandName(UINT id) {
    // The subtraction relies on the sixteen ids being consecutive: ID_FILE_MRU_FILE3 gives index
    // 2, the third name. Both bounds are checked first, which keeps the index within the table.
    if (id >= ID_FILE_MRU_FILE1 && id <= ID_FILE_MRU_FILE16)
        return kMruNames[id - ID_FILE_MRU_FILE1];
    for (const NameRow& row : kNames)
        if (row.id == id) return row.name;
    // An id in neither table yields an empty string, not nullptr, so a caller can use the result
    // as text without a check.
    return "";
}
