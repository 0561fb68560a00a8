#!/usr/bin/env python3
"""The leak sorter of the sanitizer run (scripts/sanitizers-perdite.py) on fixed report snippets:
which leaks it reports (the run fails) and which it lets through (written to the file of the leaks
let through, by library), by the frames of each allocation's stack; and the run of one test program
(scripts/sanitizers-prova.sh) again once when LeakSanitizer itself failed."""
import os
import subprocess
import sys
import tempfile
import unittest

QUI = os.path.dirname(os.path.abspath(__file__))
RADICE = os.path.dirname(QUI)
SMISTATORE = os.path.join(RADICE, "scripts", "sanitizers-perdite.py")
PROVA = os.path.join(RADICE, "scripts", "sanitizers-prova.sh")
ELENCO = os.path.join(RADICE, "scripts", "sanitizers-leaks.supp")

ASAN = "/usr/lib/x86_64-linux-gnu/libasan.so.8"
GUI = "/usr/lib/x86_64-linux-gnu/libQt6Gui.so.6"
CORE = "/usr/lib/x86_64-linux-gnu/libQt6Core.so.6"
FONTCONFIG = "/usr/lib/x86_64-linux-gnu/libfontconfig.so.1"
WEBENGINE = "/usr/lib/x86_64-linux-gnu/libQt6WebEngineCore.so.6"
LIBC = "/usr/lib/x86_64-linux-gnu/libc.so.6"
PROPRIO = "@PROPRIA@/bin/test_prova"  # a module of the build folder


def pila(*moduli):
    return "".join("    #%d 0x%x in f%d x.c:1 [%s]\n" % (n, 0x1000 + n, n, m) for n, m in enumerate(moduli))


def perdita(genere, byte, *moduli):
    return "%s leak of %d byte(s) in 1 object(s) allocated from:\n%s\n" % (genere, byte, pila(*moduli))


def rapporto(*perdite):
    return ("=================================================================\n"
            "==4242==ERROR: LeakSanitizer: detected memory leaks\n\n" + "".join(perdite) +
            "SUMMARY: AddressSanitizer: 1 byte(s) leaked in 1 allocation(s).\n")


# (case, report, reported, let through as "library bytes")
CASI = [
    ("allocated by the program", rapporto(perdita("Direct", 10, ASAN, PROPRIO, LIBC)), True, []),
    ("fontconfig on its own, called by Qt",
     rapporto(perdita("Direct", 11, ASAN, FONTCONFIG, FONTCONFIG, GUI, PROPRIO)), False, ["libfontconfig.so 11"]),
    ("fontconfig asked by the program", rapporto(perdita("Direct", 12, ASAN, FONTCONFIG, PROPRIO, LIBC)), True, []),
    ("a stack cut inside fontconfig", rapporto(perdita("Direct", 13, ASAN, FONTCONFIG, FONTCONFIG)), True, []),
    ("a stack cut inside Qt WebEngine", rapporto(perdita("Direct", 14, ASAN, WEBENGINE, WEBENGINE)), False,
     ["libQt6WebEngineCore.so (pila interrotta) 14"]),
    ("Qt WebEngine called by the program", rapporto(perdita("Direct", 15, ASAN, WEBENGINE, PROPRIO)), True, []),
    ("a Qt call of the program's handler",
     rapporto(perdita("Direct", 16, ASAN, CORE, PROPRIO, FONTCONFIG, LIBC)), True, []),
    ("only the allocator's frames", rapporto(perdita("Direct", 17, ASAN)), True, []),
    ("indirect, the program's frame below the system's",
     rapporto(perdita("Direct", 18, ASAN, FONTCONFIG, GUI), perdita("Indirect", 19, ASAN, CORE, PROPRIO)), True,
     ["libfontconfig.so 18"]),
    ("indirect, under the listed library",
     rapporto(perdita("Indirect", 20, ASAN, CORE, FONTCONFIG, GUI)), False, ["libfontconfig.so 20"]),
    ("indirect, cut inside fontconfig", rapporto(perdita("Indirect", 21, ASAN, CORE, FONTCONFIG)), True, []),
    ("indirect hanging from the system's libraries alone, beside a leak of the program",
     rapporto(perdita("Direct", 22, ASAN, PROPRIO), perdita("Indirect", 23, ASAN, CORE, LIBC)), True, []),
    ("indirect hanging from the system's libraries alone",
     rapporto(perdita("Indirect", 24, ASAN, CORE, LIBC)), False, ["libQt6Core.so.6 (indiretta) 24"]),
    ("an AddressSanitizer error",
     "==4242==ERROR: AddressSanitizer: heap-buffer-overflow on address 0x1\n" + pila(ASAN, PROPRIO), True, []),
]

# LeakSanitizer's own failure at the end of a program: its tracer crashed.
TRACCIATORE = ("==4243==Tracer caught signal 11: addr=0x0 pc=0x7f00 sp=0x7f10\n"
               "==4242==LeakSanitizer has encountered a fatal error.\n"
               "==4242==HINT: For debugging, try setting environment variable LSAN_OPTIONS=verbosity=1:log_threads=1\n"
               "==4242==HINT: LeakSanitizer does not work under ptrace (strace, gdb, etc)\n")


class Smistatore(unittest.TestCase):
    def smista(self, testo):
        with tempfile.TemporaryDirectory() as cartella:
            rapporti = os.path.join(cartella, "rapporti")
            os.mkdir(rapporti)
            propria = os.path.join(cartella, "build")
            with open(os.path.join(rapporti, "rapporto.4242"), "w", encoding="utf-8") as f:
                f.write(testo.replace("@PROPRIA@", propria))
            lasciate = os.path.join(cartella, "lasciate.tsv")
            ambiente = dict(os.environ, CORVANE_PERDITE_SOPPRESSE=lasciate)
            ambiente.pop("CORVANE_PERDITE_MOSTRA", None)
            esito = subprocess.run([sys.executable, SMISTATORE, ELENCO, rapporti, "test_prova", propria],
                                   env=ambiente, capture_output=True, text=True, check=False)
            righe = []
            if os.path.exists(lasciate):
                with open(lasciate, encoding="utf-8") as f:
                    righe = ["%s %s" % tuple(r.split("\t")[:2]) for r in f.read().splitlines()]
            return esito, righe

    def test_casi(self):
        for nome, testo, segnalata, attese in CASI:
            with self.subTest(nome):
                esito, lasciate = self.smista(testo)
                self.assertEqual(esito.returncode, 1 if segnalata else 0, esito.stderr)
                self.assertEqual(lasciate, attese, esito.stderr)

    def test_il_fallimento_dello_strumento_si_distingue(self):
        esito, _ = self.smista(TRACCIATORE)
        self.assertEqual(esito.returncode, 3, esito.stderr)
        self.assertIn("fallimento di LeakSanitizer, non del programma", esito.stderr)
        # Beside a report of the program, the program's report wins.
        esito, _ = self.smista(TRACCIATORE + rapporto(perdita("Direct", 10, ASAN, PROPRIO)))
        self.assertEqual(esito.returncode, 1, esito.stderr)
        esito, _ = self.smista(TRACCIATORE + "==4242==ERROR: AddressSanitizer: SEGV on unknown address\n")
        self.assertEqual(esito.returncode, 1, esito.stderr)
        # The leaks of a run that is made again are not counted twice.
        esito, lasciate = self.smista(TRACCIATORE + rapporto(perdita("Direct", 11, ASAN, FONTCONFIG, GUI)))
        self.assertEqual((esito.returncode, lasciate), (3, []), esito.stderr)

    def test_la_pila_interrotta_segnalata_lo_dice(self):
        esito, _ = self.smista(rapporto(perdita("Direct", 13, ASAN, FONTCONFIG, FONTCONFIG)))
        self.assertIn("pila interrotta in libfontconfig.so", esito.stderr)
        self.assertIn("1 perdite di test_prova", esito.stderr)


# A test program that writes the report of LeakSanitizer's failure (the file given) where the
# sanitizers write theirs, on its first runs (as many as the counter file says), and ends with the
# code given.
PROGRAMMA_FINTO = """#!/usr/bin/env python3
import os, sys
contatore, testo, codice = sys.argv[1], sys.argv[2], int(sys.argv[3])
volte = int(open(contatore).read())
open(contatore, "w").write(str(volte - 1))
percorso = [o.split("=", 1)[1] for o in os.environ["ASAN_OPTIONS"].split(":") if o.startswith("log_path=")][0]
if volte > 0:
    open("%s.%d" % (percorso, os.getpid()), "w").write(open(testo).read())
sys.exit(codice)
"""


class RiesecuzioneDopoIlFallimentoDelloStrumento(unittest.TestCase):
    def esegui(self, fallimenti, codice=0):
        with tempfile.TemporaryDirectory() as cartella:
            finto = os.path.join(cartella, "test_finto")
            with open(finto, "w", encoding="utf-8") as f:
                f.write(PROGRAMMA_FINTO)
            os.chmod(finto, 0o755)
            contatore = os.path.join(cartella, "volte")
            with open(contatore, "w", encoding="utf-8") as f:
                f.write(str(fallimenti))
            testo = os.path.join(cartella, "tracciatore")
            with open(testo, "w", encoding="utf-8") as f:
                f.write(TRACCIATORE)
            ambiente = dict(os.environ, TMPDIR=cartella)
            for v in ("ASAN_OPTIONS", "CORVANE_PERDITE_SOPPRESSE", "CORVANE_PERDITE_MOSTRA"):
                ambiente.pop(v, None)
            return subprocess.run(["bash", PROVA, "--build", cartella, finto, contatore, testo, str(codice)],
                                  env=ambiente, capture_output=True, text=True, check=False)

    def test_una_volta_ancora(self):
        esito = self.esegui(1)
        self.assertEqual(esito.returncode, 0, esito.stderr)
        self.assertEqual(esito.stderr.count("rieseguito una volta: LeakSanitizer è fallito da sé"), 1, esito.stderr)
        # Failed again: the second run counts.
        esito = self.esegui(2)
        self.assertEqual(esito.returncode, 1, esito.stderr)
        self.assertEqual(esito.stderr.count("rieseguito una volta"), 1, esito.stderr)
        # The program's own code is kept.
        self.assertEqual(self.esegui(0, 4).returncode, 4)
        self.assertEqual(self.esegui(1, 4).returncode, 4)


if __name__ == "__main__":
    unittest.main()
