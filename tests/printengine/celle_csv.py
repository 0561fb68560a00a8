#!/usr/bin/env python3
"""The cells of a separated-values file as JSON rows of texts.

  celle_csv.py csv FILE SEPARATOR   Python's csv module reads FILE (UTF-8, byte-order mark allowed)
  celle_csv.py fods FILE            the cells of a flat OpenDocument spreadsheet (what LibreOffice
                                    made of the file), paragraphs of a cell joined by line feeds
"""
import csv
import json
import sys
import xml.etree.ElementTree as ET

TABLE = "urn:oasis:names:tc:opendocument:xmlns:table:1.0"
TEXT = "urn:oasis:names:tc:opendocument:xmlns:text:1.0"


def testo(elemento):
    parti = [elemento.text or ""]
    for figlio in elemento:
        if figlio.tag == "{%s}s" % TEXT:
            parti.append(" " * int(figlio.get("{%s}c" % TEXT, "1")))
        elif figlio.tag == "{%s}tab" % TEXT:
            parti.append("\t")
        elif figlio.tag == "{%s}line-break" % TEXT:
            parti.append("\n")
        else:
            parti.append(testo(figlio))
        parti.append(figlio.tail or "")
    return "".join(parti)


def celle_fods(percorso):
    righe = []
    tabella = ET.parse(percorso).getroot().find(".//{%s}table" % TABLE)
    for riga in tabella.iter("{%s}table-row" % TABLE):
        celle = []
        for cella in riga:
            if cella.tag not in ("{%s}table-cell" % TABLE, "{%s}covered-table-cell" % TABLE):
                continue
            valore = "\n".join(testo(p) for p in cella.findall("{%s}p" % TEXT))
            celle.extend([valore] * int(cella.get("{%s}number-columns-repeated" % TABLE, "1")))
        while celle and celle[-1] == "":
            celle.pop()
        righe.append(celle)
    while righe and not righe[-1]:
        righe.pop()
    return righe


def celle_csv(percorso, separatore):
    with open(percorso, newline="", encoding="utf-8-sig") as f:
        return [riga for riga in csv.reader(f, delimiter=separatore)]


if __name__ == "__main__":
    if sys.argv[1] == "csv":
        print(json.dumps(celle_csv(sys.argv[2], sys.argv[3])))
    else:
        print(json.dumps(celle_fods(sys.argv[2])))
