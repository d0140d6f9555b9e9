// Variants made from a drawn PDF with qpdf (cairo cannot set /Rotate or encrypt).
//
//   void rotate_pages(in, out, degrees, pages)   qpdf --rotate=+DEGREES:PAGES in out
//   void encrypt_pdf(in, out, user_password)     qpdf --encrypt USER OWNER 256 -- in out
//   int page_count(path)                         qpdf --show-npages
#pragma once

#include <stdexcept>
#include <string>

namespace form26as::gen {

// Thrown when qpdf is missing or fails.
struct ToolError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// pages: a qpdf page range such as "1", "2-4" or "1-z" (all).
void rotate_pages(const std::string& in, const std::string& out, int degrees, const std::string& pages = "1-z");
void encrypt_pdf(const std::string& in, const std::string& out, const std::string& user_password);
int page_count(const std::string& path);

}  // namespace form26as::gen
