#!/usr/bin/env python3
"""Seed corpora of the fuzzing harnesses, taken from the tests' own inputs.

semi.py OUT writes OUT/<harness>/ for every harness: the SQL, INI and settings texts that
the tests feed their readers (string literals of the test sources), the element texts of the
configuration pages shipped in resources/Menu, the spool rows of the tests and of the spool's
layout, and zip archives shaped as the extraction tests build them.
"""
import hashlib
import html.parser
import io
import os
import re
import sys
import zipfile

RADICE = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))


def sorgente(percorso):
    with open(os.path.join(RADICE, percorso), encoding="utf-8") as f:
        return f.read()


def letterali(testo):
    """The string literals of a C++ source as bytes, adjacent literals joined."""
    risultato, corrente, i, n = [], None, 0, len(testo)
    while i < n:
        c = testo[i]
        if testo.startswith("//", i):
            i = testo.find("\n", i)
            i = n if i < 0 else i
            continue
        if testo.startswith("/*", i):
            i = testo.find("*/", i + 2)
            i = n if i < 0 else i + 2
            continue
        m = re.match(r'(?:u8|u|U|L)?R"([^(\s]*)\(', testo[i:])
        if m:
            fine = testo.find(")" + m.group(1) + '"', i + m.end())
            pezzo = testo[i + m.end():fine].encode("utf-8")
            corrente = (corrente or b"") + pezzo
            i = fine + len(m.group(1)) + 2
            continue
        if c == '"' and (i == 0 or testo[i - 1] != "'"):
            j, pezzo = i + 1, bytearray()
            while j < n and testo[j] != '"':
                if testo[j] == "\\":
                    e = testo[j + 1]
                    semplici = {"n": 10, "r": 13, "t": 9, "0": 0, "\\": 92, '"': 34, "'": 39, "a": 7, "b": 8,
                                "f": 12, "v": 11, "?": 63}
                    if e == "x":
                        h = re.match(r"[0-9a-fA-F]+", testo[j + 2:]).group(0)
                        pezzo.append(int(h, 16) & 0xFF)
                        j += 2 + len(h)
                        continue
                    if e in "1234567":
                        o = re.match(r"[0-7]{1,3}", testo[j + 1:]).group(0)
                        pezzo.append(int(o, 8) & 0xFF)
                        j += 1 + len(o)
                        continue
                    pezzo.append(semplici.get(e, ord(e) if ord(e) < 128 else 63))
                    j += 2
                    continue
                pezzo += testo[j].encode("utf-8")
                j += 1
            corrente = (corrente or b"") + bytes(pezzo)
            i = j + 1
            continue
        if not c.isspace() and corrente is not None:
            risultato.append(corrente)
            corrente = None
        i += 1
    if corrente is not None:
        risultato.append(corrente)
    return risultato


def letterali_di(cartella, filtro):
    trovati = []
    for base, _, nomi in os.walk(os.path.join(RADICE, cartella)):
        for nome in sorted(nomi):
            if nome.endswith(".cpp"):
                percorso = os.path.relpath(os.path.join(base, nome), RADICE)
                trovati += [l for l in letterali(sorgente(percorso)) if filtro(l)]
    return trovati


def scrivi(uscita, harness, semi):
    cartella = os.path.join(uscita, harness)
    os.makedirs(cartella, exist_ok=True)
    for dati in dict.fromkeys(semi):
        with open(os.path.join(cartella, hashlib.sha1(dati).hexdigest()), "wb") as f:
            f.write(dati)


SQL = re.compile(rb"^\s*\(*\s*(SELECT|UPDATE|INSERT|DELETE|TRANSFORM|CREATE|ALTER|DROP)\b", re.I)


def semi_jet():
    return letterali_di("tests", lambda l: SQL.match(l) is not None)[:600]


def semi_ini():
    return letterali_di("tests/classlib", lambda l: b"[" in l and b"=" in l and b"\n" in l)


def semi_registro():
    return letterali_di("tests/platform/os", lambda l: b"[HKEY" in l or b"[HKCU" in l) + [
        b'[HKEY_CURRENT_USER\\Software\\Veltrano\\Corvane]\n"ArchiviPath"="/home/anna/ARCHIVI.QD/Corvane/"\n'
        b'"Count"=dword:00000004\n"Percorso"=expand:"%HOME%/x"\n"Elenco"=multi:"a","b"\n'
        b'"Dati"=hex:01,02,ff\n"Altro"=hex(5):00,00,01,00\n@="predefinito"\n'
        b'"Escape"="a\\\\b\\"c\\n\\r\\t\\x41"\n[HKCU\\Software\\Veltrano\\Corvane\\Sotto]\n"x"=dword:ffffffff\n'
    ]


class Elementi(html.parser.HTMLParser):
    """The outer texts of the elements that carry an id, as the page's script reads them."""

    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.aperti, self.elementi = [], {}

    def handle_starttag(self, tag, attrs):
        if tag in ("br", "img", "input", "meta", "link", "hr"):
            id_ = dict(attrs).get("id")
            if id_:
                self.elementi.setdefault(id_, "")
            return
        self.aperti.append([dict(attrs).get("id"), ""])

    def handle_endtag(self, tag):
        if self.aperti:
            id_, testo = self.aperti.pop()
            if id_:
                self.elementi.setdefault(id_, testo)
            if self.aperti:
                self.aperti[-1][1] += testo

    def handle_data(self, data):
        if self.aperti:
            self.aperti[-1][1] += data


def semi_pagine():
    semi = []
    cartella = os.path.join(RADICE, "resources", "Menu")
    for nome in sorted(os.listdir(cartella)):
        if not nome.upper().endswith(".HTM"):
            continue
        with open(os.path.join(cartella, nome), encoding="utf-8", errors="replace") as f:
            p = Elementi()
            p.feed(f.read())
        righe = [f"{k}={v.strip()}".replace("\n", " ") for k, v in p.elementi.items()]
        # The global variables the list query names, and the page's own macros and variables.
        nomi = set(re.findall(r"\{([^{}]*)\}", p.elementi.get("SqlSelect", "")))
        for id_ in ("SqlFrom", "SqlWhere"):
            nomi |= set(re.findall(r"\[([^\[\]]*)\]", p.elementi.get(id_, "")))
        nomi |= {v.strip() for k, v in p.elementi.items() if re.fullmatch(r"(Macro|Variabile)\d+", k)}
        variabili = [f"${nome}=1" for nome in sorted(nomi) if nome]
        semi.append(("\n".join(righe + variabili) + "\n").encode("utf-8"))
    return semi


def semi_spool():
    zeri = "0" * 20
    righe = [
        ("1000012.00000000000Arial", "001440001440Prova di testo  "),
        ("0110010,00000025500Times New Roman", "-00100000000Riga"),
        ("LINE:1000003" + "0000000255" + "0" * 10, "000720001440002880001440"),
        ("BOX: 1000001" + zeri, "001417001701006520001701"),
        ("LINE:10000010000000000", "000100"),
        (" IMG:000567001134000000000000", "/tmp/immagine.png"),
        (" IMG:000567001134001701000000", "  percorso con spazi.jpg  "),
        ("", "@LINE:000720001440002880001440" + "1000003" + "0000000255" + "0" * 10),
        ("", "@BOX: 001417001701006520001701" + "1000001" + zeri),
        ("", "@IMG:000567001134001701000000/tmp/logo.png"),
    ]
    semi = [f"{f}\n{d}".encode("utf-8") for f, d in righe]
    semi += [l for l in letterali_di("tests/printengine", lambda l: re.search(rb"LINE:|BOX:|IMG:", l) is not None)]
    return semi


def zip_di(voci, commento=b""):
    """voci: (name, data, method, external attributes or None)."""
    b = io.BytesIO()
    with zipfile.ZipFile(b, "w") as z:
        for nome, dati, metodo, attributi in voci:
            info = zipfile.ZipInfo(nome, date_time=(2024, 12, 31, 10, 5, 0))
            info.compress_type = metodo
            if attributi is not None:
                info.create_system = 3
                info.external_attr = attributi
            z.writestr(info, dati)
        z.comment = commento
    return b.getvalue()


def semi_zip():
    D, S = zipfile.ZIP_DEFLATED, zipfile.ZIP_STORED
    collegamento = (0o120777 << 16)
    semi = [
        zip_di([("buono/ok.txt", b"ok", D, None), ("buono/", b"", S, 0o40755 << 16 | 0x10),
                ("testo.txt", b"riga1\r\nriga2\r\n", D, None), ("nome con spazi.txt", b"x", S, None)],
               b"commento dell'archivio"),
        zip_di([("../fuori.txt", b"x", S, None), ("buono/../../fuori2.txt", b"x", D, None),
                ("..\\fuori3.txt", b"x", S, None), ("/etc/assoluto.txt", b"x", S, None),
                ("C:\\disco.txt", b"x", S, None), ("a/b:c", b"x", S, None)]),
        zip_di([("link", b"../../fuori", S, collegamento), ("link/dentro.txt", b"x", S, None)]),
        zip_di([("città/€uro.txt", "àèìòù".encode("utf-8"), D, None)]),
        zip_di([("zeri.bin", bytes(2 << 20), D, None)]),
        zip_di([]),
    ]
    # A CP437 name (no UTF-8 flag) written by hand: "\x85" is "à".
    b = bytearray(zip_di([("cp437-X.txt", b"y", S, None)]))
    for pos in [m.start() for m in re.finditer(rb"cp437-X", b)]:
        b[pos + 6] = 0x85
    semi.append(bytes(b))
    return semi


def semi_rtf():
    return letterali_di("tests", lambda l: l.lstrip().startswith(b"{\\rtf"))[:300]


HARNESS = {
    "Rtf": semi_rtf,
    "JetSql": semi_jet,
    "Ini": semi_ini,
    "Registro": semi_registro,
    "PaginaConfigurazione": semi_pagine,
    "Spool": semi_spool,
    "Zip": semi_zip,
}

if __name__ == "__main__":
    uscita = sys.argv[1]
    scelti = sys.argv[2:] or list(HARNESS)
    for h in scelti:
        if h in HARNESS:
            scrivi(uscita, h, HARNESS[h]())
