// Variants made from a drawn PDF with qpdf (cairo cannot set /Rotate or encrypt).
//
//   void rotate_pages(in, out, degrees, pages)   qpdf --rotate=+DEGREES:PAGES in out
//   void encrypt_pdf(in, out, user_password)     qpdf --encrypt USER OWNER 256 -- in out
//   int page_count(path)                         qpdf --show-npages
//   std::string run_tool(program, args, ok_codes) runs a program (no shell), gives its output
#pragma once

#include <stdexcept>
#include <string>
#include <vector>

namespace form26as::gen {

// Thrown when qpdf (or another program run) is missing or fails.
struct ToolError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Runs program (found on PATH) with args, without a shell, and returns its standard output;
// standard error passes through unless quiet. Throws ToolError when it is missing or exits
// with a status not in ok_codes.
std::string run_tool(const std::string& program, const std::vector<std::string>& args,
                     const std::vector<int>& ok_codes = {0}, bool quiet = false);

// pages: a qpdf page range such as "1", "2-4" or "1-z" (all).
void rotate_pages(const std::string& in, const std::string& out, int degrees,
                  const std::string& pages = "1-z");
void encrypt_pdf(const std::string& in, const std::string& out, const std::string& user_password);
int page_count(const std::string& path);

}  // namespace form26as::gen
