// Paths of the news files on Linux: everything lives below
// "<XDG_DATA_HOME>/Morvo.PHONICS", or "<HOME>/.local/share/Morvo.PHONICS"
// when XDG_DATA_HOME is unset, empty or not an absolute path, the same
// layout as below APPDATA on Windows.
#pragma once

// The news folder followed by "/<component>" for each component; with
// directory_only the last component (the file name) is left out. A new path
// for the caller to free, or null when there is no data folder, a component
// is empty or memory is short.
char* news_build_path(bool directory_only, const char* const* components, int component_count);

// Creates every folder of the path that is missing (private to the user):
// with directory_only all components but the last, otherwise all of them.
// 0 when they all exist afterwards, -1 otherwise.
int news_make_dirs(bool directory_only, const char* const* components, int component_count);
