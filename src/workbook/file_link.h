// Links from a workbook to another file: relative where the file lies in the workbook's folder or
// below it, so that the folder can be moved or shared whole; absolute otherwise.
#pragma once

#include <string>
#include <string_view>

namespace form26as {

// A link as a sheet shows it and as its cell stores it.
struct FileLink {
  std::string url;    // the target: "sub/x.xlsx" or "file:///home/a/x.xlsx", percent-encoded
  std::string shown;  // the same path as a person reads it: "sub/x.xlsx", "/home/a/x.xlsx"
};

// The link from a workbook in folder `from` to the file at `target` (each absolute, or relative to
// the current folder; links in either are resolved as far as the paths exist). A target in `from`
// or in a folder below it gets a relative URL; any other (a sibling folder, another disk) a
// "file://" URL of its absolute path. Throws only std::bad_alloc.
FileLink file_link(const std::string& from, const std::string& target);

// path with every byte other than A-Z a-z 0-9 - . _ ~ and / written as %XX (upper-case hex), as a
// URL's path holds it: "a b#1.xlsx" gives "a%20b%231.xlsx", "é" "%C3%A9".
std::string percent_encoded(std::string_view path);

}  // namespace form26as
