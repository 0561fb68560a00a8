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


RADICE_XBRL = "http://www.infocamere.it/itnn/fr/itcc/ci/"


def istanza_xbrl(variante="ese", date=("2011-12-31", "2011-01-01", "2010-12-31", "2010-01-01")):
    """An instance shaped as the writer's: its contexts, the company facts and a few amounts
    of both years under element names of the chart."""
    fine, inizio, fine_p, inizio_p = date
    entita = ('<entity><identifier scheme="http://www.infocamere.it">00000000000</identifier></entity>')
    scenario = f"<scenario><itcc-ci-{variante}:scen>Depositato</itcc-ci-{variante}:scen></scenario>"
    r = ['<?xml version="1.0" encoding="UTF-8"?>',
         f'<?xml-stylesheet type="text/xsl" href="itcc-ci-{variante}-2011-01-04.xsl" ?>',
         '<xbrl xmlns="http://www.xbrl.org/2003/instance"', 'xmlns:link="http://www.xbrl.org/2003/linkbase"',
         'xmlns:xlink="http://www.w3.org/1999/xlink"', f'xmlns:itcc-ci="{RADICE_XBRL}2011-01-04"',
         f'xmlns:itcc-ci-{variante}="{RADICE_XBRL}{variante}/2011-01-04"',
         'xmlns:iso4217="http://www.xbrl.org/2003/iso4217">',
         f'<link:schemaRef xlink:type="simple" xlink:href="itcc-ci-{variante}-2011-01-04.xsd"/>']
    for id_, periodo in (("i_Precedente", f"<instant>{fine_p}</instant>"),
                         ("d_Precedente", f"<startDate>{inizio_p}</startDate><endDate>{fine_p}</endDate>"),
                         ("i_Attuale", f"<instant>{fine}</instant>"),
                         ("d_Attuale", f"<startDate>{inizio}</startDate><endDate>{fine}</endDate>")):
        r += [f'<context id="{id_}">', entita, f"<period>{periodo}</period>", scenario, "</context>"]
    r += ['<unit id="eur">', "<measure>iso4217:EUR</measure>", "</unit>"]
    for nome, valore, attributi in (
            ("DatiAnagraficiDenominazione", "L&apos;ALBERO Citta' Euro &amp;lt; S.R.L.", ""),
            ("DatiAnagraficiPartitaIva", "01234567890", ""), ("DatiAnagraficiCodiceFiscale", "01234567890", ""),
            ("DatiAnagraficiSede", "VIA ROMA 1 MILANO", ""),
            ("DatiAnagraficiCapitaleSociale", "10000", ' unitRef="eur" decimals="0"'),
            ("DatiAnagraficiCapitaleSocialeInteramenteVersato", "true", ""),
            ("DatiAnagraficiCodiceCciaa", "MI", ""), ("DatiAnagraficiNumeroRea", "123456", "")):
        r.append(f'<itcc-ci:{nome} contextRef="i_Attuale"{attributi}>{valore}</itcc-ci:{nome}>')
    with open(os.path.join(RADICE, "resources", "reference", "PianoContiCEE.csv"), encoding="utf-8") as f:
        voci = [riga.rstrip("\n").split(";") for riga in f][1:]
    elementi = [(v[1], v[20]) for v in voci if len(v) > 20 and v[20]][:24]
    for i, (codice, elemento) in enumerate(elementi):
        istante = codice[:2] in ("AT", "PA", "OR")
        for anno, segno in (("Attuale", 1), ("Precedente", -1)):
            contesto = ("i_" if istante else "d_") + anno
            r.append(f'<{elemento} contextRef="{contesto}" unitRef="eur" decimals="0">{segno * (i * 1000 + 7)}'
                     f"</{elemento}>")
    r.append("</xbrl>")
    return "\r\n".join(r).encode("utf-8")


def semi_xbrl():
    """The writer's shape (both variants, a July-June year, in Windows-1252), the instances and
    bad files of the reader's tests."""
    semi = [istanza_xbrl(), istanza_xbrl("abb", ("2012-06-30", "2011-07-01", "2011-06-30", "2010-07-01")),
            istanza_xbrl().replace(b"S.R.L.", "SOCIETÀ".encode("cp1252"))]
    base = istanza_xbrl()
    semi += [base[:len(base) // 2], base.replace(b"decimals=\"0\">7<", b"decimals=\"0\">123456789012345678901234567890<"),
             base.replace(b"<startDate>2011-01-01", b"<startDate>2011-02-30")]
    # The tests' texts: the scanning rules' instance, the refused document types.
    semi += letterali_di("tests/exchange", lambda l: b"<xbrl" in l or b"<!DOCTYPE" in l or b"<period>" in l)
    ns = b'xmlns:itcc-ci-ese="' + RADICE_XBRL.encode() + b'ese/2011-01-04"'
    periodi = (b'<context id="a"><period><startDate>2010-01-01</startDate><endDate>2010-12-31</endDate></period>'
               b'</context><context id="b"><period><startDate>2011-01-01</startDate><endDate>2011-12-31</endDate>'
               b'</period></context><context id="c"><period><instant>2010-12-31</instant></period></context>'
               b'<context id="d"><period><instant>2011-12-31</instant></period></context>')
    for fatti in (b'<itcc-ci:A contextRef="d" unitRef="eur">12</itcc-ci:A>', b"<itcc-ci:A>\x01\x02</itcc-ci:A>", b""):
        semi.append(b'<?xml version="1.0"?>\n<xbrl ' + ns + b' xmlns:itcc-ci="x">' + periodi + fatti + b"</xbrl>")
    semi += [b"\xff\xfe<\0x\0/\0>\0", b'<?xml version="1.0"?><x xmlns="http://esempio.it/ese/2011-01-04"/>']
    return semi


def semi_dati_esterni():
    """External exports: the marker, the company's tax code, each code with its years' elements
    in either order, a code repeated, amounts with decimals, a value that is not a number."""
    def esportazione(righe, marcatore="Xml-Veltra-Corvane"):
        return ("\r\n".join([f"<!-- {marcatore} -->", "<CodiceFiscaleDitta> 01234567890 </CodiceFiscaleDitta>"]
                             + righe)).encode("cp1252")
    return [
        esportazione(['<AT anno="Attuale">1234.56</AT>', '<AT anno="Precedente">-0.5</AT>',
                      '<EC.A.05.a tipo="precedente">10</EC.A.05.a>', '<EC.A.05.a tipo="ATTUALE">20</EC.A.05.a>',
                      '<PA.C.01 x="Attuale">1</PA.C.01>', '<PA.C.01 x="Attuale">2</PA.C.01>',
                      '<PA.C.01 x="Precedente">3</PA.C.01>', '<EC.C.17bis a="Attuale">abc</EC.C.17bis>',
                      '<XX.NON.NEL.PIANO a="Attuale">5</XX.NON.NEL.PIANO>']),
        esportazione(["<dati><AT.B.I.01>Attuale 99.5</AT.B.I.01></dati>"], "xml-veltra-corvane"),
        esportazione(["<AT anno='Attuale'>12</AT>"], "nessun marcatore"),
        esportazione(["<at anno=\"attuale\">7</AT>", "<AT>Precedente</AT>"]),
    ]


def tabella_dbf(campi, righe, lingua=0x57, cancellati=()):
    """A dBase III table by hand: campi (name, type, length, decimals), righe of byte values."""
    import struct
    lunghezza = 1 + sum(c[2] for c in campi)
    intestazione = 32 + 32 * len(campi) + 1
    b = bytearray(struct.pack("<BBBBIHH", 0x03, 105, 12, 31, len(righe), intestazione, lunghezza))
    b += bytes(17) + bytes([lingua]) + bytes(2)
    for nome, tipo, n, decimali in campi:
        b += nome.encode("ascii").ljust(11, b"\0") + tipo.encode("ascii") + bytes(4)
        b += bytes([n & 0xFF, (n >> 8) if tipo == "C" else decimali]) + bytes(14)
    b.append(0x0D)
    for i, riga in enumerate(righe):
        b.append(ord("*") if i in cancellati else ord(" "))
        for (nome, tipo, n, _), v in zip(campi, riga):
            b += v.ljust(n, b" ")[:n] if tipo == "C" else v.rjust(n, b" ")[:n]
    b.append(0x1A)
    return bytes(b)


def semi_dbf():
    """The reader's test tables, the import tests' older program's files when present, and
    small tables by hand: every field type with blank and odd values, both language drivers, a
    deleted record, a text longer than 255, a name given twice, a truncated table."""
    semi = []
    for cartella in ("tests/platform/dbf/dati", "tests/exchange/dbase"):
        percorso = os.path.join(RADICE, cartella)
        if os.path.isdir(percorso):
            for base, _, nomi in os.walk(percorso):
                for nome in sorted(nomi):
                    if nome.lower().endswith(".dbf"):
                        with open(os.path.join(base, nome), "rb") as f:
                            semi.append(f.read())
    campi = [("CODICE", "C", 10, 0), ("CAPSOC", "N", 15, 2), ("DATDAL", "D", 8, 0), ("COLLEG", "L", 1, 0),
             ("PERC", "F", 8, 3), ("NOTE", "M", 10, 0)]
    righe = [[b"001", b"10000.50", b"20050101", b"T", b"1.5", b"1"],
             [b"\x85\xe8", b"", b"", b"?", b"", b""],
             [b"X", b"-12.25", b"20040229", b"N", b"-0.001", b""],
             [b"Z9", b"1e5", b"20051332", b"y", b"abc", b"x"],
             [b"\0\0", b"99999999999999", b"    ", b" ", b"********", b""]]
    semi += [tabella_dbf(campi, righe, 0x57, {2}), tabella_dbf(campi, righe, 0x02), tabella_dbf(campi, righe, 0x03)]
    semi.append(tabella_dbf([("DENOMI", "C", 300, 0), ("denomi", "N", 3, 0)], [[b"A" * 300, b"7"]]))
    semi.append(tabella_dbf(campi, righe)[:-40])
    semi.append(tabella_dbf(campi, []))
    return semi


HARNESS = {
    "Rtf": semi_rtf,
    "JetSql": semi_jet,
    "Ini": semi_ini,
    "Registro": semi_registro,
    "PaginaConfigurazione": semi_pagine,
    "Spool": semi_spool,
    "Zip": semi_zip,
    "Xbrl": semi_xbrl,
    "DatiEsterni": semi_dati_esterni,
    "Dbf": semi_dbf,
}

if __name__ == "__main__":
    uscita = sys.argv[1]
    scelti = sys.argv[2:] or list(HARNESS)
    for h in scelti:
        if h in HARNESS:
            scrivi(uscita, h, HARNESS[h]())
