#!/usr/bin/env python3
"""The reports that the sanitizers wrote during one test program's run (scripts/sanitizers-prova.sh),
shown on the standard error, with the leaks sorted: a leak is let through only when its allocation
is made by one of the libraries named in the list (scripts/sanitizers-leaks.supp) on the library's
own behalf, every other leak fails the run.

  sanitizers-perdite.py LIST FOLDER PROGRAM

A leak's allocation stack is read from the top: the sanitizer's allocator and the system's other
libraries (Qt, the C++ library, glib...) are passed over up to the first frame that is either the
program's own (a program or library outside the system's folders) or of a library of the list.
The program's own frame first: the program allocated it, the leak is its own. A listed library's
frame first: the frames of that library are passed over and the frame below them decides. When it
is the program's own, the program called the library directly, and what the library returned to
it (a font set, a page's object) is the program's to free: the leak is reported. Otherwise (the
library was called from another library, from Qt's event loop or from a thread of its own) the
allocation is the library's own business and the leak is let through. A leak with neither kind of
frame (the system's libraries alone, or a stack cut short in them) is reported when it is direct;
when it is indirect it hangs from another leak of the same process, and it is reported with the
program's leaks when there are some, else let through with the listed libraries' leaks it hangs
from.

CORVANE_PERDITE_SOPPRESSE: a file to which each leak let through is added as a line "library
bytes objects program" (tab-separated). CORVANE_PERDITE_MOSTRA=1 shows the leaks let through too.
"""
import os
import re
import sys

CARTELLE_DI_SISTEMA = ("/usr/", "/lib/", "/lib64/")
INIZIO_PERDITA = re.compile(r"^(Direct|Indirect) leak of (\d+) byte\(s\) in (\d+) object\(s\) allocated from:")
CORNICE = re.compile(r"^\s+#\d+ ")
MODULO = re.compile(r"\[([^\[\]]*)\]\s*$")


def librerie_elencate(percorso):
    elenco = []
    with open(percorso, encoding="utf-8") as f:
        for riga in f:
            riga = riga.split("#", 1)[0].strip()
            if riga.startswith("leak:"):
                elenco.append(riga[len("leak:"):])
    return elenco


def modulo(cornice):
    m = MODULO.search(cornice)
    return m.group(1) if m else ""


def del_programma(mod):
    return mod.startswith("/") and not mod.startswith(CARTELLE_DI_SISTEMA)


def libreria(mod, elenco):
    nome = os.path.basename(mod)
    for voce in elenco:
        if voce in nome:
            return voce
    return None


def classifica(cornici, elenco):
    """Who made the allocation: ("programma", None), ("libreria", listed library) or ("sistema",
    the first library past the allocator) when no frame of the program or of the list is there."""
    moduli = [modulo(c) for c in cornici]
    i = 0
    while i < len(moduli) and not del_programma(moduli[i]) and libreria(moduli[i], elenco) is None:
        i += 1
    if i == len(moduli):
        altri = [os.path.basename(m) for m in moduli if m and not os.path.basename(m).startswith("libasan")]
        return "sistema", altri[0] if altri else "?"
    if del_programma(moduli[i]):
        return "programma", None
    voce = libreria(moduli[i], elenco)
    while i < len(moduli) and libreria(moduli[i], elenco) == voce:
        i += 1
    if i < len(moduli) and del_programma(moduli[i]):
        return "programma", None
    return "libreria", voce


def leggi(percorso):
    """The leaks of one report file, as (header, frames, kind, bytes, objects), and its other lines."""
    with open(percorso, encoding="utf-8", errors="replace") as f:
        righe = f.read().splitlines()
    perdite, altre = [], []
    i = 0
    while i < len(righe):
        m = INIZIO_PERDITA.match(righe[i])
        if not m:
            altre.append(righe[i])
            i += 1
            continue
        intestazione = righe[i]
        i += 1
        cornici = []
        while i < len(righe) and CORNICE.match(righe[i]):
            cornici.append(righe[i])
            i += 1
        perdite.append((intestazione, cornici, m.group(1), int(m.group(2)), int(m.group(3))))
    return perdite, altre


def main():
    elenco_file, cartella, programma = sys.argv[1], sys.argv[2], sys.argv[3]
    elenco = librerie_elencate(elenco_file)
    mostra_tutte = os.environ.get("CORVANE_PERDITE_MOSTRA") == "1"
    soppresse = []
    segnalate = 0
    for nome in sorted(os.listdir(cartella)):
        perdite, altre = leggi(os.path.join(cartella, nome))
        processo = nome.rsplit(".", 1)[-1]
        proprie, lasciate, indirette = [], [], []
        for perdita in perdite:
            chi, voce = classifica(perdita[1], elenco)
            if chi == "programma" or (chi == "sistema" and perdita[2] == "Direct"):
                proprie.append(perdita)
            elif chi == "libreria":
                lasciate.append((voce, perdita))
            else:
                indirette.append((voce + " (indiretta)", perdita))
        # An indirect leak that the system's libraries allocated hangs from another leak: from the
        # program's when there is one, else from a listed library's.
        if proprie:
            proprie += [p for _, p in indirette]
        else:
            lasciate += indirette
        soppresse += [(voce, p[3], p[4]) for voce, p in lasciate]
        segnalate += len(proprie)
        mostrate = proprie + ([p for _, p in lasciate] if mostra_tutte else [])
        testo = [r for r in altre if r.strip() and not r.startswith("=" * 20)]
        solo_perdite = all("LeakSanitizer: detected memory leaks" in r or r.startswith("SUMMARY: ") for r in testo)
        if testo and not (solo_perdite and not mostrate):
            sys.stderr.write("\n".join(r for r in altre if r.strip()) + "\n")
        for intestazione, cornici, _, _, _ in mostrate:
            sys.stderr.write("%s (processo %s)\n%s\n\n" % (intestazione, processo, "\n".join(cornici)))
    destinazione = os.environ.get("CORVANE_PERDITE_SOPPRESSE")
    if destinazione and soppresse:
        with open(destinazione, "a", encoding="utf-8") as f:
            f.write("".join("%s\t%d\t%d\t%s\n" % (v, b, o, programma) for v, b, o in soppresse))
    if segnalate:
        sys.stderr.write("sanitizers: %d perdite di %s (scripts/sanitizers-perdite.py)\n" % (segnalate, programma))
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
