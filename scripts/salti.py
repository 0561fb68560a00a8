#!/usr/bin/env python3
"""The tests CTest did not run to the end, read from its JUnit report: each one listed with the
reason it gave (GTEST_SKIP), and a failure for every one that the list of expected skips does not
name. A skip hides a case that was not checked, so a machine that lacks a right the tests need
(mounting a file system, an immutable folder, a program) must say so instead of passing.

  salti.py REPORT.xml EXPECTED.txt

EXPECTED.txt: one shell pattern of test names per line, "#" starts a comment. The environment
variable CORVANE_SALTI_AMMESSI adds patterns (blank-separated) for a machine that knowingly lacks
a right, for instance "Copia.* Ripristino.*".
"""
import fnmatch
import os
import sys
import xml.etree.ElementTree as ET


def attesi(percorso):
    modelli = []
    with open(percorso, encoding="utf-8") as f:
        for riga in f:
            riga = riga.split("#", 1)[0].strip()
            if riga:
                modelli.append(riga)
    modelli += os.environ.get("CORVANE_SALTI_AMMESSI", "").split()
    return modelli


def motivo(caso):
    uscita = caso.findtext("system-out") or ""
    righe = uscita.splitlines()
    for i, r in enumerate(righe):
        if r.rstrip().endswith("Skipped") and i + 1 < len(righe):
            return righe[i + 1].strip()
    saltato = caso.find("skipped")
    if saltato is not None:
        return (saltato.get("message") or "").strip()
    return ""


def main():
    rapporto, elenco = sys.argv[1], sys.argv[2]
    modelli = attesi(elenco)
    saltati = []
    for caso in ET.parse(rapporto).getroot().iter("testcase"):
        stato = caso.get("status", "")
        if stato in ("notrun", "disabled") or caso.find("skipped") is not None:
            saltati.append((caso.get("name", "?"), stato or "skipped", motivo(caso)))
    inattesi = [s for s in saltati if not any(fnmatch.fnmatchcase(s[0], m) for m in modelli)]
    print("Prove saltate: %d (attese %d, inattese %d)" % (len(saltati), len(saltati) - len(inattesi),
                                                          len(inattesi)))
    for nome, stato, perche in saltati:
        segno = "INATTESA" if (nome, stato, perche) in inattesi else "attesa"
        print("  [%s] %s: %s" % (segno, nome, perche or stato))
    if inattesi:
        print("Prove saltate che l'elenco %s non prevede: la macchina non ha ciò che serve loro, "
              "oppure la prova è cambiata. Aggiungerle all'elenco (o a CORVANE_SALTI_AMMESSI) "
              "solo se il salto è voluto." % elenco)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
