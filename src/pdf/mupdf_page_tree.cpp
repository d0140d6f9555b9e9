// The page-tree walk that decides whether MuPDF 1.21's page map can be trusted, loading the map,
// giving back the page-object references MuPDF 1.21 leaks while the map is loaded, and letting go
// of cached objects every few pages.
#include "pdf/mupdf_page_tree.h"

#include <algorithm>
#include <cstddef>
#include <utility>

#include "pdf/mupdf_calls.h"

namespace form26as::pdf {
namespace {

// Pages between two clearings of the cached objects: at least CLEAR_EVERY_MIN, and at least
// the file's objects / OBJECTS_PER_CLEAR (see clear_cached_objects in the header).
constexpr int CLEAR_EVERY_MIN = 32;
constexpr int OBJECTS_PER_CLEAR = 64;

// An object reference held for as long as it is in scope.
class Kept {
 public:
  Kept(fz_context* ctx, pdf_obj* obj) noexcept : ctx_(ctx), obj_(obj) {}
  Kept(Kept&& other) noexcept : ctx_(other.ctx_), obj_(std::exchange(other.obj_, nullptr)) {}
  Kept(const Kept&) = delete;
  Kept& operator=(const Kept&) = delete;
  Kept& operator=(Kept&&) = delete;
  ~Kept() { pdf_drop_obj(ctx_, obj_); }
  pdf_obj* get() const noexcept { return obj_; }
  pdf_obj* release() noexcept { return std::exchange(obj_, nullptr); }

 private:
  fz_context* ctx_;
  pdf_obj* obj_;
};

// One node of the page tree as the walk below sees it.
struct TreeNode {
  enum Kind { other, page, pages } kind = other;
  int num = 0;              // object number; 0 for an object written inline
  pdf_obj* kids = nullptr;  // a /Pages node's kids, kept for the caller
  pdf_obj* node = nullptr;  // a /Pages node itself, kept for the caller
  int kid_count = 0;
};

// Reads kid i of `kids`, or the root of the page tree when kids is null.
int try_tree_node(fz_context* ctx, pdf_document* pdf, pdf_obj* kids, int i, TreeNode* out) {
  int failed = 0;
  fz_var(failed);
  fz_try(ctx) {
    pdf_obj* node = kids != nullptr ? pdf_array_get(ctx, kids, i)
                                    : pdf_dict_getp(ctx, pdf_trailer(ctx, pdf), "Root/Pages");
    out->num = pdf_is_indirect(ctx, node) ? pdf_to_num(ctx, node) : 0;
    pdf_obj* type = pdf_dict_get(ctx, node, PDF_NAME(Type));
    if (pdf_name_eq(ctx, type, PDF_NAME(Page))) {
      out->kind = TreeNode::page;
    } else if (pdf_name_eq(ctx, type, PDF_NAME(Pages))) {
      out->kind = TreeNode::pages;
      out->node =
          pdf_keep_obj(ctx, pdf_resolve_indirect(ctx, node));  // the node, not a reference to it
      out->kids = pdf_keep_obj(ctx, pdf_dict_get(ctx, node, PDF_NAME(Kids)));
      out->kid_count = pdf_array_len(ctx, out->kids);
    }
  }
  fz_catch(ctx) {
    failed = 1;
  }
  return failed;
}

// MuPDF builds its page map by recursing once per level of the page tree. It reads no page
// deeper than 100 levels anyway (it looks inherited entries up at most that far), so no tree it
// can read is left unmapped for its depth. Mapping matters beyond speed: MuPDF 1.21's walk from the
// root loses the first 8 nodes it has passed once it has passed more than 8 (pdf_mark_list_push
// does not copy them when its list grows) and then sees a cycle in a deep tree at random.
constexpr std::size_t MAX_PAGE_TREE_DEPTH = 128;

// The page objects' numbers in page order, by one walk of the page tree, when the tree is one
// MuPDF's page map can hold: every node typed /Pages or /Page, every page an object of its own
// (the map holds object numbers), at most MAX_PAGE_TREE_DEPTH deep, and exactly `count` pages
// (MuPDF fills the map up to the root's /Count without checking that it found them all). Empty
// for any other tree, a cycle included (it never ends within the depth). The /Pages nodes met
// are kept in `nodes` (held; the caller drops them).
std::vector<int> walk_page_tree(fz_context* ctx, pdf_document* pdf, int count,
                                std::vector<Kept>& nodes) {
  int objects = 0;
  if (count <= 0 || try_xref_len(ctx, pdf, &objects) != 0 || count > objects) return {};
  const auto wanted = static_cast<std::size_t>(count);
  const std::size_t max_nodes =
      2 * wanted + MAX_PAGE_TREE_DEPTH;  // bounds the walk of a shared subtree

  struct Frame {
    Kept kids;
    int count = 0;
    int next = 0;
  };
  std::vector<Frame> path;  // the nodes from the root down to the one being walked
  std::vector<int> pages;
  pages.reserve(wanted);
  TreeNode root;
  const int root_failed = try_tree_node(ctx, pdf, nullptr, 0, &root);
  Kept root_kids(ctx, root.kids);
  nodes.emplace_back(ctx, root.node);
  if (root_failed != 0 || root.kind != TreeNode::pages) return {};
  path.push_back({std::move(root_kids), root.kid_count, 0});
  while (!path.empty()) {
    Frame& top = path.back();
    if (top.next == top.count) {
      path.pop_back();
      continue;
    }
    TreeNode node;
    const int failed = try_tree_node(ctx, pdf, top.kids.get(), top.next++, &node);
    Kept kids(ctx, node.kids);
    if (node.node != nullptr) nodes.emplace_back(ctx, node.node);
    if (failed != 0) return {};
    if (node.kind == TreeNode::page && node.num > 0 && pages.size() < wanted) {
      pages.push_back(node.num);
    } else if (node.kind == TreeNode::pages && path.size() < MAX_PAGE_TREE_DEPTH &&
               nodes.size() <= max_nodes) {
      path.push_back({std::move(kids), node.kid_count, 0});
    } else {
      return {};
    }
  }
  if (pages.size() != wanted) return {};
  return pages;
}

}  // namespace

std::vector<int> load_page_map(fz_context* ctx, fz_document* doc, std::vector<pdf_obj*>& nodes) {
  pdf_document* pdf = pdf_specifics(ctx, doc);
  int count = 0;
  if (pdf == nullptr || try_count_pages(ctx, doc, &count) != 0) return {};
  std::vector<Kept> kept;
  std::vector<int> pages = walk_page_tree(ctx, pdf, count, kept);
  if (pages.empty() || try_load_page_tree(ctx, pdf) != 0) return {};
  if (pdf->map_page_count != count || pdf->fwd_page_map == nullptr ||
      !std::equal(pages.begin(), pages.end(), pdf->fwd_page_map)) {
    pdf_drop_page_tree(ctx, pdf);
    return {};
  }
  nodes.reserve(kept.size());
  for (Kept& node : kept) nodes.push_back(node.release());
  return pages;
}

int try_page_object(fz_context* ctx, fz_document* doc, int num, pdf_obj** obj, int* refs) {
  int failed = 0;
  fz_var(failed);
  fz_try(ctx) {
    *obj = pdf_load_object(ctx, reinterpret_cast<pdf_document*>(doc), num);
    *refs = pdf_obj_refs(ctx, *obj);
  }
  fz_catch(ctx) {
    failed = 1;
  }
  return failed;
}

void give_back_references(fz_context* ctx, pdf_obj* obj, int refs_before) noexcept {
  if (obj == nullptr) return;
  for (int extra = pdf_obj_refs(ctx, obj) - refs_before; extra > 0; --extra) pdf_drop_obj(ctx, obj);
  pdf_drop_obj(ctx, obj);
}

int clearing_interval(fz_context* ctx, fz_document* doc) {
  int objects = 0;
  if (try_xref_len(ctx, pdf_specifics(ctx, doc), &objects) != 0) objects = 0;
  return std::max(CLEAR_EVERY_MIN, objects / OBJECTS_PER_CLEAR);
}

void clear_cached_objects(fz_context* ctx, fz_document* doc) noexcept {
  fz_try(ctx) {
    pdf_clear_xref(ctx, pdf_specifics(ctx, doc));
  }
  fz_catch(ctx) {}  // nothing was let go; the next page reads as before
}

}  // namespace form26as::pdf
