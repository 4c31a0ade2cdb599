#!/usr/bin/env python3
"""Writes a large synthetic menu document (and, on request, a device file for the DTM simulator).

The document has the shape of a real device's: an online branch with one Page menu whose sub-menus are
the device's pages, each page made of groups with column and row breaks, charts and inline pictures, so
that pages are laid out in several columns; and an offline branch with copies of some pages under their
online ids, which intake renumbers.

    gen_menu.py --variables 5000 --output menu.xml [--device device.xml] [--seed 1]

--variables counts every VARIABLE of the document, the offline copies and chart sources included.
"""

import argparse
import random
import sys
from xml.sax.saxutils import quoteattr

VARIABLES_PER_GROUP = 10
GROUPS_PER_PAGE = 5
# Every fifth page is copied into the offline branch.
OFFLINE_COPY_EVERY = 5
FIRST_PAGE_ID = 10
FIRST_GROUP_ID = 60000
FIRST_ITEM_ID = 1000
CHART_ID_OFFSET = 30000
IMAGE_ID_OFFSET = 40000
TYPES = ["FLOAT", "INTEGER", "ENUMERATED", "ASCII", "BITENUMERATED", "INDEX"]
WIDTHS = ["XX_SMALL", "X_SMALL", "SMALL", "MEDIUM", "LARGE", "X_LARGE"]


class Writer:
    def __init__(self, rng):
        self.rng = rng
        self.lines = []
        self.variables = []  # (item id, type)
        self.images = []

    def emit(self, depth, text):
        self.lines.append("  " * depth + text)

    def variable(self, depth, item_id, kind, register=True):
        if register:
            self.variables.append((item_id, kind))
        value = {"FLOAT": "1.5", "INTEGER": "7", "ENUMERATED": "1", "ASCII": "text %d" % item_id,
                 "BITENUMERATED": "3", "INDEX": "2"}[kind]
        cls = ' class="DYNAMIC"' if item_id % 7 == 0 else ""
        unit = ' unit="bar"' if kind in ("FLOAT", "INTEGER") else ""
        self.emit(depth, '<ITEM><VALUE value=%s value_object="%d" validity="true">' % (quoteattr(value), item_id))
        head = '<VARIABLE ID="%d" name="var_%d" label="Variable %d" type="%s" handling="ReadWrite"%s%s' % (
            item_id, item_id, item_id, kind, cls, unit)
        if kind == "ENUMERATED":
            self.emit(depth + 1, head + ">")
            for number in range(3):
                self.emit(depth + 2, '<ENUMERATOR value="%d" description="Choice %d" help="Help %d"/>'
                          % (number, number, number))
            self.emit(depth + 1, "</VARIABLE>")
        elif kind == "BITENUMERATED":
            self.emit(depth + 1, head + ">")
            for bit in (1, 2, 4):
                self.emit(depth + 2, '<BITENUMERATOR value="%d" description="Bit %d"/>' % (bit, bit))
            self.emit(depth + 1, "</VARIABLE>")
        elif kind == "INDEX":
            self.emit(depth + 1, head + ' value="2"/>')
        else:
            self.emit(depth + 1, head + "/>")
        self.emit(depth, "</VALUE></ITEM>")


def write_page(writer, depth, page_id, first_item, count, register, with_extras):
    """A page of `count` variables from `first_item` on; returns the next free item id."""
    item_id = first_item
    writer.emit(depth, '<ITEM><MENU ID="%d" name="page_%d" label="Page %d" guitype="Window" validity="true">'
                % (page_id, page_id, page_id))
    group = 0
    while item_id < first_item + count:
        group_id = FIRST_GROUP_ID + page_id * GROUPS_PER_PAGE * 2 + group
        width = ' display_width="%d"' % (1 + group % 3) if group % 2 == 0 else ""
        writer.emit(depth + 1, '<ITEM><GUI_ELEMENT ID="%d" name="group_%d" label="Group %d" guitype="Group" '
                    'validity="true"%s>' % (group_id % 100000, group_id, group, width))
        in_group = min(VARIABLES_PER_GROUP, first_item + count - item_id)
        for index in range(in_group):
            writer.variable(depth + 2, item_id, TYPES[item_id % len(TYPES)], register)
            item_id += 1
            if index == in_group // 2 - 1:
                writer.emit(depth + 2, "<COLUMNBREAK/>")
        writer.emit(depth + 1, "</GUI_ELEMENT></ITEM>")
        group += 1
        writer.emit(depth + 1, "<COLUMNBREAK/>" if group % 3 else "<ROWBREAK/>")
    if with_extras:
        writer.emit(depth + 1, '<ITEM><CHART ID="%d" name="chart_%d" label="Trend" type="STRIP" cycle_time="1000" '
                    'display_width=%s validity="true"><MEMBER><SOURCE ID="%d" name="source_%d" label="Source">'
                    '<MEMBER><VALUE value_object="%d" validity="true"><VARIABLE ID="%d" name="var_%d" '
                    'type="FLOAT"/></VALUE></MEMBER></SOURCE></MEMBER></CHART></ITEM>'
                    % (CHART_ID_OFFSET + page_id, page_id, quoteattr(WIDTHS[page_id % len(WIDTHS)]),
                       CHART_ID_OFFSET + 5000 + page_id, page_id, first_item, first_item, first_item))
        if page_id % 2 == 0:
            name = "picture_%d" % page_id
            writer.images.append(name)
            writer.emit(depth + 1, '<ITEM qualifier="INLINE"><IMAGE ID="%d" name="%s" label="Picture" path="" '
                        'validity="true"/></ITEM>' % (IMAGE_ID_OFFSET + page_id, name))
    writer.emit(depth, "</MENU></ITEM>")
    return item_id


def generate(total, rng):
    writer = Writer(rng)
    page_variables = VARIABLES_PER_GROUP * GROUPS_PER_PAGE
    # Online pages, their chart sources (one per page) and the offline copies together make `total`.
    per_page = page_variables + 1 + page_variables / OFFLINE_COPY_EVERY
    pages = max(1, int(total / per_page))
    writer.emit(0, '<MENU ID="0" name="MenuDisplay" label="Generated device" validity="true">')
    writer.emit(1, '<ITEM><MENU ID="100000" name="Online" label="Online" validity="true">')
    writer.emit(2, '<ITEM><MENU ID="1" name="device" label="Device" guitype="Page" validity="true">')
    item_id = FIRST_ITEM_ID
    starts = []
    for page in range(pages):
        starts.append(item_id)
        item_id = write_page(writer, 3, FIRST_PAGE_ID + page, item_id, page_variables, True, True)
    written = pages * (page_variables + 1)
    writer.emit(2, "</MENU></ITEM>")
    writer.emit(1, "</MENU></ITEM>")

    writer.emit(1, '<ITEM><MENU ID="200000" name="Offline" label="Offline" validity="true">')
    page = 0
    while written < total:
        copy = min(page_variables, total - written)
        write_page(writer, 2, FIRST_PAGE_ID + page, starts[page % pages], copy, False, False)
        written += copy
        page += 1
    writer.emit(1, "</MENU></ITEM>")
    writer.emit(0, "</MENU>")
    return writer


def device_file(writer, menu_name):
    lines = ['<?xml version="1.0" encoding="UTF-8"?>', '<Device name="Generated device" displayFlag="true">']
    for item_id, kind in writer.variables:
        if kind == "ASCII":
            lines.append('  <Parameter id="%d" type="VT_BSTR" handling="0x100" dataSet="text"/>' % (item_id + 1000))
        elif kind in ("ENUMERATED", "INDEX", "BITENUMERATED"):
            lines.append('  <Parameter id="%d" type="VT_UI1" handling="0x100" dataSet="1" default="0"/>'
                         % (item_id + 1000))
        else:
            lines.append('  <Parameter id="%d" type="VT_R4" handling="0x100" dataSet="1.5" min="0" max="100"/>'
                         % (item_id + 1000))
    for name in writer.images:
        lines.append('  <Image name="%s" path="pictures/%s.png"/>' % (name, name))
    lines.append('  <MenuDocument file="%s"/>' % menu_name)
    lines.append('  <Function id="1" standard="true" name="Offline Parameterize" applicationId="fdtOfflineParameterize"/>')
    lines.append('  <Function id="2" standard="true" name="Online Parameterize" applicationId="fdtOnlineParameterize"/>')
    lines.append("</Device>")
    return "\n".join(lines) + "\n"


def main(arguments):
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--variables", type=int, required=True, help="number of VARIABLE elements")
    parser.add_argument("--output", required=True, help="the menu document to write")
    parser.add_argument("--device", help="also write a device file that names the menu document")
    parser.add_argument("--seed", type=int, default=1)
    options = parser.parse_args(arguments)
    if options.variables < 1:
        parser.error("--variables must be at least 1")
    writer = generate(options.variables, random.Random(options.seed))
    with open(options.output, "w", encoding="utf-8") as output:
        output.write("\n".join(writer.lines) + "\n")
    if options.device:
        import os
        with open(options.device, "w", encoding="utf-8") as output:
            output.write(device_file(writer, os.path.relpath(options.output, os.path.dirname(options.device) or ".")))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
