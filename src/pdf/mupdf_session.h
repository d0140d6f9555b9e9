// An open document and what MuPDF reported while it was in use; shared by the files that open
// a document (mupdf_session.cpp) and draw its pages (mupdf_draw_page.cpp).
#pragma once

extern "C" {
#include <mupdf/fitz.h>
#include <mupdf/pdf.h>
}

#include <string>
#include <vector>

#include "pdf/mupdf_budgets.h"
#include "pdf/mupdf_layer.h"

namespace form26as::pdf {

// What MuPDF reported through its callbacks while the session was in use. MuPDF recovers from
// many faults by itself and goes on with less (a repaired cross-reference table, a content
// stream read up to a broken byte, a page object that is not a page); those recoveries are
// reported only here, and each of them means lost content.
struct Reports {
  bool repaired = false;  // the file's structure had to be rebuilt
  int errors = 0;         // errors raised inside MuPDF, caught there or not
  int lost_content = 0;   // warnings that say content was skipped
};

struct Session {
  fz_context* ctx = nullptr;
  fz_document* doc = nullptr;
  std::string name;  // for messages
  Reports reports;
  // The page objects' numbers in page order, when MuPDF's page map is loaded (see
  // load_page_map); empty when pages are looked up from the root of the page tree each time.
  std::vector<int> page_objects;
  Watchdog watchdog;
  std::vector<pdf_obj*> page_tree_nodes;  // the /Pages nodes, held while the page map is loaded
  // The structure was rebuilt when the document was opened, and the rebuilt file holds every
  // page its page tree counts (see open_session).
  bool repair_recovered_pages = false;
  int pages_since_clear = 0;  // pages drawn since the document's cached objects were last let go
  int clear_every = 0;        // pages between two such clearings; 0 until the first page
  PageDrawing spare;          // emptied buffers of a drawn page, for the next (recycle_drawing)
  int pages_read_fast = 0;    // pages whose operator-level read stood (mupdf_fast_page.h)
  int pages_fallen_back = 0;  // pages that read through the device after trying that
  int pages_lexed = 0;        // of pages_read_fast, those our own interpreter ran
};

// Whether the document's structure had to be rebuilt, as reported or as MuPDF records it.
bool repaired(Session& s);

// Whether the structure was rebuilt in a way that may have lost content: any rebuilding but the
// one at opening after which every counted page was found.
bool repair_lost_content(Session& s);

// Fails the read: the file named `name` is damaged.
[[noreturn]] void throw_damaged(const std::string& name);

}  // namespace form26as::pdf
