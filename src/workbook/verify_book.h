// Reads a saved workbook back before it takes the output's name: a file cut short by a full disk
// or a failed write must never be reported as saved.
#pragma once

#include <string>
#include <vector>

#include "workbook/part_checker.h"

namespace form26as {

// Checks the zip open as fd from its start: the central directory is there and agrees with
// every entry's local header, and every entry holds what it should: an XML part (.xml, .rels)
// whose size and CRC-32 in the directory are those of a part vouched for in checked (the parts
// as the library read them to pack them, close_book) is taken as that part; every other entry
// is inflated to the size and CRC-32 the directory gives, and an XML one parsed with expat to its
// end (an XML part not vouched for included: only the parser finds it malformed). Reads in small
// blocks: memory stays the same however long the sheets are. fd stays open and its offset is left
// anywhere. Throws WorkbookError naming target and the first fault found (DiskFull when the disk
// holding folder is full, the likely cause); std::bad_alloc when memory runs out.
void verify_book(int fd, const std::string& target, const std::string& folder,
                 const std::vector<CheckedPart>& checked = {});

}  // namespace form26as
