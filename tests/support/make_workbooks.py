#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Writes the workbooks the spreadsheet tests read, and what outside readers find in them.

    make_workbooks.py FOLDER
    make_workbooks.py --read FILE.xlsx     (the lines of one workbook on standard output)

FOLDER gets places.xlsx (written by openpyxl), places.xls (written by xlwt) and oracle.txt,
tab-separated lines of what openpyxl and xlrd read back:
    cell  FILE SHEET ROW COLUMN TYPE VALUE FORMAT   (TYPE n number, s text, b flag, f formula)
    range FILE SHEET FIRSTROW FIRSTCOLUMN LASTROW LASTCOLUMN
    width FILE SHEET COLUMN WIDTH
Rows and columns count from 1; dates are day numbers since 30 December 1899.
"""
import datetime
import os
import sys

import openpyxl
import xlrd
import xlwt
from openpyxl.styles import Font

EPOCH = datetime.datetime(1899, 12, 30)

# The columns of sheet "Places": name, number format, and one value per record.
PLACES = [
    ("Name", "General", ["Ash Lane", "Bürgerstraße", "Cross 3"]),
    ("Count", "0", [12, -7, 300]),
    ("Area", "0.00", [3.25, -0.5, 1234.125]),
    ("When", "dd-mm-yy", [datetime.datetime(2024, 2, 29, 18, 30), datetime.datetime(1999, 12, 31), datetime.datetime(2001, 1, 1)]),
    ("Share", "0%", [0.25, 1.0, 0.125]),
    ("Born", "d/m/yyyy", [datetime.datetime(1970, 5, 4), datetime.datetime(1980, 6, 7), datetime.datetime(1990, 7, 8)]),
    ("Ok", "General", [True, False, True]),
]


def serial(value):
    delta = value - EPOCH
    return delta.days + delta.seconds / 86400.0


def text_of(value):
    if isinstance(value, bool):
        return "1" if value else "0"
    if isinstance(value, datetime.datetime):
        return repr(serial(value))
    if isinstance(value, float):
        return repr(value)
    return str(value)


def write_xlsx(path):
    book = openpyxl.Workbook()
    sheet = book.active
    sheet.title = "Places"
    for column, (name, form, values) in enumerate(PLACES, start=1):
        sheet.cell(row=1, column=column, value=name)
        for row, value in enumerate(values, start=2):
            cell = sheet.cell(row=row, column=column, value=value)
            cell.number_format = form
    # A formula column, a styled name cell without a name and styled rows without values: the
    # used range reaches past the data.
    sheet.cell(row=1, column=8, value="Total")
    for row in range(2, 5):
        sheet.cell(row=row, column=8, value="=B%d*C%d" % (row, row))
    sheet.cell(row=1, column=9).font = Font(bold=True)
    sheet.cell(row=6, column=2).font = Font(bold=True)
    sheet.cell(row=7, column=3).number_format = "0.00"
    sheet.column_dimensions["A"].width = 21.5
    second = book.create_sheet("Second Sheet")
    second.cell(row=3, column=2, value="Key")
    second.cell(row=3, column=3, value="Value")
    second.cell(row=4, column=2, value="alpha")
    second.cell(row=4, column=3, value=1.5)
    book.create_sheet("Empty")
    book.save(path)


def write_xls(path):
    book = xlwt.Workbook()
    sheet = book.add_sheet("Places")
    for column, (name, form, values) in enumerate(PLACES):
        sheet.write(0, column, name)
        style = xlwt.easyxf(num_format_str=form)
        for row, value in enumerate(values, start=1):
            sheet.write(row, column, value, style)
    other = book.add_sheet("Second Sheet")
    other.write(0, 0, "Key")
    other.write(1, 0, "beta")
    book.save(path)


def read_xlsx(path, name, out):
    book = openpyxl.load_workbook(path)
    for sheet in book.worksheets:
        out.append("\t".join(["range", name, sheet.title, str(sheet.min_row), str(sheet.min_column),
                              str(sheet.max_row), str(sheet.max_column)]))
        for letter, dimension in sheet.column_dimensions.items():
            if dimension.width:
                index = openpyxl.utils.column_index_from_string(letter)
                out.append("\t".join(["width", name, sheet.title, str(index), repr(float(dimension.width))]))
        for row in sheet.iter_rows():
            for cell in row:
                if cell.value is None:
                    continue
                if cell.data_type == "f":
                    kind, value = "f", str(cell.value)[1:]
                elif isinstance(cell.value, bool):
                    kind, value = "b", text_of(cell.value)
                elif isinstance(cell.value, (int, float, datetime.datetime)):
                    kind, value = "n", text_of(cell.value)
                else:
                    kind, value = "s", str(cell.value)
                out.append("\t".join(["cell", name, sheet.title, str(cell.row), str(cell.column), kind, value,
                                      cell.number_format]))


def read_xls(path, name, out):
    book = xlrd.open_workbook(path)
    for sheet in book.sheets():
        for row in range(sheet.nrows):
            for column in range(sheet.ncols):
                cell = sheet.cell(row, column)
                if cell.ctype in (xlrd.XL_CELL_EMPTY, xlrd.XL_CELL_BLANK):
                    continue
                if cell.ctype == xlrd.XL_CELL_TEXT:
                    kind, value = "s", cell.value
                elif cell.ctype == xlrd.XL_CELL_BOOLEAN:
                    kind, value = "b", "1" if cell.value else "0"
                else:
                    kind, value = "n", repr(float(cell.value))
                out.append("\t".join(["cell", name, sheet.name, str(row + 1), str(column + 1), kind, value, ""]))


def main():
    if sys.argv[1] == "--read":
        lines = []
        read_xlsx(sys.argv[2], os.path.basename(sys.argv[2]), lines)
        print("\n".join(lines))
        return
    folder = sys.argv[1]
    write_xlsx(os.path.join(folder, "places.xlsx"))
    write_xls(os.path.join(folder, "places.xls"))
    lines = []
    read_xlsx(os.path.join(folder, "places.xlsx"), "places.xlsx", lines)
    read_xls(os.path.join(folder, "places.xls"), "places.xls", lines)
    with open(os.path.join(folder, "oracle.txt"), "w", encoding="utf-8") as out:
        out.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
