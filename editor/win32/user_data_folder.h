// The WebView2 user-data folder of one editor, in the user's temporary
// folder, and the placeholder file that reserves its name: "vinXXXX.tmp"
// (one to four hexadecimal digits) names the folder "vinXXXX".  The
// placeholder carries our mark and is held open without sharing for as long
// as the folder may be in use, so that a
// later editor can tell a leftover of ours (marked, and free to open) from
// a folder still in use (held) or one of another program (no mark), and
// touches only the first.
#pragma once

#include <windows.h>

struct user_data_folder {
    wchar_t* placeholder;  // full path; null when there is none (any more)
    wchar_t* folder;       // the same without ".tmp", followed by two NULs as the shell's delete wants
    HANDLE hold;           // the placeholder, open without sharing
};

// Host thread, as an editor opens; does not block.  Reserves a new name and
// holds its marked placeholder: 0, or -1 with nothing left behind.
int user_data_folder_reserve(user_data_folder* f);

// Any thread, by the folder's one owner; does not block.  Deletes the
// folder, and the placeholder once the folder is gone; what something still
// holds stays, marked and free, for a later sweep.  Nothing once done.
void user_data_folder_remove(user_data_folder* f);

// Gives the folder up to a later sweep without deleting it: the browser may
// still be using it.  Nothing once done.
void user_data_folder_leave(user_data_folder* f);

// Host thread, as an editor opens; does not block.  Deletes every leftover
// folder of ours that no living editor holds, and touches nothing else.
void user_data_folder_sweep(void);
