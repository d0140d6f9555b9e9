// Reads a saved workbook back before it takes the output's name: a file cut short by a full disk
// or a failed write must never be reported as saved.
#pragma once

#include <string>

namespace form26as {

// Checks the zip open as fd from its start: the central directory is there and agrees with
// every entry's local header, every entry inflates to the size and CRC-32 the directory gives,
// and every XML part (.xml, .rels) is well-formed XML to its end. Reads in small blocks: memory
// stays the same however long the sheets are. fd stays open and its offset is left anywhere.
// Throws WorkbookError naming target and the first fault found (DiskFull when the disk holding
// folder is full, the likely cause); std::bad_alloc when memory runs out.
void verify_book(int fd, const std::string& target, const std::string& folder);

}  // namespace form26as
