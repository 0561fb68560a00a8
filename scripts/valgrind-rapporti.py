#!/usr/bin/env python3
"""Valgrind memcheck's XML reports of one test program's run (scripts/valgrind.sh), of the program
and of the programs it started, written again as the sanitizers write theirs, one file a process
("rapporto.<pid>"), so that scripts/sanitizers-perdite.py sorts them as it sorts those of
AddressSanitizer: every error (an invalid read or write, a jump on an uninitialised value, a bad
free) is a report that fails the run; a leak, definite or indirect, is sorted by the whole stack
of its allocation against scripts/sanitizers-leaks.supp.

  valgrind-rapporti.py XML-FOLDER REPORT-FOLDER
"""
import os
import sys
import xml.etree.ElementTree as ET

PERDITE = {"Leak_DefinitelyLost": "Direct", "Leak_IndirectlyLost": "Indirect"}


def testo(nodo, nome, predefinito=""):
    n = nodo.find(nome)
    return n.text if n is not None and n.text is not None else predefinito


def cornici(pila):
    righe = []
    for n, f in enumerate(pila.findall("frame") if pila is not None else []):
        luogo = "%s:%s" % (testo(f, "file", "?"), testo(f, "line", "0")) if f.find("file") is not None else ""
        righe.append("    #%d %s in %s %s [%s]" % (n, testo(f, "ip", "0x0"), testo(f, "fn", "??"), luogo,
                                                   testo(f, "obj")))
    return righe


def leggi_xml(percorso):
    """The report's root; of a report cut short (a process killed by its test, which Valgrind could
    not end), the errors written whole before the cut."""
    with open(percorso, encoding="utf-8", errors="replace") as f:
        contenuto = f.read()
    try:
        return ET.fromstring(contenuto)
    except ET.ParseError:
        fine = contenuto.rfind("</error>")
        intestazione = contenuto.find("<valgrindoutput>")
        if intestazione < 0:
            return None
        corpo = contenuto[:fine + len("</error>")] if fine >= 0 else contenuto[:intestazione + len("<valgrindoutput>")]
        pid = contenuto[contenuto.find("<pid>"):contenuto.find("</pid>") + len("</pid>")] if fine < 0 else ""
        return ET.fromstring(corpo + pid + "\n</valgrindoutput>\n")


def converti(percorso):
    """The pid of one process's report and its lines as the sanitizers write them."""
    radice = leggi_xml(percorso)
    if radice is None:
        return "0", []
    pid = testo(radice, "pid", "0")
    righe = []
    for errore in radice.findall("error"):
        genere = testo(errore, "kind")
        pile = errore.findall("stack")
        x = errore.find("xwhat")
        if genere in PERDITE:
            byte = testo(x, "leakedbytes", "0") if x is not None else "0"
            blocchi = testo(x, "leakedblocks", "0") if x is not None else "0"
            righe.append("%s leak of %s byte(s) in %s object(s) allocated from:" % (PERDITE[genere], byte, blocchi))
            righe += cornici(pile[0] if pile else None)
            righe.append("")
            continue
        cosa = testo(errore, "what") or (testo(x, "text") if x is not None else "")
        righe.append("==%s==ERROR: Valgrind: %s (%s)" % (pid, cosa, genere))
        righe += cornici(pile[0] if pile else None)
        # What Valgrind adds: where the block was allocated or freed, where the value was made.
        for n, aux in enumerate(errore.findall("auxwhat")):
            righe.append("  %s" % aux.text)
            righe += cornici(pile[n + 1] if n + 1 < len(pile) else None)
        for origine in errore.findall("origin"):
            righe.append("  %s" % testo(origine, "what"))
            righe += cornici(origine.find("stack"))
        righe.append("")
    return pid, righe


def main():
    cartella_xml, cartella = sys.argv[1], sys.argv[2]
    os.makedirs(cartella, exist_ok=True)
    for nome in sorted(os.listdir(cartella_xml)):
        if not nome.endswith(".xml"):
            continue
        pid, righe = converti(os.path.join(cartella_xml, nome))
        if righe:
            with open(os.path.join(cartella, "rapporto.%s" % pid), "w", encoding="utf-8") as f:
                f.write("\n".join(righe) + "\n")
    return 0


if __name__ == "__main__":
    sys.exit(main())
