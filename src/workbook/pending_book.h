// The file of a workbook being written: without a name in the output's folder until it is
// complete and checked, so that an abrupt end of the program (even SIGKILL) leaves nothing.
#pragma once

#include <string>

#include "workbook/save.h"

namespace form26as {

struct PendingBook {
  int fd = -1;               // the workbook's file, open for reading and writing
  std::string library_path;  // the name the workbook library opens it by: /proc/self/fd/N
  std::string named_tmp;     // on a file system without nameless files: its hidden name
};

// Makes the workbook's file in plan.folder: nameless (O_TMPFILE), or on a file system without
// them (vfat, exfat, some network file systems) under a hidden name that remove_open_temps and
// the signal handlers remove. Throws WorkbookError when the folder refuses it. Give the result
// to drop_pending in every case.
PendingBook start_pending(const SavePlan& plan);

// Puts the finished and checked workbook at plan.path: the mode and owner of the file it replaces
// (the owner where the system allows), or for a new file the permissions plan.allowed leaves of
// those the umask gives; its bytes synced to disk; then put_in_place. Throws DiskFull or
// WorkbookError; the output is untouched then.
void commit_pending(PendingBook& pending, const SavePlan& plan);

// Closes the file, and removes its name when it still has a temporary one; never fails.
void drop_pending(PendingBook& pending) noexcept;

}  // namespace form26as
