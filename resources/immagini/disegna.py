#!/usr/bin/env python3
"""Draws the program's pictures: the menu pictures (16 x 16, "Menu16_NN.png"), the toolbar
pictures (32 x 32, "Barra32_NN.png") and the backgrounds of the desktop, of the about box
and of the centred logo. Flat shapes on a 32-unit grid, antialiased by supersampling.
Standard library only; run it from any folder, it writes beside itself."""
import math
import os
import struct
import zlib

QUI = os.path.dirname(os.path.abspath(__file__))
SS = 4  # samples per pixel side

# The colours.
BLU = (47, 111, 181)
BLU_CHIARO = (120, 165, 220)
VERDE = (58, 154, 91)
ROSSO = (200, 69, 60)
ARANCIO = (227, 155, 45)
GIALLO = (240, 196, 80)
GRIGIO = (107, 114, 128)
GRIGIO_CHIARO = (200, 205, 212)
SCURO = (55, 65, 81)
BIANCO = (255, 255, 255)
VIOLA = (124, 92, 184)
TEAL = (42, 157, 159)


class Tela:
    """A supersampled RGBA canvas; shapes are given in units of a 32-unit square."""

    def __init__(self, lato, unita=32.0, larghezza=None, altezza=None):
        self.w = (larghezza or lato) * SS
        self.h = (altezza or lato) * SS
        self.k = self.w / unita if larghezza is None else SS
        self.pix = [None] * (self.w * self.h)

    def _riempi(self, x0, y0, x1, y1, dentro, colore):
        k = self.k
        a = max(0, int(x0 * k)); b = min(self.w, int(math.ceil(x1 * k)) + 1)
        c = max(0, int(y0 * k)); d = min(self.h, int(math.ceil(y1 * k)) + 1)
        for py in range(c, d):
            y = (py + 0.5) / k
            riga = py * self.w
            for px in range(a, b):
                if dentro((px + 0.5) / k, y):
                    self.pix[riga + px] = colore

    def rett(self, x0, y0, x1, y1, colore):
        self._riempi(x0, y0, x1, y1, lambda x, y: x0 <= x < x1 and y0 <= y < y1, colore)

    def cornice(self, x0, y0, x1, y1, interno, bordo=SCURO, s=1.5):
        self.rett(x0, y0, x1, y1, bordo)
        self.rett(x0 + s, y0 + s, x1 - s, y1 - s, interno)

    def cerchio(self, cx, cy, r, colore):
        self._riempi(cx - r, cy - r, cx + r, cy + r,
                     lambda x, y: (x - cx) ** 2 + (y - cy) ** 2 <= r * r, colore)

    def ellisse(self, cx, cy, rx, ry, colore):
        self._riempi(cx - rx, cy - ry, cx + rx, cy + ry,
                     lambda x, y: ((x - cx) / rx) ** 2 + ((y - cy) / ry) ** 2 <= 1, colore)

    def anello(self, cx, cy, r, s, colore):
        self._riempi(cx - r, cy - r, cx + r, cy + r,
                     lambda x, y: (r - s) ** 2 <= (x - cx) ** 2 + (y - cy) ** 2 <= r * r, colore)

    def linea(self, x0, y0, x1, y1, s, colore):
        dx, dy = x1 - x0, y1 - y0
        l2 = dx * dx + dy * dy or 1e-9
        r2 = (s / 2) ** 2

        def dentro(x, y):
            t = max(0.0, min(1.0, ((x - x0) * dx + (y - y0) * dy) / l2))
            return (x - x0 - t * dx) ** 2 + (y - y0 - t * dy) ** 2 <= r2

        self._riempi(min(x0, x1) - s, min(y0, y1) - s, max(x0, x1) + s, max(y0, y1) + s, dentro, colore)

    def spezzata(self, punti, s, colore):
        for (a, b), (c, d) in zip(punti, punti[1:]):
            self.linea(a, b, c, d, s, colore)

    def poligono(self, punti, colore):
        xs = [p[0] for p in punti]; ys = [p[1] for p in punti]

        def dentro(x, y):
            c = False
            j = len(punti) - 1
            for i in range(len(punti)):
                xi, yi = punti[i]; xj, yj = punti[j]
                if (yi > y) != (yj > y) and x < (xj - xi) * (y - yi) / (yj - yi) + xi:
                    c = not c
                j = i
            return c

        self._riempi(min(xs), min(ys), max(xs), max(ys), dentro, colore)

    def pixel(self):
        """The picture at its size: rows of RGBA, the samples averaged."""
        w, h = self.w // SS, self.h // SS
        righe = []
        for y in range(h):
            riga = []
            for x in range(w):
                r = g = b = n = 0
                for sy in range(SS):
                    base = (y * SS + sy) * self.w + x * SS
                    for sx in range(SS):
                        c = self.pix[base + sx]
                        if c is not None:
                            r += c[0]; g += c[1]; b += c[2]; n += 1
                if n:
                    riga.append((round(r / n), round(g / n), round(b / n), round(255 * n / (SS * SS))))
                else:
                    riga.append((0, 0, 0, 0))
            righe.append(riga)
        return righe


# --- the shapes the pictures are made of ----------------------------------------------------

def foglio(t, x0=6, y0=3, x1=25, y1=29, righe=True, colore_righe=GRIGIO_CHIARO):
    t.poligono([(x0, y0), (x1 - 6, y0), (x1, y0 + 6), (x1, y1), (x0, y1)], SCURO)
    t.poligono([(x0 + 1.5, y0 + 1.5), (x1 - 6.6, y0 + 1.5), (x1 - 1.5, y0 + 6.6), (x1 - 1.5, y1 - 1.5),
                (x0 + 1.5, y1 - 1.5)], BIANCO)
    t.poligono([(x1 - 6, y0), (x1, y0 + 6), (x1 - 6, y0 + 6)], GRIGIO)
    if righe:
        for y in range(int(y0 + 10), int(y1 - 3), 4):
            t.rett(x0 + 4, y, x1 - 4, y + 2, colore_righe)


def cartella(t, colore=GIALLO, aperta=False):
    t.poligono([(3, 8), (12, 8), (14, 11), (29, 11), (29, 27), (3, 27)], SCURO)
    t.rett(4.5, 12.5, 27.5, 25.5, colore)
    t.rett(4.5, 9.5, 11.5, 12.5, colore)
    if aperta:
        t.poligono([(8, 15), (31, 15), (27, 27), (3, 27)], SCURO)
        t.poligono([(9, 16.5), (29, 16.5), (26, 25.5), (5, 25.5)], BIANCO)
        t.poligono([(9.5, 17.5), (28, 17.5), (25.3, 25.5), (5.5, 25.5)], colore)


def edificio(t):
    t.cornice(5, 6, 21, 29, BLU_CHIARO)
    t.rett(19.5, 13, 28, 29, SCURO)
    t.rett(21, 14.5, 26.5, 27.5, GRIGIO_CHIARO)
    for y in (9, 14, 19):
        for x in (8.5, 14):
            t.rett(x, y, x + 3.5, y + 3, BIANCO)
    t.rett(11, 24, 15, 29, SCURO)


def calendario(t):
    t.cornice(4, 6, 28, 28, BIANCO)
    t.rett(4, 6, 28, 12, ROSSO)
    t.rett(9, 3, 11.5, 9, SCURO); t.rett(20.5, 3, 23, 9, SCURO)
    for y in (15, 20):
        for x in (8, 13.5, 19):
            t.rett(x, y, x + 4, y + 3, GRIGIO_CHIARO)


def distintivo(t, tipo, colore):
    """A round mark in the bottom-right corner: plus, cross, arrow or tick."""
    t.cerchio(23, 23, 8.5, BIANCO)
    t.cerchio(23, 23, 7, colore)
    if tipo == "+":
        t.rett(22, 18, 24, 28, BIANCO); t.rett(18, 22, 28, 24, BIANCO)
    elif tipo == "x":
        t.linea(19.5, 19.5, 26.5, 26.5, 2.2, BIANCO); t.linea(26.5, 19.5, 19.5, 26.5, 2.2, BIANCO)
    elif tipo == ">":
        t.linea(18.5, 23, 27, 23, 2.2, BIANCO); t.spezzata([(23.5, 19), (27.5, 23), (23.5, 27)], 2.2, BIANCO)
    elif tipo == "v":
        t.linea(23, 18.5, 23, 27, 2.2, BIANCO); t.spezzata([(19, 23.5), (23, 27.5), (27, 23.5)], 2.2, BIANCO)
    elif tipo == "*":
        punti = []
        for i in range(10):
            r = 4.5 if i % 2 == 0 else 2
            a = -math.pi / 2 + i * math.pi / 5
            punti.append((23 + r * math.cos(a), 23 + r * math.sin(a)))
        t.poligono(punti, BIANCO)


def persona(t, cx, cy, s, colore):
    t.cerchio(cx, cy, 3.6 * s, colore)
    t.ellisse(cx, cy + 9 * s, 6.5 * s, 5 * s, colore)


def disco(t, colore):
    t.poligono([(4, 4), (24, 4), (28, 8), (28, 28), (4, 28)], SCURO)
    t.poligono([(5.5, 5.5), (23.4, 5.5), (26.5, 8.6), (26.5, 26.5), (5.5, 26.5)], colore)
    t.rett(9, 5.5, 22, 13, BIANCO); t.rett(18, 7, 20.5, 11.5, SCURO)
    t.rett(8, 17, 24, 26.5, BIANCO)
    t.rett(10, 20, 22, 21.5, GRIGIO_CHIARO); t.rett(10, 23, 22, 24.5, GRIGIO_CHIARO)


def parentesi(t, colore):
    t.spezzata([(13, 14), (9, 19), (13, 24)], 2.4, colore)
    t.spezzata([(18, 14), (22, 19), (18, 24)], 2.4, colore)


def ingranaggio(t, cx, cy, r, colore):
    for i in range(8):
        a = i * math.pi / 4
        t.linea(cx, cy, cx + (r + 2.5) * math.cos(a), cy + (r + 2.5) * math.sin(a), 4.5, colore)
    t.cerchio(cx, cy, r, colore)
    t.cerchio(cx, cy, r * 0.42, BIANCO)


def freccia_circolare(t, colore):
    punti = [(16 + 10 * math.cos(a), 16 + 10 * math.sin(a))
             for a in [math.radians(g) for g in range(-60, 215, 15)]]
    t.spezzata(punti, 3.2, colore)
    x, y = punti[0]
    t.poligono([(x - 5, y - 1), (x + 4, y - 3), (x + 1, y + 5)], colore)


def globo(t):
    t.cerchio(16, 16, 13, BLU)
    t.anello(16, 16, 13, 1.5, SCURO)
    t._riempi(3, 3, 29, 29, lambda x, y: abs(((x - 16) / 5.5) ** 2 + ((y - 16) / 13) ** 2 - 1) < 0.18
              and (x - 16) ** 2 + (y - 16) ** 2 < 169, BIANCO)
    t.rett(3.5, 15.2, 28.5, 16.8, BIANCO)
    t.rett(15.2, 3.5, 16.8, 28.5, BIANCO)
    t.rett(6, 9.5, 26, 10.8, BIANCO); t.rett(6, 21.2, 26, 22.5, BIANCO)


def bilancia(t, colore):
    t.rett(15, 6, 17, 26, colore); t.rett(9, 25, 23, 28, colore)
    t.linea(5, 10, 27, 10, 2, colore)
    for cx in (7, 25):
        t.spezzata([(cx, 10), (cx - 4, 19), (cx + 4, 19), (cx, 10)], 1.4, colore)
        t.ellisse(cx, 19.5, 5, 2.2, colore)


def barre(t, altezze, colori):
    t.rett(4, 27, 29, 29, SCURO); t.rett(4, 4, 6, 29, SCURO)
    x = 8.5
    for a, c in zip(altezze, colori):
        t.rett(x, 27 - a, x + 4.5, 27, c)
        x += 6.5


def percento(t, colore):
    t.anello(10, 10, 5, 2.4, colore); t.anello(22, 22, 5, 2.4, colore)
    t.linea(24, 6, 8, 26, 2.8, colore)


# --- the menu pictures by index, and the toolbar's ------------------------------------------

def menu(i, t):
    if i == 0: edificio(t); distintivo(t, "+", VERDE)
    elif i == 1: cartella(t, aperta=True)
    elif i == 2: calendario(t); distintivo(t, ">", BLU)
    elif i == 3: edificio(t); distintivo(t, "x", ROSSO)
    elif i == 4: disco(t, BLU)
    elif i == 5:
        t.rett(6, 6, 26, 9, SCURO); t.rett(12, 3, 20, 6, SCURO)
        t.poligono([(7.5, 10), (24.5, 10), (22.5, 29), (9.5, 29)], ROSSO)
        for x in (12.5, 16, 19.5): t.rett(x - 0.8, 13, x + 0.8, 26, BIANCO)
    elif i == 6: ingranaggio(t, 16, 16, 8, GRIGIO)
    elif i == 7:
        t.cornice(5, 3, 19, 29, BLU_CHIARO); t.cerchio(15.5, 16, 1.3, SCURO)
        t.linea(17, 16, 28, 16, 3, ROSSO); t.spezzata([(23.5, 11), (28.5, 16), (23.5, 21)], 3, ROSSO)
    elif i == 8:
        t.cornice(2, 6, 30, 26, BIANCO); persona(t, 10, 12, 0.75, BLU)
        t.rett(17, 11, 27, 13, GRIGIO); t.rett(17, 16, 27, 18, GRIGIO_CHIARO); t.rett(17, 20.5, 24, 22.5, GRIGIO_CHIARO)
    elif i == 9:
        t.cornice(3, 5, 29, 27, BLU)
        for k in range(12):
            a = k * math.pi / 6
            t.cerchio(16 + 7 * math.cos(a), 16 + 7 * math.sin(a), 1.4, GIALLO)
    elif i == 10:
        t.cerchio(16, 16, 13, BLU)
        t.poligono([(16, 16), (16, 3)] + [(16 + 13 * math.sin(math.radians(g)), 16 - 13 * math.cos(math.radians(g)))
                                           for g in range(0, 125, 5)], ARANCIO)
        t.anello(16, 16, 13, 1.4, SCURO)
    elif i == 11: persona(t, 11, 8, 1.0, BLU_CHIARO); persona(t, 20, 11, 1.05, BLU)
    elif i == 12:
        t.anello(10, 16, 7.5, 3.6, ARANCIO)
        t.rett(16, 14.5, 29, 17.8, ARANCIO); t.rett(23, 17, 25.5, 22, ARANCIO); t.rett(27, 17, 29, 21, ARANCIO)
    elif i == 13 or i == 14:
        colore = VERDE if i == 13 else BLU
        t.cornice(3, 4, 29, 28, BIANCO); t.rett(3, 4, 29, 10, colore)
        for y in (14, 19, 24): t.rett(4.5, y, 27.5, y + 0.9, GRIGIO_CHIARO)
        t.rett(12, 10, 13, 26.5, GRIGIO_CHIARO)
        if i == 13:
            t.rett(20.5, 10, 21.5, 26.5, GRIGIO_CHIARO)
    elif i == 16: foglio(t); distintivo(t, "*", ARANCIO)
    elif i == 17:
        foglio(t)
        t.linea(12, 26, 27, 11, 4.2, ARANCIO); t.poligono([(9, 29), (10, 24.5), (13.5, 28)], SCURO)
    elif i == 18: foglio(t, colore_righe=BLU_CHIARO)
    elif i == 19:
        t.cornice(5, 3, 27, 29, BLU); t.rett(8, 3, 9.5, 29, SCURO)
        t.rett(13, 8, 23, 10.5, BIANCO); t.rett(13, 13, 21, 14.5, BIANCO)
    elif i == 20: foglio(t, righe=False); parentesi(t, VERDE)
    elif i == 21: percento(t, VIOLA)
    elif i == 22: foglio(t, 3, 2, 20, 24, righe=False); foglio(t, 11, 8, 28, 30)
    elif i == 23: cartella(t, BLU_CHIARO); t.rett(9, 16, 23, 17.5, BIANCO); t.rett(9, 20, 19, 21.5, BIANCO)
    elif i == 24: disco(t, VERDE); distintivo(t, "v", BLU)
    elif i == 25: freccia_circolare(t, VERDE)
    elif i == 26:
        for a, b in (((16, 7), (6, 24)), ((16, 7), (26, 24)), ((6, 24), (26, 24))): t.linea(*a, *b, 2, SCURO)
        for cx, cy in ((16, 7), (6, 24), (26, 24)): t.cerchio(cx, cy, 4.5, TEAL)
    elif i == 27:
        t.rett(4, 21, 28, 29, SCURO); t.rett(5.5, 22.5, 26.5, 27.5, GRIGIO_CHIARO)
        t.linea(16, 3, 16, 18, 4, BLU); t.spezzata([(9.5, 12.5), (16, 19), (22.5, 12.5)], 4, BLU)
    elif i == 28:
        t.anello(16, 16, 13, 7, ROSSO)
        for g in (45, 135, 225, 315):
            a = math.radians(g)
            t.linea(16 + 6.5 * math.cos(a), 16 + 6.5 * math.sin(a), 16 + 13 * math.cos(a), 16 + 13 * math.sin(a), 4.5,
                    BIANCO)
        t.anello(16, 16, 13.2, 1.2, SCURO); t.anello(16, 16, 6.6, 1.2, SCURO)
    elif i == 29:
        t.cornice(2, 4, 30, 23, BLU_CHIARO); t.rett(13, 23, 19, 27, SCURO); t.rett(8, 27, 24, 29, SCURO)
        t.anello(16, 13.5, 5.5, 1.8, BIANCO); t.rett(9.5, 12.5, 12, 17, BIANCO); t.rett(20, 12.5, 22.5, 17, BIANCO)
    elif i == 30: globo(t)
    elif i == 31:
        t.cornice(2, 7, 30, 25, BIANCO); t.spezzata([(3.5, 8.5), (16, 18), (28.5, 8.5)], 2, SCURO)
    elif i == 32:
        t.cerchio(16, 16, 13, SCURO); t.cerchio(16, 16, 11.3, BIANCO)
        t.linea(16, 16, 16, 8, 2.4, SCURO); t.linea(16, 16, 22, 19, 2.4, ROSSO)
    elif i == 33:
        t.cerchio(16, 16, 13, BLU)
        punti = [(16 + 5 * math.cos(math.radians(g)), 12 + 5 * math.sin(math.radians(g))) for g in range(180, 400, 20)]
        t.spezzata(punti + [(16, 19)], 3.2, BIANCO); t.cerchio(16, 24, 2, BIANCO)
    elif i == 34:
        t.cerchio(16, 16, 13, BLU); t.cerchio(16, 9.5, 2.2, BIANCO); t.rett(14.2, 13.5, 17.8, 24, BIANCO)
    elif i == 38: foglio(t, righe=False); parentesi(t, VERDE); distintivo(t, ">", BLU)
    elif i == 39:
        t.ellisse(13, 24, 10, 4, SCURO); t.rett(3, 8, 23, 24, SCURO); t.ellisse(13, 8, 10, 4, SCURO)
        t.ellisse(13, 23.5, 8.5, 3, TEAL); t.rett(4.5, 8, 21.5, 23.5, TEAL); t.ellisse(13, 8, 8.5, 2.8, BLU_CHIARO)
        distintivo(t, ">", VERDE)
    elif i == 40: barre(t, (10, 17, 13), (BLU, BLU_CHIARO, BLU))
    elif i == 41:
        for (x, y), c in zip(((4, 4), (17, 4), (4, 17), (17, 17)), (BLU, VERDE, ARANCIO, VIOLA)):
            t.rett(x, y, x + 11, y + 11, c)
    elif i == 42:
        t.rett(4, 27, 29, 29, SCURO); t.rett(4, 4, 6, 29, SCURO)
        t.spezzata([(8, 22), (14, 16), (19, 19), (27, 8)], 2.8, VERDE)
    elif i == 43:
        t.rett(4, 27, 29, 29, SCURO)
        t.rett(7, 8, 15, 18, BLU); t.rett(7, 18, 15, 27, BLU_CHIARO)
        t.rett(18, 5, 26, 14, ARANCIO); t.rett(18, 14, 26, 27, GIALLO)
    elif i == 44:
        t.poligono([(16, 2), (28, 7), (27, 17), (16, 30), (5, 17), (4, 7)], SCURO)
        t.poligono([(16, 4.2), (26.3, 8.3), (25.5, 16.5), (16, 27.7), (6.5, 16.5), (5.7, 8.3)], TEAL)
        t.spezzata([(10.5, 16), (14.5, 20), (21.5, 11)], 3, BIANCO)
    elif i == 45: bilancia(t, BLU)
    elif i == 46:
        barre(t, (6, 10, 14), (GRIGIO_CHIARO, GRIGIO_CHIARO, GRIGIO_CHIARO))
        t.linea(8, 20, 26, 6, 3, VERDE); t.poligono([(20, 5), (28, 4), (27, 12)], VERDE)
    else:
        raise ValueError(i)


# The menu indices the menu tree uses, and for each toolbar button the menu picture it repeats.
INDICI_MENU = [i for i in range(47) if i not in (15, 35, 36, 37)]
BARRA = [0, 1, 3, 13, 18, 20, 24, 29, 7]


# --- file formats ---------------------------------------------------------------------------

def scrivi_png(percorso, righe):
    h, w = len(righe), len(righe[0])
    grezzi = b"".join(b"\x00" + bytes(v for p in riga for v in p) for riga in righe)

    def blocco(tipo, dati):
        return struct.pack(">I", len(dati)) + tipo + dati + struct.pack(">I", zlib.crc32(tipo + dati) & 0xFFFFFFFF)

    with open(percorso, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + blocco(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 6, 0, 0, 0))
                + blocco(b"IDAT", zlib.compress(grezzi, 9)) + blocco(b"IEND", b""))


def scrivi_bmp(percorso, righe):
    h, w = len(righe), len(righe[0])
    passo = (w * 3 + 3) & ~3
    corpo = bytearray()
    for riga in reversed(righe):
        r = bytearray()
        for p in riga:
            r += bytes((p[2], p[1], p[0]))
        corpo += r + b"\x00" * (passo - len(r))
    testa = struct.pack("<2sIHHI", b"BM", 54 + len(corpo), 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, w, h, 1, 24, 0, len(corpo), 3780, 3780, 0, 0)
    with open(percorso, "wb") as f:
        f.write(testa + info + corpo)


def lzw(indici):
    """GIF's variable-width LZW over 8-bit indices."""
    cancella, fine = 256, 257
    uscita = bytearray()
    accum = nbit = 0

    def emetti(codice, larghezza):
        nonlocal accum, nbit
        accum |= codice << nbit
        nbit += larghezza
        while nbit >= 8:
            uscita.append(accum & 0xFF)
            accum >>= 8
            nbit -= 8

    tabella = {bytes([i]): i for i in range(256)}
    prossimo, larghezza = 258, 9
    emetti(cancella, larghezza)
    w = b""
    for i in indici:
        wc = w + bytes([i])
        if wc in tabella:
            w = wc
            continue
        emetti(tabella[w], larghezza)
        if prossimo < 4096:
            tabella[wc] = prossimo
            prossimo += 1
            if prossimo > (1 << larghezza) and larghezza < 12:
                larghezza += 1
        else:
            emetti(cancella, larghezza)
            tabella = {bytes([k]): k for k in range(256)}
            prossimo, larghezza = 258, 9
        w = bytes([i])
    if w:
        emetti(tabella[w], larghezza)
    emetti(fine, larghezza)
    if nbit:
        uscita.append(accum & 0xFF)
    return bytes(uscita)


def scrivi_gif(percorso, righe):
    """Quantises the picture to its 256 most used colours (a background picture has few)."""
    h, w = len(righe), len(righe[0])
    conta = {}
    for riga in righe:
        for p in riga:
            c = tuple(v & 0xFC for v in p[:3])
            conta[c] = conta.get(c, 0) + 1
    tavolozza = [c for c, _ in sorted(conta.items(), key=lambda kv: -kv[1])[:256]]
    vicino = {}

    def indice(c):
        if c not in vicino:
            vicino[c] = min(range(len(tavolozza)), key=lambda k: sum((a - b) ** 2 for a, b in zip(c, tavolozza[k])))
        return vicino[c]

    dati = [indice(tuple(v & 0xFC for v in p[:3])) for riga in righe for p in riga]
    tavolozza += [(0, 0, 0)] * (256 - len(tavolozza))
    compressi = lzw(dati)
    with open(percorso, "wb") as f:
        f.write(b"GIF89a" + struct.pack("<HHBBB", w, h, 0xF7, 0, 0))
        f.write(bytes(v for c in tavolozza for v in c))
        f.write(b"," + struct.pack("<HHHHB", 0, 0, w, h, 0) + b"\x08")
        for k in range(0, len(compressi), 255):
            pezzo = compressi[k:k + 255]
            f.write(bytes([len(pezzo)]) + pezzo)
        f.write(b"\x00;")


# --- the lettering of the backgrounds: a stroke alphabet on a 10-unit body ------------------

def _arco(cx, cy, rx, ry, da, a, passo=10):
    n = max(2, int(abs(a - da) / passo))
    return [(cx + rx * math.cos(math.radians(da + (a - da) * k / n)),
             cy - ry * math.sin(math.radians(da + (a - da) * k / n))) for k in range(n + 1)]


LETTERE = {
    "C": (7, [_arco(3.8, 6, 3.8, 4, 50, 310)]),
    "V": (7, [[(0, 2), (3.5, 10), (7, 2)]]),
    "o": (5.5, [_arco(2.75, 7.5, 2.75, 2.5, 0, 360)]),
    "r": (3.5, [[(0, 5), (0, 10)], [(0, 7.6), (0.7, 5.9), (1.9, 5.1), (3.4, 5.1)]]),
    "v": (5, [[(0, 5), (2.5, 10), (5, 5)]]),
    "a": (5, [_arco(2.5, 7.5, 2.5, 2.5, 0, 360), [(5, 5), (5, 10)]]),
    "n": (4.6, [[(0, 5), (0, 10)], [(0, 6.9)] + _arco(2.3, 7.3, 2.3, 2.3, 170, 0) + [(4.6, 10)]]),
    "e": (5, [[(0.1, 7.5), (5, 7.5)], _arco(2.5, 7.5, 2.5, 2.5, 0, 320)]),
    "l": (0.4, [[(0.2, 1.6), (0.2, 10)]]),
    "t": (3, [[(1.2, 2.9), (1.2, 9.0), (1.7, 9.8), (3, 9.9)], [(0, 5), (3, 5)]]),
    " ": (2.5, []),
}


def scritta(t, testo, x, y, corpo, colore, spessore=1.15):
    """Writes the text with its top at y, corpo units high; returns the width written."""
    k = corpo / 10
    inizio = x
    for c in testo:
        larghezza, tratti = LETTERE[c]
        for tratto in tratti:
            t.spezzata([(x + px * k, y + py * k) for px, py in tratto], spessore * k, colore)
        x += (larghezza + 2.0) * k
    return x - inizio - 2.0 * k


def larghezza_scritta(testo, corpo):
    return sum(LETTERE[c][0] + 2.0 for c in testo) * corpo / 10 - 2.0 * corpo / 10


def sfumatura(t, alto, basso):
    for y in range(t.h):
        f = y / max(1, t.h - 1)
        c = tuple(round(a + (b - a) * f) for a, b in zip(alto, basso))
        t.pix[y * t.w:(y + 1) * t.w] = [c] * t.w


def marchio(t, cx, cy, r):
    """The product's mark: a ring with three rising bars."""
    t.anello(cx, cy, r, r * 0.16, BLU)
    for k, h in enumerate((0.5, 0.8, 1.1)):
        x = cx - r * 0.5 + k * r * 0.38
        t.rett(x, cy + r * 0.45 - h * r * 0.7, x + r * 0.26, cy + r * 0.45, (BLU_CHIARO, BLU, VERDE)[k])


def sfondi():
    # The desktop's, bottom left: the product and the maker on a soft band.
    t = Tela(0, larghezza=420, altezza=130)
    sfumatura(t, (196, 209, 235), (226, 233, 246))
    scritta(t, "Corvane", 24, 22, 58, (70, 100, 160), 1.2)
    scritta(t, "Veltrano", 28, 96, 20, (110, 125, 150), 1.3)
    scrivi_gif(os.path.join(QUI, "SfondoDesktop.gif"), t.pixel())
    # The centred logo of the desktop.
    t = Tela(0, larghezza=360, altezza=220)
    sfumatura(t, (196, 209, 235), (196, 209, 235))
    marchio(t, 180, 78, 56)
    scritta(t, "Corvane", 180 - larghezza_scritta("Corvane", 44) / 2, 150, 44, (60, 90, 150), 1.2)
    scrivi_gif(os.path.join(QUI, "SfondoProgrammi.gif"), t.pixel())
    # The about box's: light, with the mark on the right and the maker at the foot.
    t = Tela(0, larghezza=480, altezza=300)
    sfumatura(t, (244, 247, 252), (205, 217, 240))
    t.rett(0, 0, 480, 6, BLU)
    marchio(t, 400, 90, 50)
    scritta(t, "Veltrano", 480 - 24 - larghezza_scritta("Veltrano", 18), 268, 18, (110, 125, 150), 1.3)
    scrivi_bmp(os.path.join(QUI, "SfondoAbout.bmp"), t.pixel())


def main():
    for i in INDICI_MENU:
        t = Tela(16)
        menu(i, t)
        scrivi_png(os.path.join(QUI, "Menu16_%02d.png" % i), t.pixel())
    for n, i in enumerate(BARRA):
        t = Tela(32)
        menu(i, t)
        scrivi_png(os.path.join(QUI, "Barra32_%02d.png" % n), t.pixel())
    sfondi()


if __name__ == "__main__":
    main()
