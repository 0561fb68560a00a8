#!/usr/bin/python3
"""Draws the pictures of the updater's page: 24-bit BMP files written byte by byte."""
import struct


def bmp(nome, larghezza, altezza, colore):
    riga = (larghezza * 3 + 3) & ~3
    dati = bytearray()
    for y in range(altezza):  # bottom row first
        r = bytearray()
        for x in range(larghezza):
            b, g, rr = colore(x, altezza - 1 - y)
            r += bytes((b, g, rr))
        r += b"\0" * (riga - len(r))
        dati += r
    testa = struct.pack("<2sIHHI", b"BM", 54 + len(dati), 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, larghezza, altezza, 1, 24, 0, len(dati), 2835, 2835, 0, 0)
    with open(nome, "wb") as f:
        f.write(testa + info + dati)


def sfumato(da, a, passo, totale):
    return tuple(int(da[i] + (a[i] - da[i]) * passo / max(1, totale - 1)) for i in range(3))


# Colours as (blue, green, red).
bmp("TopTitle1.BMP", 196, 1, lambda x, y: sfumato((0xDE, 0x96, 0x73), (0xFF, 0xF0, 0xE0), x, 196))
bmp("TopTitle2.BMP", 198, 1, lambda x, y: sfumato((0xFF, 0xF0, 0xE0), (0xDE, 0x96, 0x73), x, 198))
bmp("TitleUp.BMP", 200, 22, lambda x, y: sfumato((0xF7, 0xE6, 0xD6), (0xDE, 0x96, 0x73), x, 200))
bmp("TitleDown.BMP", 200, 22, lambda x, y: sfumato((0xDE, 0x96, 0x73), (0xF7, 0xE6, 0xD6), x, 200))
bmp("SfondoMenu2.BMP", 12, 689, lambda x, y: sfumato((0xF7, 0xEF, 0xE7), (0xDE, 0xC3, 0xAD), y, 689))
