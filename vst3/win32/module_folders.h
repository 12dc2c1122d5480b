// The two folders a loaded module finds its files in, derived from the
// module's own path.
#pragma once

// path: the module file's full path as wide text; it is cut up in place.  On
// success *module_dir is the folder holding the file and *resources_dir the
// "Resources" folder beside that folder, both UTF-8 (as the editor decodes
// them, so that no letter of the path is lost) and malloc'd.  0, or -1 with
// nothing allocated.
int module_folders_from_path(wchar_t* path, char** module_dir, char** resources_dir);
