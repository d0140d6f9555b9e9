// Finding pages and keeping memory flat, around MuPDF 1.21's faults: its page map (loaded only
// for a page tree it maps correctly), the reference to each page object it leaks while the map
// is loaded, and the parsed objects it keeps until the document closes.
#pragma once

extern "C" {
#include <mupdf/fitz.h>
#include <mupdf/pdf.h>
}

#include <vector>

namespace form26as::pdf {

// Loads MuPDF's page map, so that finding page n is one step instead of a walk along the page
// tree from its start (which made a document of n pages take time in n^2: 100,000 pages took
// minutes). Only for a tree one walk of it shows MuPDF can map (below), and only when MuPDF's map
// holds the same pages; otherwise pages are found by the walk from the root as before. Returns the
// page objects' numbers when the map is loaded (pdf_drop_page_tree must then follow), else nothing.
// The tree's /Pages nodes go to `nodes`, held (the caller drops them): pages look their inherited
// entries up there, and a node let go with the cached objects would be parsed again, its whole
// list of kids with it.
// The tree MuPDF's map can hold: every node typed /Pages or /Page, every page an object of its
// own (the map holds object numbers), at most 128 levels deep, and exactly as many pages as the
// root's /Count (MuPDF fills the map up to /Count without checking that it found them all).
std::vector<int> load_page_map(fz_context* ctx, fz_document* doc, std::vector<pdf_obj*>& nodes);

// With the page map loaded, MuPDF 1.21 takes a page object from the map with a reference it
// never gives back (pdf_lookup_page_obj returns pdf_load_object's new reference, and
// pdf_load_page keeps one of its own), so every page loaded would leak its objects. The
// references the page object holds beyond those it held before the page was loaded are given
// back once the page is dropped; a MuPDF without the fault leaves none.
// try_page_object loads object `num` (*obj, held) and counts its references (*refs); 0 on
// success. give_back_references drops what the page left beyond refs_before, and *obj itself.
int try_page_object(fz_context* ctx, fz_document* doc, int num, pdf_obj** obj, int* refs);
void give_back_references(fz_context* ctx, pdf_obj* obj, int refs_before) noexcept;

// MuPDF keeps every object it has parsed until the document closes; letting go of those nothing
// else holds every few pages keeps memory the same however many pages a document has (what is
// needed again is parsed again, which costs little next to drawing). A clearing visits every
// object of the file, so clearings come at most once per 1/64 of the objects: all of them
// together visit each object at most 64 times, whatever the page count.
// clearing_interval gives the pages between two clearings of the document.
int clearing_interval(fz_context* ctx, fz_document* doc);
void clear_cached_objects(fz_context* ctx, fz_document* doc) noexcept;

}  // namespace form26as::pdf
