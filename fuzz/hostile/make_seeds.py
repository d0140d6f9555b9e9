"""Makes the small hand-written statements that seed fuzz_reader and fuzz_convert.

Run from anywhere: python3 fuzz/hostile/make_seeds.py; writes into fuzz/corpus/{reader,convert}/.
"""
import os
import shutil

from pdfgen import Pdf, grid, single_page, text

HERE = os.path.dirname(os.path.abspath(__file__))
CORPUS = os.path.join(HERE, "..", "corpus")

PARTY_HEAD = ["Sr. No.", "Name of Deductor", "TAN of Deductor", "Total Amount Paid/ Credited",
              "Total Tax Deducted #", "Total TDS Deposited"]
TXN_HEAD = ["Sr. No.", "Section", "Transaction Date", "Status of Booking", "Date of Booking",
            "Remarks", "Amount Paid / Credited", "Tax Deducted", "TDS Deposited"]


def statement():
    c = text(40, 800, "Data updated till 3-Aug-2024")
    c += grid(40, 790, [150, 150], [12, 12], [["Permanent Account Number (PAN)", "ABCPK1234D"],
                                               ["Name of Assessee", "MADE UP NAME"]])
    c += text(40, 755, "PART-I - Details of Tax Deducted at Source")
    rows = [PARTY_HEAD + [None] * 3, ["1", "MADE UP TRADERS", "PNEM12345A", "1000.00", "100.00",
                                      "100.00", None, None, None], TXN_HEAD,
            ["1", "194C", "01-Apr-2024", "F", "12-May-2024", "-", "1,000.00", "100.00", "100.00"],
            ["Gross Total", None, None, None, None, None, "1000.00", "100.00", "100.00"]]
    c += grid(30, 745, [25, 60, 60, 60, 60, 60, 60, 60, 60], [14] * 5, rows, size=5)
    c += text(40, 660, "PART-X - Details of Defaults")
    c += grid(30, 650, [40, 40], [14, 14], [["Sr. No.", "Amount"], ["1", "12.50"]], size=5)
    c += text(40, 600, "Contact Information")
    return c


def paged_statement(path):
    # The statement over three pages in a nested page tree (a node of two pages, then one page
    # under the root, sharing one font), so that mutations reach the page tree.
    pdf = Pdf()
    catalog, root, node = pdf.reserve(), pdf.reserve(), pdf.reserve()
    font = pdf.add("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>")
    contents = [statement(), text(40, 800, "PART-II - Details of Tax Deducted at Source for 15G / 15H"),
                text(40, 800, "Contact Information")]
    pages = []
    for k, content in enumerate(contents):
        parent = node if k < 2 else root
        stream = pdf.stream(content)
        pages.append(pdf.add("<< /Type /Page /Parent %d 0 R /MediaBox [0 0 595 842] /Contents %d 0 R "
                             "/Resources << /Font << /F1 %d 0 R >> >> >>" % (parent, stream, font)))
    pdf.set(node, "<< /Type /Pages /Parent %d 0 R /Kids [%d 0 R %d 0 R] /Count 2 >>" % (root, pages[0], pages[1]))
    pdf.set(root, "<< /Type /Pages /Kids [%d 0 R %d 0 R] /Count 3 >>" % (node, pages[2]))
    pdf.set(catalog, "<< /Type /Catalog /Pages %d 0 R >>" % root)
    pdf.write(path, catalog)


def main():
    for harness in ("reader", "convert"):
        os.makedirs(os.path.join(CORPUS, harness), exist_ok=True)
    first = os.path.join(CORPUS, "reader", "tiny_statement.pdf")
    single_page(first, statement())
    single_page(os.path.join(CORPUS, "reader", "tiny_statement_flate.pdf"), statement(), compress=True)
    paged_statement(os.path.join(CORPUS, "reader", "paged_statement.pdf"))
    for name in ("tiny_statement.pdf", "tiny_statement_flate.pdf"):
        shutil.copy(os.path.join(CORPUS, "reader", name), os.path.join(CORPUS, "convert", name))


if __name__ == "__main__":
    main()
