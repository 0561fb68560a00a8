#!/usr/bin/env python3
"""The reports that the sanitizers wrote during one test program's run (scripts/sanitizers-prova.sh),
of the program and of every program it started: every report is shown on the standard error and
fails the run, but the leaks that the list (scripts/sanitizers-leaks.supp) lets through.

  sanitizers-perdite.py LIST FOLDER PROGRAM OWN-FOLDER...

A report that is no leak (AddressSanitizer's errors, UBSan's runtime errors, a sanitizer's own
failure) fails the run whatever it says and whichever process wrote it. The exit code is 1 when
there is a report of the program (a leak reported, or any other report), 3 when the only failure is
LeakSanitizer's own (its tracer crashed, and the leaks were not read: the tool failed, not the
program), else 0.

A module is the program's own when it lies in one of the OWN-FOLDERs (the build folder, the
checkout with its install tree), wherever those are; every other module is the system's.

A leak's allocation stack is read from the top, past the sanitizer's allocator. A direct leak is
let through only when the first frame there is of a library of the list and the frames below that
library's own are not the program's: the library allocated it and was not called by the program
for it (it ran from another library, from Qt's event loop or from a thread of its own). Every
other direct leak is reported: the program allocated it, also in a handler that the library calls,
or the program called the listed library directly and what the library returned to it (a font
set, a page's object) is the program's to free, or a library not on the list allocated it (a Qt
call made by the program's handler, a qstrdup among them). The programs record whole stacks (see
scripts/sanitizers-prova.sh); a stack that still ends inside the listed library is let through,
counted apart as cut short ("pila interrotta"), only when the list marks that library's stacks as
ones no unwinder leaves (an "interrotta:" line: Qt WebEngine, whose Chromium code has frame pointers
and no unwind tables and its Qt layer the other way round). A stack cut inside any other listed
library is reported: who called the library is not seen, and it may be the program (a fontconfig
object the program asked for and never freed).

An indirect leak hangs from another leak of the same process. The program's frame anywhere below
the system's libraries makes it the program's; otherwise it goes with the listed library whose
frames come first below the system's (or with the program's leaks of that process when there
are some, when there is no listed library at all).

CORVANE_PERDITE_SOPPRESSE: a file to which each leak let through is added as a line "library
bytes objects program" (tab-separated). CORVANE_PERDITE_MOSTRA=1 shows the leaks let through too.
"""
import os
import re
import sys

INIZIO_PERDITA = re.compile(r"^(Direct|Indirect) leak of (\d+) byte\(s\) in (\d+) object\(s\) allocated from:")
CORNICE = re.compile(r"^\s+#\d+ ")
MODULO = re.compile(r"\[([^\[\]]*)\]\s*$")
# The lines of a report of leaks alone, besides the leaks themselves.
RIGA_DELLE_PERDITE = re.compile(
    r"^(=+|==\d+==ERROR: LeakSanitizer: detected memory leaks|"
    r"SUMMARY: AddressSanitizer: \d+ byte\(s\) leaked in \d+ allocation\(s\)\.)$")
# LeakSanitizer's own failure: its tracer, which stops the threads to read their memory, crashed.
FALLIMENTO_DELLO_STRUMENTO = re.compile(r"^==\d+==(Tracer caught signal \d+|LeakSanitizer has encountered a "
                                        r"fatal error\.|HINT: .*)")


def librerie_elencate(percorso):
    """The libraries of the list ("leak:" lines) and, among them, those whose stacks no unwinder
    leaves ("interrotta:" lines)."""
    elenco, interrotte = [], []
    with open(percorso, encoding="utf-8") as f:
        for riga in f:
            riga = riga.split("#", 1)[0].strip()
            if riga.startswith("leak:"):
                elenco.append(riga[len("leak:"):])
            elif riga.startswith("interrotta:"):
                interrotte.append(riga[len("interrotta:"):])
    return elenco, [v for v in interrotte if v in elenco]


def modulo(cornice):
    m = MODULO.search(cornice)
    return m.group(1) if m else ""


def allocatore(mod):
    # AddressSanitizer's allocator, or Valgrind's (scripts/valgrind-rapporti.py).
    return os.path.basename(mod).startswith(("libasan", "vgpreload_memcheck"))


def libreria(mod, elenco):
    nome = os.path.basename(mod)
    for voce in elenco:
        if voce in nome:
            return voce
    return None


class Classificatore:
    def __init__(self, elenco, proprie, interrotte=()):
        self.elenco = elenco
        self.interrotte = tuple(interrotte)
        self.proprie = tuple(os.path.join(os.path.realpath(c), "") for c in proprie)

    def proprio(self, mod):
        return mod.startswith("/") and os.path.realpath(mod).startswith(self.proprie)

    def sotto_la_libreria(self, moduli, i):
        """Past the frames of the listed library at i: ("programma", None) when the program called
        it, ("troncata", library) when the stack ends there and the library's stacks are ones no
        unwinder leaves, ("interrotta", library) when it ends there otherwise (its caller unseen),
        else ("libreria", library)."""
        voce = libreria(moduli[i], self.elenco)
        while i < len(moduli) and libreria(moduli[i], self.elenco) == voce:
            i += 1
        if i == len(moduli):
            return ("troncata" if voce in self.interrotte else "interrotta"), voce
        if self.proprio(moduli[i]):
            return "programma", None
        return "libreria", voce

    def diretta(self, cornici):
        """Who made a direct leak: "programma" or "interrotta" (reported), "libreria" or "troncata"
        (let through), or "sistema"."""
        moduli = [modulo(c) for c in cornici]
        i = 0
        while i < len(moduli) and allocatore(moduli[i]):
            i += 1
        if i == len(moduli):
            return "sistema", "?"
        if self.proprio(moduli[i]):
            return "programma", None
        if libreria(moduli[i], self.elenco) is not None:
            return self.sotto_la_libreria(moduli, i)
        return "sistema", os.path.basename(moduli[i]) or "?"

    def indiretta(self, cornici):
        """Whose an indirect leak is: "programma" (also when its stack is cut inside a listed library
        whose stacks unwind), "libreria" or "sistema" (none of the two)."""
        moduli = [modulo(c) for c in cornici]
        i = 0
        while i < len(moduli) and (allocatore(moduli[i]) or
                                   (not self.proprio(moduli[i]) and libreria(moduli[i], self.elenco) is None)):
            i += 1
        if i == len(moduli):
            altri = [os.path.basename(m) for m in moduli if m and not allocatore(m)]
            return "sistema", altri[0] if altri else "?"
        if self.proprio(moduli[i]):
            return "programma", None
        chi, voce = self.sotto_la_libreria(moduli, i)
        return ("programma", None) if chi in ("programma", "interrotta") else ("libreria", voce)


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
    elenco, interrotte = librerie_elencate(elenco_file)
    classificatore = Classificatore(elenco, sys.argv[4:], interrotte)
    mostra_tutte = os.environ.get("CORVANE_PERDITE_MOSTRA") == "1"
    soppresse = []
    segnalate = altri_rapporti = strumento = 0
    for nome in sorted(os.listdir(cartella)):
        perdite, altre = leggi(os.path.join(cartella, nome))
        processo = nome.rsplit(".", 1)[-1]
        proprie, lasciate, sospese = [], [], []
        for perdita in perdite:
            if perdita[2] == "Direct":
                chi, voce = classificatore.diretta(perdita[1])
                if chi == "libreria":
                    lasciate.append((voce, perdita))
                elif chi == "troncata":
                    lasciate.append((voce + " (pila interrotta)", perdita))
                elif chi == "interrotta":
                    intestazione = perdita[0] + " (pila interrotta in %s: chi l'ha chiamata non si vede)" % voce
                    proprie.append((intestazione,) + perdita[1:])
                else:
                    proprie.append(perdita)
            else:
                chi, voce = classificatore.indiretta(perdita[1])
                if chi == "programma":
                    proprie.append(perdita)
                elif chi == "libreria":
                    lasciate.append((voce, perdita))
                else:
                    sospese.append((voce + " (indiretta)", perdita))
        # An indirect leak of the system's libraries alone hangs from another leak: from the
        # program's when there is one, else from a listed library's.
        if proprie:
            proprie += [p for _, p in sospese]
        else:
            lasciate += sospese
        soppresse += [(voce, p[3], p[4]) for voce, p in lasciate]
        segnalate += len(proprie)
        # Whatever else the file says is a report: an error of AddressSanitizer or UBSan, a
        # sanitizer's own failure.
        rapporto = [r for r in altre if r.strip() and not RIGA_DELLE_PERDITE.match(r.strip())]
        if rapporto and all(FALLIMENTO_DELLO_STRUMENTO.match(r.strip()) for r in rapporto):
            strumento += 1
            sys.stderr.write("%s (processo %s): fallimento di LeakSanitizer, non del programma:\n%s\n\n" %
                             (nome, processo, "\n".join(rapporto)))
        elif rapporto:
            altri_rapporti += 1
            sys.stderr.write("%s (processo %s):\n%s\n\n" % (nome, processo, "\n".join(r for r in altre if r.strip())))
        for intestazione, cornici, _, _, _ in proprie + ([p for _, p in lasciate] if mostra_tutte else []):
            sys.stderr.write("%s (processo %s)\n%s\n\n" % (intestazione, processo, "\n".join(cornici)))
    esito = 0
    if altri_rapporti:
        sys.stderr.write("sanitizers: %d rapporti dei sanitizer in %s (scripts/sanitizers-perdite.py)\n" %
                         (altri_rapporti, programma))
        esito = 1
    if segnalate:
        sys.stderr.write("sanitizers: %d perdite di %s (scripts/sanitizers-perdite.py)\n" % (segnalate, programma))
        esito = 1
    if strumento and not esito:
        sys.stderr.write("sanitizers: LeakSanitizer non ha potuto leggere le perdite di %s "
                         "(scripts/sanitizers-perdite.py)\n" % programma)
        esito = 3
    # The leaks of a run whose leaks were not read are not counted: the run is made again.
    destinazione = os.environ.get("CORVANE_PERDITE_SOPPRESSE")
    if destinazione and soppresse and esito != 3:
        with open(destinazione, "a", encoding="utf-8") as f:
            f.write("".join("%s\t%d\t%d\t%s\n" % (v, b, o, programma) for v, b, o in soppresse))
    return esito


if __name__ == "__main__":
    sys.exit(main())
