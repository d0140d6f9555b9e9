"""Makes the hostile PDFs that docs/robustness.md measures: python3 make_hostile.py OUT_DIR [NAME...]

Each file is small on disk (content streams are compressed) but heavy to read.
"""
import os
import sys

from pdfgen import Pdf, single_page, text


def tiny_rulings(path, n=1_000_000):
    # n short horizontal strokes, 0.4 pt long, spread over the page in a 1000-wide raster.
    parts = ["0.1 w\n"]
    for i in range(n):
        x, y = (i % 1000) * 0.55 + 10, (i // 1000) * 0.8 + 10
        parts.append("%.2f %.2f m %.2f %.2f l\n" % (x, y, x + 0.4, y))
    parts.append("S\n")
    single_page(path, "".join(parts), compress=True)


def dense_grid(path, lines=1000):
    # A full ruled grid of lines x lines rulings 3.5 pt apart: (lines-1)^2 cells in one table.
    size = lines * 3.5 + 20
    parts = ["0.1 w\n"]
    for k in range(lines):
        p = 10 + k * 3.5
        parts.append("10 %.1f m %.1f %.1f l S\n" % (p, size - 10, p))
        parts.append("%.1f 10 m %.1f %.1f l S\n" % (p, p, size - 10))
    single_page(path, "".join(parts), width=size, height=size, compress=True)


def many_glyphs(path, n=1_000_000):
    # n characters at 1 pt: 1000 lines of 1000 characters.
    per_line = 1000
    parts = []
    for line in range(n // per_line):
        parts.append("BT /F1 1 Tf 10 %.2f Td (%s) Tj ET\n" % (10 + line * 0.8, "A" * per_line))
    single_page(path, "".join(parts), compress=True)


def empty_pages(path, n=100_000):
    pdf = Pdf()
    catalog, pages = pdf.reserve(), pdf.reserve()
    contents = pdf.stream("")
    kids = [pdf.add("<< /Type /Page /Parent %d 0 R /MediaBox [0 0 595 842] /Contents %d 0 R >>"
                    % (pages, contents)) for _ in range(n)]
    pdf.set(pages, "<< /Type /Pages /Kids [%s] /Count %d >>" % (" ".join("%d 0 R" % k for k in kids), n))
    pdf.set(catalog, "<< /Type /Catalog /Pages %d 0 R >>" % pages)
    pdf.write(path, catalog)


def nested_forms(path, depth, fan_out, self_loop=False):
    # A chain of form XObjects, each drawing the next fan_out times (fan_out^depth draws in all);
    # the innermost draws one ruled box. With self_loop the innermost draws the outermost again.
    pdf = Pdf()
    catalog, pages = pdf.reserve(), pdf.reserve()
    nums = [pdf.reserve() for _ in range(depth)]
    for level, num in enumerate(nums):
        if level + 1 < depth:
            body = "q /X Do Q\n" * fan_out
            res = "/Resources << /XObject << /X %d 0 R >> >>" % nums[level + 1]
        elif self_loop:
            body = "q /X Do Q\n"
            res = "/Resources << /XObject << /X %d 0 R >> >>" % nums[0]
        else:
            body = "0.1 w 10 10 100 20 re S\n"
            res = ""
        data = body.encode()
        pdf.set(num, b"<< /Type /XObject /Subtype /Form /BBox [0 0 595 842] %s /Length %d >>\nstream\n"
                % (res.encode(), len(data)) + data + b"\nendstream")
    contents = pdf.stream("/X Do\n")
    page = pdf.add("<< /Type /Page /Parent %d 0 R /MediaBox [0 0 595 842] /Contents %d 0 R "
                   "/Resources << /XObject << /X %d 0 R >> >> >>" % (pages, contents, nums[0]))
    pdf.set(pages, "<< /Type /Pages /Kids [%d 0 R] /Count 1 >>" % page)
    pdf.set(catalog, "<< /Type /Catalog /Pages %d 0 R >>" % pages)
    pdf.write(path, catalog)


TXN_HEAD = ["Sr. No.", "Section", "Transaction Date", "Status of Booking", "Date of Booking",
            "Remarks", "Amount Paid / Credited", "Tax Deducted", "TDS Deposited"]


def ruled_rows(x, top, widths, row_height, rows, size=6):
    """Stroked grid of len(rows) rows from top downwards, texts drawn in each cell."""
    total_w, n = sum(widths), len(rows)
    out = ["0.1 w\n"]
    for r in range(n + 1):
        y = top - r * row_height
        out.append("%s %s m %s %s l S\n" % (x, y, x + total_w, y))
    cx = x
    for w in [0] + widths:
        cx += w
        out.append("%s %s m %s %s l S\n" % (cx, top, cx, top - n * row_height))
    for r, row in enumerate(rows):
        cx = x
        for w, cell in zip(widths, row):
            if cell:
                out.append(text(cx + 2, top - (r + 1) * row_height + 3, cell, size))
            cx += w
    return "".join(out)


def huge_table(path, n=10_000):
    # One page, 10,000 transaction rows of nine ruled cells under PART-I.
    row_h = 10
    height = (n + 4) * row_h + 100
    widths = [25, 40, 55, 30, 55, 30, 60, 60, 60]
    rows = [["Sr. No.", "Name of Deductor", "TAN of Deductor", "Total TDS Deposited"] + [""] * 5,
            ["1", "HOSTILE TRADERS", "PNEM12345A", "%d.00" % n] + [""] * 5, TXN_HEAD]
    rows += [[str(i + 1), "194C", "01-Apr-2024", "F", "12-May-2024", "-", "10.00", "1.00", "1.00"]
             for i in range(n)]
    c = text(30, height - 30, "PART-I - Details of Tax Deducted at Source")
    c += ruled_rows(20, height - 40, widths, row_h, rows, size=5)
    single_page(path, c, width=500, height=height, compress=True)


def long_cell(path, n=100_000):
    # One cell holding n characters: 1,000 lines of 100 characters inside one tall ruled box.
    lines = n // 100
    height = lines * 8 + 200
    c = text(30, height - 30, "PART-I - Details of Tax Deducted at Source")
    top = height - 40
    rows = [["Sr. No.", "Name of Deductor", "TAN of Deductor", "Total TDS Deposited"],
            ["1", None, "PNEM12345A", "1.00"]]
    widths = [30, 440, 60, 60]
    c += ruled_rows(20, top, widths, 14, rows[:1])
    # the data row: one tall row, its name cell full of text
    body_top, body_h = top - 14, lines * 8 + 10
    c += "0.1 w 20 %s 590 %s re S\n" % (body_top - body_h, body_h)
    for k, w in enumerate([30, 440, 60]):
        x = 20 + sum(widths[:k + 1])
        c += "%s %s m %s %s l S\n" % (x, body_top, x, body_top - body_h)
    c += text(22, body_top - 10, "1") + text(492, body_top - 10, "PNEM12345A") + text(552, body_top - 10, "1.00")
    for k in range(lines):
        c += text(52, body_top - 8 - k * 8, ("%05d" % k) + "X" * 95, size=4)
    single_page(path, c, width=650, height=height, compress=True)


def staircase(path, n=20_000):
    # n cells that touch only at their corners, down a diagonal: one table of n cells whose grid
    # has n rows and n columns.
    step = 10
    size = n * step + 40
    parts = ["0.1 w\n"]
    for i in range(n):
        parts.append("%d %d %d %d re S\n" % (20 + i * step, size - 20 - (i + 1) * step, step, step))
    c = text(20, size - 12, "PART-I - Details") + "".join(parts)
    single_page(path, c, width=size, height=size, compress=True)


def nested_states(path, depth=100_000):
    # depth graphics states saved inside each other around one ruled box.
    single_page(path, "q " * depth + "0.1 w 10 10 100 20 re S " + "Q " * depth, compress=True)


def nested_arrays(path, depth=100_000):
    # A page dictionary entry holding arrays nested depth deep.
    single_page(path, "0.1 w 10 10 100 20 re S\n", xobjects="/Junk " + "[" * depth + "]" * depth)


def flate_bomb(path, ops=200_000_000):
    # A content stream of ops unpainted path operators (about 1.4 GB once inflated, 1.4 MB on disk).
    import zlib
    chunk = b"0 0 m\n" * 100_000
    z = zlib.compressobj(9)
    data = b"".join(z.compress(chunk) for _ in range(ops // 100_000)) + z.flush()
    pdf = Pdf()
    catalog, pages = pdf.reserve(), pdf.reserve()
    contents = pdf.add(b"<< /Length %d /Filter /FlateDecode >>\nstream\n" % len(data) + data +
                       b"\nendstream")
    page = pdf.add("<< /Type /Page /Parent %d 0 R /MediaBox [0 0 595 842] /Contents %d 0 R >>"
                   % (pages, contents))
    pdf.set(pages, "<< /Type /Pages /Kids [%d 0 R] /Count 1 >>" % page)
    pdf.set(catalog, "<< /Type /Catalog /Pages %d 0 R >>" % pages)
    pdf.write(path, catalog)


MAKERS = {
    "tiny_rulings_1m": tiny_rulings,
    "dense_grid_1000": dense_grid,
    "glyphs_1m": many_glyphs,
    "empty_pages_10k": lambda p: empty_pages(p, 10_000),
    "empty_pages_100k": empty_pages,
    "empty_pages_200k": lambda p: empty_pages(p, 200_000),
    "forms_chain_10000": lambda p: nested_forms(p, 10_000, 1),
    "forms_fanout_2x40": lambda p: nested_forms(p, 40, 2),
    "forms_self_loop": lambda p: nested_forms(p, 3, 1, self_loop=True),
    "table_10k_rows": huge_table,
    "cell_100k_chars": long_cell,
    "staircase_20k": staircase,
    "q_nesting_100k": nested_states,
    "array_nesting_100k": nested_arrays,
    "flate_bomb_200m_ops": flate_bomb,
}

if __name__ == "__main__":
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    for name in sys.argv[2:] or MAKERS:
        MAKERS[name](os.path.join(out, name + ".pdf"))
        print(name, os.path.getsize(os.path.join(out, name + ".pdf")))
