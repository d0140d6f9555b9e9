// The atomic save: a temporary file beside the output, renamed over it once complete.
#pragma once

#include <string>

namespace form26as {

// Fails with WorkbookError when no workbook can be saved at out_path (missing folder, a folder
// in its place, a read-only file, a folder that refuses new files). Call before long work.
void ensure_writable(const std::string& out_path);

// Creates a new empty file in out_path's folder, under a name no other file has, and gives its path.
std::string make_temp_beside(const std::string& out_path);

// Renames tmp over out_path in one step (an existing file keeps the permissions it had).
void commit_temp(const std::string& tmp, const std::string& out_path);

// Creates a new empty hidden folder in out_path's folder, tracked like the temporary files (see
// remove_open_temps), and gives its path. Fails with WorkbookError when the folder refuses it.
std::string make_temp_folder_beside(const std::string& out_path);

// Removes such a folder with whatever it holds; never fails.
void remove_temp_folder(const std::string& folder) noexcept;

// Removes tmp when it exists; never fails.
void remove_temp(const std::string& tmp) noexcept;

// Makes SIGINT, SIGTERM, SIGHUP and SIGQUIT remove the temporary files still open before the
// program ends as the signal would end it. Programs call this once at start.
void remove_temps_on_signals();

// Removes the temporary files still open, as the signal handlers do, for a program about to end
// without waiting for the saves under way (std::_Exit). A save still running afterwards may
// fail or write its file again, so end the program right after; never fails.
void remove_open_temps() noexcept;

}  // namespace form26as
