// Where a workbook is saved and how it gets there whole: settled before the long work, written
// into a file without a name in the output's folder, checked, then given the output's name in one
// step. An existing output stays untouched until then; nothing is left behind on any exit.
#pragma once

#include <sys/types.h>

#include <string>

namespace form26as {

// Where a workbook goes, settled before the long work of a conversion.
struct SavePlan {
  std::string shown;    // the output path as given: messages name it
  std::string path;     // the file made or replaced: shown, or the final target of a link
  std::string folder;   // path's folder, where every temporary file goes
  bool exists = false;  // a regular file is at path now
  mode_t mode = 0;      // an existing file's permission bits, kept by the new one
  uid_t uid = 0;        // an existing file's owner, kept where the system allows
  gid_t gid = 0;
  mode_t allowed = 0666;  // a new file: the permission bits it may have (before the umask)
};

// Checks that a workbook can be saved at out_path and settles how. A link is followed to its final
// target, which is replaced (the link stays). A new file is made no more readable than the file at
// statement_path (when given): group or others who cannot read the statement cannot read or write
// the workbook. Call once, before long work.
// Throws WorkbookError: no path; a path that names a folder; a missing folder or a file in its
// place; a link to nothing; an existing output that is not a regular file (a device, a pipe, a
// socket, a folder); a read-only output; a folder that refuses new files.
SavePlan plan_save(const std::string& out_path, const std::string& statement_path = {});

// Throws the failure of a write to the workbook's files in folder that failed with errno error:
// DiskFull when the disk is full (ENOSPC, EDQUOT), WorkbookError otherwise; both name shown.
[[noreturn]] void fail_write(const std::string& shown, const std::string& folder, int error);

// Whether the disk holding folder has less room left than a workbook part would need: after a
// failure that gives no errno (a write of the compression library), this tells a full disk.
bool disk_nearly_full(const std::string& folder) noexcept;

// Creates a new empty file in folder, under a hidden name no other file has, opened for reading
// and writing, and tracked for remove_open_temps and the signal handlers. Gives the descriptor
// and puts the path in name. Throws WorkbookError naming shown when the folder refuses it.
int make_named_temp(const std::string& folder, const std::string& shown, std::string& name);

// Gives the finished workbook its name in one step, after its bytes reached the disk: fd is the
// file, and named_tmp its temporary name, or empty when it has none. A new output is linked into
// place directly; an existing one is replaced by a rename (from a temporary link, when the file
// has no name). The folder is synced afterwards.
// Throws WorkbookError when the link or rename fails (nothing named is left then), or when
// remove_open_temps has run (the program is ending: named_tmp is removed, no name is made).
void put_in_place(int fd, const std::string& named_tmp, const SavePlan& plan);

// Removes tmp when it exists and stops tracking it; never fails.
void remove_temp(const std::string& tmp) noexcept;

// Makes SIGINT, SIGTERM, SIGHUP and SIGQUIT remove the temporary files still named before the
// program ends as the signal would end it. Programs call this once at start.
void remove_temps_on_signals();

// For a program about to end without waiting for the saves under way (std::_Exit): removes the
// temporary files still named and makes every later save fail instead of naming a file. Waits
// for a save that is giving its workbook a name (a link and a rename, microseconds); never fails.
void remove_open_temps() noexcept;

}  // namespace form26as
