#include "workbook/pending_book.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "workbook/errors.h"

namespace form26as {

PendingBook start_pending(const SavePlan& plan) {
  PendingBook pending;
  // Made with the umask applied, as an ordinary new file; commit_pending narrows that further.
  pending.fd = ::open(plan.folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0666);
  if (pending.fd < 0 && errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) {
    fail_write(plan.shown, plan.folder, errno);
  }
  if (pending.fd < 0) pending.fd = make_named_temp(plan.folder, plan.shown, pending.named_tmp);
  // The library opens the file by this name whichever kind it is: it can neither lose its way if
  // the hidden name is removed meanwhile, nor bring that name back.
  pending.library_path = "/proc/self/fd/" + std::to_string(pending.fd);
  if (::access(pending.library_path.c_str(), W_OK) != 0) {
    if (pending.named_tmp.empty()) {
      // Without /proc a nameless file cannot be reached by name: use a hidden name instead.
      ::close(pending.fd);
      pending.fd = make_named_temp(plan.folder, plan.shown, pending.named_tmp);
    }
    pending.library_path = pending.named_tmp;
  }
  return pending;
}

void commit_pending(PendingBook& pending, const SavePlan& plan) {
  if (plan.exists) {
    if (::fchown(pending.fd, plan.uid, plan.gid) != 0 && errno != EPERM)
      fail_write(plan.shown, plan.folder, errno);
    if (::fchmod(pending.fd, plan.mode) != 0) fail_write(plan.shown, plan.folder, errno);
  } else {
    // The file was made with the umask applied; the statement's readability may take more away.
    struct stat st {};
    if (::fstat(pending.fd, &st) != 0) fail_write(plan.shown, plan.folder, errno);
    if (::fchmod(pending.fd, st.st_mode & plan.allowed & 0666) != 0)
      fail_write(plan.shown, plan.folder, errno);
  }
  // The workbook's bytes reach the disk before its name does: a crash or power cut leaves the old
  // file or the whole new one.
  if (::fsync(pending.fd) != 0) fail_write(plan.shown, plan.folder, errno);
  put_in_place(pending.fd, pending.named_tmp, plan);
  pending.named_tmp.clear();
}

void drop_pending(PendingBook& pending) noexcept {
  if (!pending.named_tmp.empty()) remove_temp(pending.named_tmp);
  pending.named_tmp.clear();
  if (pending.fd >= 0) ::close(pending.fd);
  pending.fd = -1;
}

}  // namespace form26as
