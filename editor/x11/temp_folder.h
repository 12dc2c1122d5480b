// The private temporary folder that holds the helper's browser data. The
// editor makes it and removes it once the helper has ended; the helper
// removes it too as it ends, so that a host that was killed leaves none.
#pragma once

// A new private folder for the helper's browser data below the temporary
// folder, or null. For the caller to remove and free.
char* temp_folder_create();

// Removes the folder and everything in it.
void temp_folder_remove(const char* folder);
