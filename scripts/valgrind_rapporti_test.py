#!/usr/bin/env python3
"""Valgrind memcheck's XML reports written again as the sanitizers write theirs
(scripts/valgrind-rapporti.py) and sorted by scripts/sanitizers-perdite.py: an error fails the run
with its stacks shown, a leak goes by the whole stack of its allocation, and a report cut short (a
process its test killed) keeps the errors written before the cut."""
import os
import subprocess
import sys
import tempfile
import unittest

QUI = os.path.dirname(os.path.abspath(__file__))
RADICE = os.path.dirname(QUI)
CONVERTITORE = os.path.join(RADICE, "scripts", "valgrind-rapporti.py")
SMISTATORE = os.path.join(RADICE, "scripts", "sanitizers-perdite.py")
ELENCO = os.path.join(RADICE, "scripts", "sanitizers-leaks.supp")

ALLOCATORE = "/usr/libexec/valgrind/vgpreload_memcheck-amd64-linux.so"
CORE = "/usr/lib/x86_64-linux-gnu/libQt6Core.so.6.4.2"
GUI = "/usr/lib/x86_64-linux-gnu/libQt6Gui.so.6.4.2"
FONTCONFIG = "/usr/lib/x86_64-linux-gnu/libfontconfig.so.1.12.0"
PROPRIO = "@PROPRIA@/bin/test_exchange_IstanzaXbrlTest"


def pila(*cornici):
    return "<stack>%s</stack>" % "".join(
        "<frame><ip>0x%x</ip><obj>%s</obj><fn>%s</fn>%s</frame>" %
        (0x4000 + n, m, f, "<dir>/x</dir><file>%s</file><line>71</line>" % fl if fl else "")
        for n, (m, f, fl) in enumerate(cornici))


def errore(genere, cosa, *pile, aux=()):
    testo = "<what>%s</what>" % cosa
    if genere.startswith("Leak_"):
        testo = "<xwhat><text>%s</text><leakedbytes>%d</leakedbytes><leakedblocks>1</leakedblocks></xwhat>" % (
            cosa, 40)
    return "<error><unique>0x1</unique><tid>1</tid><kind>%s</kind>%s%s%s</error>" % (
        genere, testo, pile[0], "".join("<auxwhat>%s</auxwhat>%s" % (a, p) for a, p in zip(aux, pile[1:])))


def rapporto(*errori, chiuso=True):
    return ('<?xml version="1.0"?>\n<valgrindoutput><protocolversion>4</protocolversion><pid>777</pid>' +
            "".join(errori) + ("</valgrindoutput>\n" if chiuso else ""))


LETTURA = errore("InvalidRead", "Invalid read of size 16",
                 pila((CORE, "qustrchr", None), (PROPRIO, "trova", "LetturaXbrl.cpp"), (PROPRIO, "main", None)),
                 pila((ALLOCATORE, "malloc", None), (CORE, "QArrayData::allocate", None)),
                 aux=["Address 0x5 is 8 bytes after a block of size 40 alloc'd"])
PERDITA_PROPRIA = errore("Leak_DefinitelyLost", "40 bytes in 1 blocks are definitely lost",
                         pila((ALLOCATORE, "malloc", None), (FONTCONFIG, "FcFontSetCreate", None),
                              (FONTCONFIG, "FcFontList", None), (PROPRIO, "famigliaPresente", "Caratteri.cpp")))
PERDITA_DI_QT = errore("Leak_DefinitelyLost", "40 bytes in 1 blocks are definitely lost",
                       pila((ALLOCATORE, "malloc", None), (FONTCONFIG, "FcPatternCreate", None),
                            (GUI, "QFontconfigDatabase::populateFontDatabase", None), (PROPRIO, "main", None)))


PERDITA_INDIRETTA = errore("Leak_IndirectlyLost", "40 bytes in 1 blocks are indirectly lost",
                           pila((ALLOCATORE, "malloc", None), (CORE, "QArrayData::allocate", None),
                                (PROPRIO, "leggi", "Lettura.cpp")))


class Convertitore(unittest.TestCase):
    def smista(self, *rapporti):
        with tempfile.TemporaryDirectory() as cartella:
            xml = os.path.join(cartella, "xml")
            os.mkdir(xml)
            propria = os.path.join(cartella, "build")
            for n, r in enumerate(rapporti):
                with open(os.path.join(xml, "%d.xml" % (100 + n)), "w", encoding="utf-8") as f:
                    f.write(r.replace("@PROPRIA@", propria))
            scritti = os.path.join(cartella, "rapporti")
            subprocess.run([sys.executable, CONVERTITORE, xml, scritti], check=True)
            ambiente = dict(os.environ)
            for v in ("CORVANE_PERDITE_SOPPRESSE", "CORVANE_PERDITE_MOSTRA"):
                ambiente.pop(v, None)
            return subprocess.run([sys.executable, SMISTATORE, ELENCO, scritti, "prova", propria], env=ambiente,
                                  capture_output=True, text=True, check=False)

    def test_errori_e_perdite(self):
        casi = [
            ("nothing to say", [rapporto()], 0, []),
            ("a read past a block inside Qt", [rapporto(LETTURA)], 1,
             ["Invalid read of size 16 (InvalidRead)", "in trova LetturaXbrl.cpp:71",
              "8 bytes after a block of size 40"]),
            ("a fontconfig object the program asked for", [rapporto(PERDITA_PROPRIA)], 1,
             ["Direct leak of 40 byte(s)", "famigliaPresente"]),
            ("fontconfig's own, called by Qt", [rapporto(PERDITA_DI_QT)], 0, []),
            ("an indirect leak of the program's", [rapporto(PERDITA_INDIRETTA)], 1,
             ["Indirect leak of 40 byte(s)", "in leggi Lettura.cpp:71"]),
            ("a report cut short keeps its errors", [rapporto(LETTURA, "<error><unique>", chiuso=False)], 1,
             ["Invalid read of size 16"]),
            ("a report cut short before any error", [rapporto(chiuso=False)], 0, []),
        ]
        for nome, rapporti, codice, detti in casi:
            with self.subTest(nome):
                esito = self.smista(*rapporti)
                self.assertEqual(esito.returncode, codice, esito.stderr)
                for d in detti:
                    self.assertIn(d, esito.stderr)


if __name__ == "__main__":
    unittest.main()
