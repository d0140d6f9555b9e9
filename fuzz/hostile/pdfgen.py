"""Writes small PDFs by hand: objects in order, a correct cross-reference table, optional Flate.

Used to make the fuzz seeds (fuzz/corpus/) and the hostile inputs (make_hostile.py).
"""
import zlib


class Pdf:
    def __init__(self):
        self.objects = []  # bytes of each object body, number = index + 1

    def reserve(self):
        self.objects.append(None)
        return len(self.objects)

    def set(self, num, body):
        self.objects[num - 1] = body if isinstance(body, bytes) else body.encode("latin-1")

    def add(self, body):
        num = self.reserve()
        self.set(num, body)
        return num

    def stream(self, data, extra="", compress=False):
        if isinstance(data, str):
            data = data.encode("latin-1")
        if compress:
            data = zlib.compress(data, 9)
            extra += " /Filter /FlateDecode"
        return self.add(b"<< /Length %d%s >>\nstream\n" % (len(data), extra.encode()) + data +
                        b"\nendstream")

    def write(self, path, root):
        out = bytearray(b"%PDF-1.7\n%\xe2\xe3\xcf\xd3\n")
        offsets = []
        for i, body in enumerate(self.objects):
            offsets.append(len(out))
            out += b"%d 0 obj\n" % (i + 1) + body + b"\nendobj\n"
        xref = len(out)
        out += b"xref\n0 %d\n0000000000 65535 f \n" % (len(self.objects) + 1)
        for off in offsets:
            out += b"%010d 00000 n \n" % off
        out += b"trailer\n<< /Size %d /Root %d 0 R >>\nstartxref\n%d\n%%%%EOF\n" % (
            len(self.objects) + 1, root, xref)
        with open(path, "wb") as f:
            f.write(out)


def single_page(path, content, width=595, height=842, compress=False, xobjects=""):
    """A one-page PDF with Helvetica as /F1 and the given content stream."""
    pdf = Pdf()
    catalog, pages = pdf.reserve(), pdf.reserve()
    font = pdf.add("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>")
    contents = pdf.stream(content, compress=compress)
    page = pdf.add("<< /Type /Page /Parent %d 0 R /MediaBox [0 0 %s %s] /Contents %d 0 R "
                   "/Resources << /Font << /F1 %d 0 R >> %s >> >>"
                   % (pages, width, height, contents, font, xobjects))
    pdf.set(pages, "<< /Type /Pages /Kids [%d 0 R] /Count 1 >>" % page)
    pdf.set(catalog, "<< /Type /Catalog /Pages %d 0 R >>" % pages)
    pdf.write(path, catalog)


def text(x, y, s, size=7):
    s = s.replace("\\", "\\\\").replace("(", "\\(").replace(")", "\\)")
    return "BT /F1 %s Tf %s %s Td (%s) Tj ET\n" % (size, x, y, s)


def grid(x, top, widths, heights, cells, size=7):
    """Stroked ruled grid from (x, top) downwards (PDF y grows up); cells[r][c] is a text or None."""
    out = ["0.1 w\n"]
    total_w, total_h = sum(widths), sum(heights)
    y = top
    for h in [0] + heights:
        y -= h
        out.append("%s %s m %s %s l S\n" % (x, y, x + total_w, y))
    cx = x
    for w in [0] + widths:
        cx += w
        out.append("%s %s m %s %s l S\n" % (cx, top, cx, top - total_h))
    y = top
    for r, h in enumerate(heights):
        cx = x
        for c, w in enumerate(widths):
            if cells[r][c] is not None:
                out.append(text(cx + 2, y - h + 3, cells[r][c], size))
            cx += w
        y -= h
    return "".join(out)
