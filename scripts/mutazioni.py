#!/usr/bin/env python3
"""How well the tests catch the slips of one change: plants simple faults, one at a time, on the
lines the change touched in the program's own sources, builds, runs the tests that the fault can
reach and says whether they caught it. Run it from the work tree whose change it measures.

  python3 scripts/mutazioni.py --base REV [--build DIR] [--jobs N] [--max N] [--seed S]
                               [--solo GLOB ...] [--test REGEX] [--vicine] [--rapporto FILE]
                               [--elenca]

The changed lines are those of `git diff -U0 REV` (the working tree against REV, so changes not
yet committed count too; a new file counts once `git add` knows it) in the *.cpp and *.h files
outside tests/ (the benchmarks and the fuzzing harnesses live there too); --solo narrows them to
the paths matching one of its shell patterns (e.g. --solo 'archive/*' 'platform/os/File.cpp').

The faults, only on code (comments, string and character literals, raw strings and preprocessor
lines are left alone), each written `file:line: what`:
  - a comparison flipped: < and <=, > and >=, == and !=;
  - an arithmetic operator flipped: + and -, * and /, += and -=, *= and /=;
  - && and || swapped;
  - an integer constant off by one: n becomes n+1, 1 becomes 0;
  - the condition of an if, a while or a ?: negated;
  - a statement dropped: a line that is one call or one assignment;
  - the two arguments of a call swapped, when both are a name or a literal.
The sources are formatted by clang-format, so a binary operator stands between blanks: a < or a >
without them is a template's bracket, a * or a & without them a pointer or a reference, and they
are never touched.

Which tests: those of the test programs that the build links again after the change of the file
(asked of Ninja once per file, and checked on the programs' dates after each fault's build); when
the program itself (bin/corvane) or a library it loads (libQDClass.so, libQDPrn3.so,
libQDUpdate2.so) is among them, also the tests that start the program (PROGRAMMA_AVVIATO below).
They run in two stages: first the test programs of the folder under tests/ that mirrors the
file's own (tests/platform/os for platform/os/Rinnovi.cpp), built alone; then, only when those
let the fault through, every other one. --vicine stops after the first stage (all in one when
the folder has no tests). The outcome is one of:
  ucciso         a test failed, or ran past its time (counted as killed, and said so);
  SOPRAVVISSUTO  every test passed (also when no test program depends on the file);
  non compila    the build failed: not counted.
The score is killed / (killed + survived). The original file is written back after each fault,
also on Ctrl-C or SIGTERM (and, after a hard kill, by the next run), and the build folder is
built once more at the end so that it matches the sources again.

Before the first fault, every file's tests run once unmutated: a test that fails then (twice)
stops the run, named. Its time gives each test's limit under a fault: three times that time, and
at least that time plus 30 seconds.

Time, at -j3 on a 15-core machine shared with other builds: a fault that the folder's own tests
kill takes 20 to 60 seconds (the compilation of the changed file, or of the files that include a
changed header, the relinking of the folder's test programs, the tests until the first failure).
A survivor pays the second stage: the relinking of every program that depends on the library
(some 250 for platform/) and their tests, which for a file of platform/, archive/ or company/
are nearly the whole suite (10 to 20 minutes); with --vicine a survivor costs about as much as a
kill. Plan --max accordingly, or use --vicine for a first pass and the whole run on the files
that matter.

--test REGEX runs the tests CTest matches (ctest -R) for every fault instead of the mapped ones.
--elenca only lists the faults that would be planted, without building anything.
--max N plants N faults drawn with the seed (--seed, default 0) when there are more: the same
change and seed give the same faults.
The results and the summary are printed as they come and written to --rapporto (default
DIR/mutazioni.txt). Exit status 0 when the run was made (the score is information), 2 when it
could not be (no build folder, a build or an unmutated test that fails), 130 when interrupted.
"""
import argparse
import fnmatch
import hashlib
import json
import os
import random
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import xml.etree.ElementTree as ET
from typing import NamedTuple

# ---------------------------------------------------------------------------------------------
# The lexer: code tokens of a C++ source, with their place; comments and preprocessor lines are
# dropped, string and character literals kept as one token each (they are never mutated).


class Gettone(NamedTuple):
    tipo: str  # "nome", "numero", "stringa", "carattere", "punt"
    testo: str
    inizio: int  # offsets in the source text
    fine: int
    riga: int  # 1-based line of the first character
    spazio_prima: bool  # a blank (or a comment, or the start of the line) right before
    spazio_dopo: bool


PUNTEGGIATURA = sorted(
    """>>= <<= <=> ->* ... :: -> ++ -- << >> <= >= == != && || += -= *= /= %= &= |= ^= .* ##
    { } [ ] ( ) ; : ? , . + - * / % ^ & | ~ ! = < > #""".split(),
    key=len,
    reverse=True,
)
NOME = re.compile(r"[A-Za-z_\$][A-Za-z0-9_\$]*")
# A preprocessing number: digits, letters, dots, digit separators, signed exponents.
NUMERO = re.compile(r"\.?[0-9](?:[eEpP][+-]|'[0-9A-Za-z_]|[0-9A-Za-z_.])*")
PREFISSO_STRINGA = re.compile(r"(u8|u|U|L)?(R)?\"")
PREFISSO_CARATTERE = re.compile(r"(u8|u|U|L)?'")


def gettoni(testo):
    """The code tokens of a C++ source text."""
    risultato = []
    i, n, riga = 0, len(testo), 1
    inizio_riga = True  # only blanks since the last line end: a "#" starts a preprocessor line
    spazio = True

    def salta_commento_blocco(j):
        k = testo.find("*/", j + 2)
        return n if k < 0 else k + 2

    def salta_letterale(j, virgolette):
        k = j + 1
        while k < n and testo[k] != virgolette:
            if testo[k] == "\\":
                k += 1
            elif testo[k] == "\n":
                break  # an unterminated literal ends with its line
            k += 1
        return min(k + 1, n)

    while i < n:
        c = testo[i]
        if c == "\n":
            riga += 1
            i += 1
            inizio_riga = spazio = True
            continue
        if c.isspace():
            i += 1
            spazio = True
            continue
        if testo.startswith("//", i):
            k = testo.find("\n", i)
            i = n if k < 0 else k
            spazio = True
            continue
        if testo.startswith("/*", i):
            k = salta_commento_blocco(i)
            riga += testo.count("\n", i, k)
            i = k
            spazio = True
            continue
        if c == "#" and inizio_riga:
            # A preprocessor line, with its continuations; comments and literals inside it may
            # hide a line end or a backslash.
            k = i
            while k < n and testo[k] != "\n":
                if testo.startswith("/*", k):
                    k2 = salta_commento_blocco(k)
                    riga += testo.count("\n", k, k2)
                    k = k2
                elif testo.startswith("//", k):
                    k2 = testo.find("\n", k)
                    k = n if k2 < 0 else k2
                elif testo[k] in "\"'":
                    k = salta_letterale(k, testo[k])
                elif testo[k] == "\\" and testo.startswith("\n", k + 1):
                    riga += 1
                    k += 2
                elif testo[k] == "\\" and testo.startswith("\r\n", k + 1):
                    riga += 1
                    k += 3
                else:
                    k += 1
            i = k
            spazio = True
            continue
        inizio_riga = False
        prima = spazio
        spazio = False
        inizio = i
        m = PREFISSO_STRINGA.match(testo, i)
        if m and (m.start() == 0 or not (testo[i - 1].isalnum() or testo[i - 1] == "_")):
            if m.group(2):  # raw string: R"delimiter( ... )delimiter"
                aperta = testo.find("(", m.end())
                delimitatore = testo[m.end() : aperta] if aperta >= 0 else ""
                chiusa = testo.find(")" + delimitatore + '"', aperta + 1) if aperta >= 0 else -1
                k = n if chiusa < 0 else chiusa + len(delimitatore) + 2
            else:
                k = salta_letterale(m.end() - 1, '"')
            k = _suffisso(testo, k)
            risultato.append(("stringa", inizio, k, riga, prima))
            riga += testo.count("\n", inizio, k)
            i = k
            continue
        m = PREFISSO_CARATTERE.match(testo, i)
        if m:
            k = _suffisso(testo, salta_letterale(m.end() - 1, "'"))
            risultato.append(("carattere", inizio, k, riga, prima))
            i = k
            continue
        m = NUMERO.match(testo, i)
        if m:
            i = m.end()
            risultato.append(("numero", inizio, i, riga, prima))
            continue
        m = NOME.match(testo, i)
        if m:
            i = m.end()
            risultato.append(("nome", inizio, i, riga, prima))
            continue
        for p in PUNTEGGIATURA:
            if testo.startswith(p, i):
                i += len(p)
                break
        else:
            i += 1  # a stray character (e.g. "@" or "`"): a token of its own
        risultato.append(("punt", inizio, i, riga, prima))

    elenco = []
    for tipo, a, b, r, prima in risultato:
        dopo = b >= n or testo[b].isspace() or testo.startswith("//", b) or testo.startswith("/*", b)
        elenco.append(Gettone(tipo, testo[a:b], a, b, r, prima, dopo))
    return elenco


def _suffisso(testo, k):
    """Past a literal's user-defined suffix (e.g. "..."_s, u"..."_qs)."""
    m = NOME.match(testo, k)
    return m.end() if m else k


# ---------------------------------------------------------------------------------------------
# The faults planted on the tokens of the changed lines.


class Mutante(NamedTuple):
    file: str  # path relative to the repository
    riga: int
    inizio: int  # span of the source text replaced
    fine: int
    sostituto: str
    descrizione: str

    def applicato(self, testo):
        return testo[: self.inizio] + self.sostituto + testo[self.fine :]

    def __str__(self):
        return "%s:%d: %s" % (self.file, self.riga, self.descrizione)


CONFRONTI = {"<": "<=", "<=": "<", ">": ">=", ">=": ">", "==": "!=", "!=": "=="}
ARITMETICI = {"+": "-", "-": "+", "*": "/", "/": "*", "+=": "-=", "-=": "+=", "*=": "/=", "/=": "*="}
LOGICI = {"&&": "||", "||": "&&"}
ASSEGNAZIONI = {"=", "+=", "-=", "*=", "/=", "%=", "&=", "|=", "^=", "<<=", ">>="}
APERTE = {"(": ")", "[": "]", "{": "}"}
CHIUSE = {")", "]", "}"}
# Names that make a string's type: a + beside them is a concatenation, which has no minus.
STRINGHE = {"QStringLiteral", "QLatin1String", "QLatin1StringView", "QLatin1Char", "QChar", "QString",
            "QByteArrayLiteral", "QByteArray", "tr", "u8", "std::string", "QStringView"}
# Words that start no call or assignment worth dropping: declarations, jumps, labels.
NON_ISTRUZIONE = set(
    """return break continue goto throw co_return co_yield co_await case default using typedef
    namespace template static_assert delete friend public private protected else do if for while
    switch try catch class struct enum union extern static const constexpr consteval constinit
    auto inline virtual explicit typename volatile thread_local register mutable int bool char
    void double float long short unsigned signed wchar_t char8_t char16_t char32_t operator
    signals slots""".split()
)
# Names before "(" that are no call whose arguments can be swapped.
NON_CHIAMATA = set(
    """if while for switch return sizeof alignof decltype catch static_assert noexcept alignas
    typeid operator co_return co_await throw new delete case else""".split()
)
# Calls whose two arguments may be swapped without changing anything.
SIMMETRICHE = {"min", "max", "qMin", "qMax", "swap", "qSwap", "qFuzzyCompare", "hypot", "gcd", "lcm"}
# What may stand before a callee without making the line a declaration ("return f(a, b)").
PRIMA_DELLA_CHIAMATA = {"return", "co_return", "throw", "case", "else", "new", "co_await", "co_yield"}
PAROLE = re.compile(r"[A-Za-z_]\w*$")
LETTERALE_INTERO = re.compile(r"^(0[xX][0-9a-fA-F']+|0[bB][01']+|[0-9][0-9']*)([uUlLzZ]*)$")


def _macro(nome):
    return len(nome) > 1 and nome.upper() == nome and any(c.isalpha() for c in nome)


def _nome(g):
    return g.tipo == "nome"


def _binario(g):
    return g.spazio_prima and g.spazio_dopo


def _accoppiate(gg):
    """For each opening and closing bracket ( [ { the index of its partner."""
    coppie, pila = {}, []
    for i, g in enumerate(gg):
        if g.tipo != "punt":
            continue
        if g.testo in APERTE:
            pila.append(i)
        elif g.testo in CHIUSE:
            # Pop up to the matching opener, so that a stray bracket spoils little.
            while pila and APERTE[gg[pila[-1]].testo] != g.testo:
                pila.pop()
            if pila:
                j = pila.pop()
                coppie[i], coppie[j] = j, i
    return coppie


# The tokens right before a "{" that opens a block of statements (a function's or a lambda's
# body, a branch, a loop, a nested block) rather than a class, a namespace or an initialiser.
PRIMA_DI_UN_BLOCCO = {")", "]", "else", "do", "try", ";", "{", "}", ":", "mutable", "noexcept", "const",
                      "override"}


def _profondita_parentesi(gg):
    """For each token, how many ( and [ are open around it inside its innermost { }, and
    whether that { } is a block of statements."""
    profondita, eseguibile, pila = [], [], [[0, False]]
    for i, g in enumerate(gg):
        profondita.append(pila[-1][0])
        eseguibile.append(pila[-1][1])
        if g.tipo != "punt":
            continue
        if g.testo == "{":
            pila.append([0, i > 0 and gg[i - 1].testo in PRIMA_DI_UN_BLOCCO])
        elif g.testo == "}":
            if len(pila) > 1:
                pila.pop()
        elif g.testo in ("(", "["):
            pila[-1][0] += 1
        elif g.testo in (")", "]"):
            pila[-1][0] = max(0, pila[-1][0] - 1)
    return profondita, eseguibile


def _riassunto(testo, a, b, limite=60):
    frammento = " ".join(testo[a:b].split())
    return frammento if len(frammento) <= limite else frammento[: limite - 1] + "…"


def _riga_mutata(testo, a, b, sostituto, limite=70):
    """The line of a fault as it reads with the fault, around the fault when it is long."""
    inizio = testo.rfind("\n", 0, a) + 1
    fine = testo.find("\n", b)
    fine = len(testo) if fine < 0 else fine
    prima = " ".join(testo[inizio:a].split()) + (" " if testo[inizio:a][-1:].isspace() else "")
    dopo = (" " if testo[b:fine][:1].isspace() else "") + " ".join(testo[b:fine].split())
    if len(prima) + len(sostituto) + len(dopo) > limite:
        resto = max(10, (limite - len(sostituto)) // 2)
        prima = prima if len(prima) <= resto else "…" + prima[-resto:]
        dopo = dopo if len(dopo) <= resto else dopo[:resto] + "…"
    return (prima + sostituto + dopo).strip()


def _stringa_accanto(gg, coppie, i):
    """Whether the operator at i has a string on either side (a concatenation)."""
    for j in (i - 1, i + 1):
        if 0 <= j < len(gg) and gg[j].tipo in ("stringa", "carattere"):
            return True
    if i + 1 < len(gg) and gg[i + 1].testo in STRINGHE:
        return True
    if i >= 1 and gg[i - 1].testo == ")" and i - 1 in coppie:
        j = coppie[i - 1]
        if j >= 1 and gg[j - 1].testo in STRINGHE:
            return True
    return False


def _intero_piu_uno(testo):
    m = LETTERALE_INTERO.match(testo)
    if not m:
        return None
    cifre, suffisso = m.group(1).replace("'", ""), m.group(2)
    if cifre[:2] in ("0x", "0X"):
        valore = int(cifre[2:], 16)
        nuovo = 0 if valore == 1 else valore + 1
        forma = "%0*X" if any(c in "ABCDEF" for c in cifre[2:]) else "%0*x"
        return cifre[:2] + forma % (len(cifre) - 2, nuovo) + suffisso
    if cifre[:2] in ("0b", "0B"):
        valore = int(cifre[2:], 2)
        nuovo = 0 if valore == 1 else valore + 1
        return cifre[:2] + format(nuovo, "0%db" % (len(cifre) - 2)) + suffisso
    if len(cifre) > 1 and cifre[0] == "0":
        valore = int(cifre, 8)
        return "0%o" % (0 if valore == 1 else valore + 1) + suffisso
    valore = int(cifre)
    return str(0 if valore == 1 else valore + 1) + suffisso


def _inizio_condizione_ternaria(gg, coppie, q):
    """The first token of the condition of the ?: whose "?" is at q (None when there is none)."""
    j = q - 1
    fermate = ASSEGNAZIONI | {",", ";", "?", ":", "return", "co_return", "throw", "case", "{", "(", "["}
    while j >= 0:
        g = gg[j]
        if g.tipo == "punt" and g.testo in CHIUSE:
            if j not in coppie:
                return None
            j = coppie[j] - 1
            continue
        if g.testo in fermate or (g.tipo == "punt" and g.testo == "}"):
            break
        j -= 1
    return j + 1 if j + 1 < q else None


def _semplice(gg, a, b):
    """Whether tokens a..b-1 are a simple argument: a literal, or a name reached through . -> ::"""
    if b - a == 1 and gg[a].tipo in ("numero", "stringa", "carattere"):
        return True
    if b - a == 2 and gg[a].testo == "-" and gg[a + 1].tipo == "numero":
        return True
    if gg[a].testo in ("&", "*", "!"):
        a += 1
    if a >= b or (b - a) % 2 == 0:
        return False
    for k in range(a, b):
        if (k - a) % 2 == 0:
            if not _nome(gg[k]) or gg[k].testo in NON_ISTRUZIONE - {"this"}:
                return False
        elif gg[k].testo not in (".", "->", "::"):
            return False
    return True


def _dichiarazione(gg, a, b):
    """Whether tokens a..b-1 (the head of a statement) declare something: a type before a name."""
    for k in range(a + 1, b):
        if not _nome(gg[k]):
            continue
        p = gg[k - 1]
        if _nome(p) or (p.testo == ">" and not p.spazio_prima):
            return True
        if p.testo in ("*", "&", "&&") and k - 2 >= a and (_nome(gg[k - 2]) or gg[k - 2].testo == ">"):
            return True
    return False


def mutanti_del_testo(percorso, testo, righe=None):
    """The faults that can be planted on the lines `righe` (all when None) of a source text."""
    gg = gettoni(testo)
    coppie = _accoppiate(gg)
    profondita, eseguibile = _profondita_parentesi(gg)
    risultato = []

    def sulla_riga(g):
        return righe is None or g.riga in righe

    def aggiungi(g, a, b, sostituto, descrizione):
        risultato.append(Mutante(percorso, g.riga, a, b, sostituto, descrizione))

    def sostituisci(g, sostituto, descrizione):
        aggiungi(g, g.inizio, g.fine, sostituto,
                 "%s: %s" % (descrizione, _riga_mutata(testo, g.inizio, g.fine, sostituto)))

    for i, g in enumerate(gg):
        if not sulla_riga(g):
            continue
        prec = gg[i - 1] if i > 0 else None
        if g.tipo == "punt" and prec is not None and prec.testo != "operator":
            t = g.testo
            if t in CONFRONTI and _binario(g):
                sostituisci(g, CONFRONTI[t], '"%s" → "%s"' % (t, CONFRONTI[t]))
            elif t in ARITMETICI and _binario(g) and not (t in ("+", "+=", "-", "-=") and
                                                         _stringa_accanto(gg, coppie, i)):
                sostituisci(g, ARITMETICI[t], '"%s" → "%s"' % (t, ARITMETICI[t]))
            elif t in LOGICI and _binario(g):
                sostituisci(g, LOGICI[t], '"%s" → "%s"' % (t, LOGICI[t]))
        if g.tipo == "numero":
            nuovo = _intero_piu_uno(g.testo)
            virtuale_pura = (prec is not None and prec.testo == "=" and i + 1 < len(gg) and
                             gg[i + 1].testo == ";" and i >= 2 and gg[i - 2].testo in (")", "const", "override"))
            if nuovo is not None and not virtuale_pura:
                sostituisci(g, nuovo, "costante %s → %s" % (g.testo, nuovo))
        if g.tipo == "nome" and g.testo in ("if", "while"):
            j = i + 1
            if g.testo == "if" and j < len(gg) and gg[j].testo == "constexpr":
                j += 1
            if j < len(gg) and gg[j].testo == "(" and j in coppie:
                chiusa = coppie[j]
                a = j + 1
                for k in range(j + 1, chiusa):  # an if with an initialiser: the part after ";"
                    if gg[k].testo == ";" and profondita[k] == profondita[j] + 1:
                        a = k + 1
                interni = [k for k in range(a, chiusa) if profondita[k] == profondita[j] + 1]
                if a < chiusa and not any(gg[k].testo in ASSEGNAZIONI for k in interni):
                    condizione = testo[gg[a].inizio : gg[chiusa - 1].fine]
                    aggiungi(g, gg[a].inizio, gg[chiusa - 1].fine, "!(%s)" % condizione,
                             "%s negato: %s (!(%s))" % (g.testo, g.testo, _riassunto(testo, gg[a].inizio,
                                                                                     gg[chiusa - 1].fine)))
        if g.tipo == "punt" and g.testo == "?":
            a = _inizio_condizione_ternaria(gg, coppie, i)
            if a is not None:
                condizione = testo[gg[a].inizio : gg[i - 1].fine]
                aggiungi(g, gg[a].inizio, gg[i - 1].fine, "!(%s)" % condizione,
                         "condizione di ?: negata: !(%s)" % _riassunto(testo, gg[a].inizio, gg[i - 1].fine))
        if g.tipo == "punt" and g.testo == "(" and i in coppie and prec is not None and _nome(prec):
            m = _argomenti_scambiati(gg, coppie, i, testo)
            if m is not None:
                a, b, sostituto = m
                aggiungi(g, a, b, sostituto, "argomenti scambiati: %s(%s)" % (prec.testo, sostituto))

    risultato += _istruzioni_tolte(percorso, testo, gg, profondita, eseguibile, righe)
    risultato.sort(key=lambda m: (m.inizio, m.fine, m.descrizione))
    return risultato


def _argomenti_scambiati(gg, coppie, i, testo):
    chiamato = gg[i - 1]
    if chiamato.testo in NON_CHIAMATA or chiamato.testo in SIMMETRICHE or _macro(chiamato.testo):
        return None
    if i >= 2:
        p = gg[i - 2]
        if _nome(p) and p.testo not in PRIMA_DELLA_CHIAMATA:
            return None  # "void f(int a, int b)", "Tipo x(a, b)"
        if p.testo == ">" and not p.spazio_prima:
            return None  # "std::vector<int> v(a, b)"
        if p.testo in ("*", "&", "&&") and not p.spazio_prima and i >= 3 and (
                _nome(gg[i - 3]) or gg[i - 3].testo == ">"):
            return None  # "Tipo* f(a, b)"
    chiusa = coppie[i]
    virgole = [k for k in range(i + 1, chiusa) if gg[k].testo == "," and _dentro(coppie, i, k, chiusa)]
    if len(virgole) != 1:
        return None
    v = virgole[0]
    if not (_semplice(gg, i + 1, v) and _semplice(gg, v + 1, chiusa)):
        return None
    primo = testo[gg[i + 1].inizio : gg[v - 1].fine]
    secondo = testo[gg[v + 1].inizio : gg[chiusa - 1].fine]
    if primo == secondo:
        return None
    return gg[i + 1].inizio, gg[chiusa - 1].fine, "%s, %s" % (secondo, primo)


def _dentro(coppie, aperta, k, chiusa):
    """Whether token k lies directly inside the brackets aperta..chiusa (not in nested ones)."""
    j = aperta + 1
    while j < chiusa:
        if j == k:
            return True
        if j in coppie and coppie[j] > j:
            if coppie[j] > k > j:
                return False
            j = coppie[j] + 1
            continue
        j += 1
    return False


def _istruzioni_tolte(percorso, testo, gg, profondita, eseguibile, righe):
    risultato = []
    per_riga = {}
    for i, g in enumerate(gg):
        per_riga.setdefault(g.riga, []).append(i)
    for riga, indici in per_riga.items():
        if righe is not None and riga not in righe:
            continue
        f, l = indici[0], indici[-1]
        if gg[l].testo != ";" or f == 0 or profondita[f] != 0 or not eseguibile[f] or f == l:
            continue
        p = gg[f - 1]
        etichetta = p.testo == ":" and f >= 2 and (
            gg[f - 2].testo == "default" or gg[per_riga[p.riga][0]].testo == "case")
        if p.testo not in (";", "{", "}") and not etichetta:
            continue  # inside an expression, or the body of an if or a for without braces
        # One statement, all brackets closed on the line.
        aperte, fine_istruzione = 0, None
        for k in range(f, l + 1):
            t = gg[k].testo if gg[k].tipo == "punt" else ""
            if t in APERTE:
                aperte += 1
            elif t in CHIUSE:
                aperte -= 1
                if aperte < 0:
                    break
            elif t == ";" and aperte == 0:
                fine_istruzione = k
                break
        if fine_istruzione != l or aperte != 0:
            continue
        a = f
        if gg[a].testo in ("emit", "Q_EMIT"):
            a += 1
        if gg[a].testo in NON_ISTRUZIONE:
            continue
        testa_fine, assegnazione, k = l, False, a
        while k < l:
            t = gg[k].testo
            if gg[k].tipo == "punt" and t in ASSEGNAZIONI:
                testa_fine, assegnazione = k, True
                break
            if gg[k].tipo == "punt" and t in ("(", "{"):
                testa_fine = k
                break
            k += 1
        if _dichiarazione(gg, a, testa_fine):
            continue
        incremento = gg[a].testo in ("++", "--") or gg[l - 1].testo in ("++", "--")
        chiamata = gg[l - 1].testo == ")" and testa_fine < l and gg[testa_fine].testo == "("
        if chiamata and not assegnazione and testa_fine > a and _macro(gg[testa_fine - 1].testo):
            continue  # Q_UNUSED(x), Q_ASSERT(c): macros, mostly gone from the build
        if not (assegnazione or incremento or chiamata):
            continue
        risultato.append(Mutante(percorso, riga, gg[f].inizio, gg[l].fine, "",
                                 "istruzione tolta: %s" % _riassunto(testo, gg[f].inizio, gg[l].fine)))
    return risultato


# ---------------------------------------------------------------------------------------------
# The changed lines.

ESTENSIONI = (".cpp", ".h")


def file_del_programma(percorso):
    """Whether a path of the repository is one of the program's own sources."""
    return percorso.endswith(ESTENSIONI) and not percorso.startswith("tests/")


def righe_cambiate(diff):
    """{path: set of new line numbers} of a `git diff -U0` output."""
    cambiate, corrente = {}, None
    for riga in diff.splitlines():
        if riga.startswith("+++ "):
            nome = riga[4:].strip()
            corrente = None if nome == "/dev/null" else nome[2:] if nome.startswith("b/") else nome
            if corrente is not None:
                cambiate.setdefault(corrente, set())
        elif riga.startswith("@@") and corrente is not None:
            m = re.match(r"@@ -\d+(?:,\d+)? \+(\d+)(?:,(\d+))? @@", riga)
            if m:
                inizio, quante = int(m.group(1)), int(m.group(2) or "1")
                cambiate[corrente].update(range(inizio, inizio + quante))
    return {p: r for p, r in cambiate.items() if r}


def scegli(mutanti, massimo, seme):
    """At most `massimo` of the faults, drawn with the seed, in their order."""
    if massimo is None or len(mutanti) <= massimo:
        return list(mutanti)
    scelti = sorted(random.Random(seme).sample(range(len(mutanti)), massimo))
    return [mutanti[k] for k in scelti]


# ---------------------------------------------------------------------------------------------
# The build folder, its tests and the run.

# The test programs that start the program (or load its libraries) as a separate process, by
# CTest name of their program: the road tests and the windows' benchmark on X start bin/corvane
# through tests/percorso/ProgrammaEsterno (CORVANE_BUILD_LIB "/../bin/corvane", CORVANE_PROGRAMMA),
# the two-workstation tests and the load benchmark start it beside tests/postazioni/Postazione,
# the start-up benchmarks and ProcessoTest in tests/shell start it and read how it ended.
# mutazioni_test.py checks that every test source that names the program is matched here.
PROGRAMMA_AVVIATO = ("test_percorso_*Schermo", "bench_percorso_*", "test_postazioni_*", "bench_carico_*",
                     "bench_shell_*", "test_shell_ProcessoTest")
# The program and the libraries it loads at run time (through platform/com's factory), in the
# build folder.
PROGRAMMA = ("bin/corvane", "lib/libQDClass.so", "lib/libQDPrn3.so", "lib/libQDUpdate2.so")
COLLEGAMENTO = re.compile(r"^\[\d+/\d+\] Linking \S+ (?:executable|shared library|shared module) (\S+)")
ATTESA_MINIMA = 30  # seconds a test gets beyond its unmutated time


class Impossibile(Exception):
    """The run cannot be made (the message says why)."""


class Prova(NamedTuple):
    nome: str
    numero: int  # CTest's number, for -I
    programmi: tuple  # the files of the build folder that its command runs


def ambiente_delle_prove():
    """The environment of scripts/test.sh."""
    ambiente = dict(os.environ)
    ambiente["QT_QPA_PLATFORM"] = "offscreen"
    if os.geteuid() == 0:
        ambiente["QTWEBENGINE_DISABLE_SANDBOX"] = "1"
    ambiente["QT_LOGGING_RULES"] = "qt.webenginecontext.debug=false"
    return ambiente


class Processi:
    """The commands the run starts: builds, CTest, git, Ninja."""

    @staticmethod
    def esegui(comando, cwd, ambiente=None):
        """Runs a command in a session of its own (so that a Ctrl-C reaches this script first);
        on any way out of the wait, the command and what it started are stopped."""
        with tempfile.TemporaryFile() as uscita:
            p = subprocess.Popen(comando, cwd=cwd, env=ambiente, stdout=uscita, stderr=subprocess.STDOUT,
                                 stdin=subprocess.DEVNULL, start_new_session=True)
            try:
                p.wait()
            except BaseException:
                Processi.ferma(p)
                raise
            uscita.seek(0)
            return p.returncode, uscita.read().decode("utf-8", "replace")

    @staticmethod
    def ferma(p):
        for segnale, attesa in ((signal.SIGTERM, 20), (signal.SIGKILL, None)):
            try:
                os.killpg(p.pid, segnale)
            except ProcessLookupError:
                pass
            try:
                p.wait(timeout=attesa)
                return
            except subprocess.TimeoutExpired:
                continue


class Sorgente:
    """A source file with a fault written in it; the original comes back on every way out.

    The original is kept in the build folder too while the fault is there, so that a run killed
    hard leaves it for the next run to put back (riprendi)."""

    def __init__(self, repo, cartella_lavoro):
        self.repo = repo
        self.giornale = os.path.join(cartella_lavoro, "originale.json")
        self.corrente = None  # (absolute path, original bytes)

    def scrivi(self, percorso, originale, mutato):
        assoluto = os.path.join(self.repo, percorso)
        with senza_segnali():
            with open(self.giornale + ".nuovo", "w", encoding="utf-8") as f:
                json.dump({"file": assoluto, "originale": originale.decode("latin-1"),
                           "mutato": hashlib.sha256(mutato).hexdigest()}, f)
            os.replace(self.giornale + ".nuovo", self.giornale)
            self.corrente = (assoluto, originale)
            _scrivi_nuovo(assoluto, mutato)

    def rimetti(self):
        with senza_segnali():
            if self.corrente is None:
                return
            assoluto, originale = self.corrente
            _scrivi_nuovo(assoluto, originale)
            self.corrente = None
            os.unlink(self.giornale)

    def riprendi(self):
        """Puts back the file a run killed hard left with its fault; returns what it did."""
        if not os.path.exists(self.giornale):
            return None
        with open(self.giornale, encoding="utf-8") as f:
            g = json.load(f)
        with open(g["file"], "rb") as f:
            ora = f.read()
        if hashlib.sha256(ora).hexdigest() != g["mutato"]:
            os.unlink(self.giornale)  # changed since by hand: not ours to touch
            return None
        _scrivi_nuovo(g["file"], g["originale"].encode("latin-1"))
        os.unlink(self.giornale)
        return g["file"]


class senza_segnali:
    """Ctrl-C and SIGTERM held back while a source file is being written."""

    SEGNALI = {signal.SIGINT, signal.SIGTERM}

    def __enter__(self):
        self.prima = signal.pthread_sigmask(signal.SIG_BLOCK, self.SEGNALI)

    def __exit__(self, *_):
        signal.pthread_sigmask(signal.SIG_SETMASK, self.prima)


def _scrivi_nuovo(percorso, contenuto):
    """Writes a file and dates it now, newer than what the build made of it: the build always
    compiles it again (a fault's object is never kept for the original)."""
    with open(percorso, "wb") as f:
        f.write(contenuto)
    adesso = time.time_ns()
    os.utime(percorso, ns=(adesso, adesso))


class Build:
    def __init__(self, cartella, repo, lavori):
        self.cartella = os.path.realpath(cartella)
        self.repo = repo
        self.lavori = lavori
        cache = os.path.join(self.cartella, "CMakeCache.txt")
        if not os.path.isfile(cache):
            raise Impossibile("la cartella di build %s non c'è o non è configurata: farla prima con "
                              "JOBS=3 bash scripts/build.sh -DCORVANE_TESTS=ON" % cartella)
        valori = {}
        with open(cache, encoding="utf-8", errors="replace") as f:
            for riga in f:
                m = re.match(r"^([A-Za-z_][A-Za-z0-9_]*):[A-Z]+=(.*)$", riga.rstrip("\n"))
                if m:
                    valori[m.group(1)] = m.group(2)
        sorgenti = os.path.realpath(valori.get("CMAKE_HOME_DIRECTORY", ""))
        if sorgenti != os.path.realpath(repo):
            raise Impossibile("la cartella di build %s è di %s, non di questi sorgenti (%s)" %
                              (cartella, sorgenti, repo))
        if valori.get("CMAKE_GENERATOR") != "Ninja":
            raise Impossibile("la cartella di build %s non è configurata con Ninja (scripts/build.sh)" % cartella)
        if valori.get("CORVANE_TESTS", "").upper() not in ("ON", "1", "TRUE", "YES"):
            raise Impossibile("la cartella di build %s è senza le prove: configurarla con -DCORVANE_TESTS=ON" %
                              cartella)
        self.ninja = valori.get("CMAKE_MAKE_PROGRAM") or "ninja"

    def costruisci(self, obiettivi=None):
        """Builds the targets (all when None); (success, output)."""
        comando = ["cmake", "--build", self.cartella, "-j", str(self.lavori)]
        if obiettivi:
            comando += ["--target"] + sorted(obiettivi)
        esito, uscita = Processi.esegui(comando, self.repo)
        return esito == 0, uscita

    def dipendenti(self, percorso):
        """The programs and shared libraries the build would link again after a change of the
        file (relative to the build folder), and whether the build compiles the file at all.
        Asked of Ninja without building: the file dated now, a dry run, its date put back (its
        content is the one built). The dry run reads build.ninja through a manifest of its own,
        since Ninja would stop at regenerating its own manifest otherwise (the globs' check of
        CONFIGURE_DEPENDS is always due, and a dry run cannot run it)."""
        manifesto = os.path.join(self.cartella, "mutazioni", "grafo.ninja")
        with open(manifesto, "w", encoding="utf-8") as f:
            f.write("include build.ninja\n")
        assoluto = os.path.join(self.repo, percorso)
        st = os.stat(assoluto)
        try:
            adesso = time.time_ns()
            os.utime(assoluto, ns=(st.st_atime_ns, max(adesso, st.st_mtime_ns + 1)))
            esito, uscita = Processi.esegui([self.ninja, "-C", self.cartella, "-f", manifesto, "-n", "-k", "0"],
                                            self.repo)
        finally:
            os.utime(assoluto, ns=(st.st_atime_ns, st.st_mtime_ns))
        if esito != 0:
            raise Impossibile("Ninja non sa dire che cosa dipende da %s:\n%s" % (percorso, _coda(uscita)))
        collegati = set()
        compilato = False
        for riga in uscita.splitlines():
            m = COLLEGAMENTO.match(riga)
            if m:
                collegati.add(m.group(1))
            elif re.match(r"^\[\d+/\d+\] Building ", riga):
                compilato = True
        return collegati, compilato

    def prove(self):
        esito, uscita = Processi.esegui(["ctest", "--show-only=json-v1"], self.cartella)
        if esito != 0:
            raise Impossibile("CTest non elenca le prove di %s:\n%s" % (self.cartella, _coda(uscita)))
        elenco = []
        for numero, prova in enumerate(json.loads(uscita[uscita.index("{"):])["tests"], 1):
            programmi = []
            for parte in prova.get("command", []):
                assoluto = os.path.realpath(parte) if os.path.isabs(parte) else ""
                if assoluto.startswith(self.cartella + os.sep) and os.path.isfile(assoluto):
                    programmi.append(os.path.relpath(assoluto, self.cartella))
            elenco.append(Prova(prova["name"], numero, tuple(programmi)))
        return elenco

    def date(self, relativi):
        """{file: modification time} of the build folder's files (relative paths)."""
        risultato = {}
        for r in relativi:
            try:
                risultato[r] = os.stat(os.path.join(self.cartella, r)).st_mtime_ns
            except FileNotFoundError:
                risultato[r] = None
        return risultato


def _coda(testo, righe=40):
    return "\n".join(testo.rstrip().splitlines()[-righe:])


def avvia_il_programma(nome_programma):
    nome = os.path.basename(nome_programma)
    return any(fnmatch.fnmatchcase(nome, m) for m in PROGRAMMA_AVVIATO)


def prefissi_vicini(percorso):
    """The test programs' name prefixes of the folder under tests/ that mirrors the file's own,
    nearest first: archive/x.cpp -> "archive"; maintenance/copie/x.cpp -> "maintenance_copie",
    "maintenance"."""
    parti = os.path.dirname(percorso).split("/")
    return ["_".join(parti[:k]) for k in range(len(parti), 0, -1) if parti[0]]


def vicine(percorso, programmi):
    """The programs among `programmi` (paths) of the tests of the file's own folder."""
    for prefisso in prefissi_vicini(percorso):
        scelti = {p for p in programmi
                  if re.match(r"(test|bench)_%s_" % re.escape(prefisso), os.path.basename(p))}
        if scelti:
            return scelti
    return set()


class Esito(NamedTuple):
    stato: str  # "ucciso", "sopravvissuto", "non compila"
    nota: str  # which test killed it, or why it survived / did not compile
    secondi: float


def esegui_prove(build, prove, durate, regex):
    """Runs tests under CTest until one fails; (failed test or None, note). The tests go in
    groups by their time limit, the quick ones first."""
    ambiente = ambiente_delle_prove()
    if regex is not None:
        gruppi = [(600, ["-R", regex])]
    else:
        limiti = {}
        for p in prove:
            gruppo = ATTESA_MINIMA
            while gruppo < limite_di(durate.get(p.numero)):
                gruppo *= 2
            limiti.setdefault(gruppo, []).append(p.numero)
        gruppi = [(limite, _per_numero(numeri)) for limite, numeri in sorted(limiti.items())]
    for limite, selezione in gruppi:
        comando = ["ctest", "-j", str(build.lavori), "--stop-on-failure", "--timeout", str(limite),
                   "--no-tests=error"] + selezione
        esito, uscita = Processi.esegui(comando, build.cartella, ambiente)
        risultati = leggi_uscita(uscita)
        caduti = sorted((n, r) for n, r in risultati.items() if r[1] != "passata")
        if caduti:
            nome, stato, _ = caduti[0][1]
            return nome, nome if stato == "fallita" else "%s, tempo scaduto (%d s)" % (nome, limite)
        if esito != 0 or not risultati:
            raise Impossibile("CTest non ha eseguito le prove (esito %d):\n%s" % (esito, _coda(uscita)))
    return None, ""


def limite_di(durata):
    """A test's time limit under a fault, from its unmutated time (seconds)."""
    d = 60.0 if durata is None else durata
    return max(3 * d, d + ATTESA_MINIMA)


# "  3/12 Test  #45: Nome.DelCaso/0 ......   Passed    0.12 sec" (a parameterised case's name may
# hold blanks and brackets: the number is the key).
RISULTATO_CTEST = re.compile(r"^\s*\d+/\d+ Test\s+#(\d+): (.*?) \.{3,}\s*(?:\*\*\*)?(\S.*?)\s+([\d.]+) sec\s*$")


def leggi_uscita(uscita):
    """{test number: (name, state, seconds)} of CTest's output; state "passata" (also skipped
    or disabled), "fallita" or "tempo scaduto"."""
    risultati = {}
    for riga in uscita.splitlines():
        m = RISULTATO_CTEST.match(riga)
        if not m:
            continue
        esito = m.group(3)
        if esito in ("Passed", "Skipped") or esito.startswith("Not Run (Disabled)"):
            stato = "passata"
        elif esito == "Timeout":
            stato = "tempo scaduto"
        else:
            stato = "fallita"
        risultati[int(m.group(1))] = (m.group(2), stato, float(m.group(4)))
    return risultati


def _per_numero(numeri):
    """CTest's selection of these test numbers."""
    return ["-I", "0,0,0," + ",".join(str(n) for n in sorted(numeri))]


class Piano(NamedTuple):
    """What a fault in one file asks of the build and of the tests, in two stages: the tests of
    the file's own folder first, the others after."""

    fasi: tuple  # ((targets to build or None for all, tests), ...)
    prove: tuple  # every test of the file


class Interrotto(Exception):
    pass


def _interrompi(segnale, _quadro):
    raise Interrotto(signal.Signals(segnale).name)


def piano_del_file(build, percorso, prove, regex_prove, solo_vicine=False):
    """The plan for a file, or None when the build does not compile it."""
    if regex_prove is not None:
        return Piano(((None, ()),), ())
    collegati, compilato = build.dipendenti(percorso)
    if not compilato:
        return None
    programma = bool(collegati & set(PROGRAMMA))
    mappate = tuple(p for p in prove if set(p.programmi) & collegati or
                    (programma and any(avvia_il_programma(x) for x in p.programmi)))
    programmi_di_prova = {x for p in mappate for x in p.programmi}
    vicini = vicine(percorso, programmi_di_prova & collegati)
    prima = tuple(p for p in mappate if set(p.programmi) & vicini)
    dopo = tuple(p for p in mappate if p not in prima)
    fasi = []
    if prima and solo_vicine:
        return Piano(((vicini, prima),), prima)
    if prima and dopo:
        fasi.append((vicini, prima))
    # The second stage builds everything the file reaches: the other test programs, the
    # program and its libraries (and the programs that start it are up to date already).
    fasi.append((collegati | programmi_di_prova, prima + dopo if not fasi else dopo))
    return Piano(tuple(fasi), mappate)


def misura_senza_mutazioni(build, prove, regex):
    """Runs the tests once on the sources as they are; ({test number: seconds}, unstable test
    names). A test that fails twice stops the run."""
    ambiente = ambiente_delle_prove()
    comando = ["ctest", "-j", str(build.lavori), "--timeout", "600", "--no-tests=error"]
    selezione = ["-R", regex] if regex is not None else _per_numero(p.numero for p in prove)
    esito, uscita = Processi.esegui(comando + selezione, build.cartella, ambiente)
    risultati = leggi_uscita(uscita)
    if not risultati:
        raise Impossibile("CTest non ha eseguito le prove senza mutazioni (esito %d):\n%s" % (esito, _coda(uscita)))
    cadute = [n for n, r in risultati.items() if r[1] != "passata"]
    instabili = []
    if cadute:
        _, uscita = Processi.esegui(comando + _per_numero(cadute), build.cartella, ambiente)
        seconde = leggi_uscita(uscita)
        rimaste = [risultati[n][0] for n in sorted(cadute) if seconde.get(n, ("", "fallita"))[1] != "passata"]
        if rimaste:
            raise Impossibile("senza mutazioni queste prove non passano (due volte): correggerle prima, o "
                              "restringere il giro con --solo o --test:\n  " + "\n  ".join(rimaste))
        instabili = [risultati[n][0] for n in sorted(cadute)]
        risultati.update(seconde)
    return {n: r[2] for n, r in risultati.items()}, instabili


def fallimento_della_scoperta(uscita):
    """Whether a build failed only because a test program stopped while listing its cases
    (gtest_discover_tests after the link): the fault breaks the program at its start."""
    return "Error running test executable" in uscita and " error: " not in uscita


def prova_il_mutante(build, sorgente, mutante, testo, piano, durate, regex, programmi_controllati):
    inizio = time.monotonic()
    originale = testo.encode("utf-8", "surrogateescape")
    sorgente.scrivi(mutante.file, originale, mutante.applicato(testo).encode("utf-8", "surrogateescape"))
    eseguite = 0
    try:
        for obiettivi, prove in piano.fasi:
            prima = build.date(programmi_controllati)
            riuscita, uscita = build.costruisci(obiettivi)
            if not riuscita:
                if fallimento_della_scoperta(uscita):
                    return Esito("ucciso", "un programma di prova si ferma elencando i suoi casi",
                                 time.monotonic() - inizio)
                return Esito("non compila", _prima_riga_di_errore(uscita), time.monotonic() - inizio)
            dopo = build.date(programmi_controllati)
            ricollegati = {p for p in prima if prima[p] != dopo[p]}
            if regex is None:
                programma = bool(ricollegati & set(PROGRAMMA))
                prove = [p for p in prove if set(p.programmi) & ricollegati or
                         (programma and any(avvia_il_programma(x) for x in p.programmi))]
                if not prove:
                    continue
            caduta, nota = esegui_prove(build, prove, durate, regex)
            eseguite += len(prove) if regex is None else 1
            if caduta is not None:
                return Esito("ucciso", nota, time.monotonic() - inizio)
    finally:
        sorgente.rimetti()
    nota = "%d prove passate" % eseguite if eseguite else "nessuna prova lo raggiunge"
    if regex is not None:
        nota = "le prove di --test passano"
    return Esito("sopravvissuto", nota, time.monotonic() - inizio)


def _prima_riga_di_errore(uscita):
    for riga in uscita.splitlines():
        if " error: " in riga or riga.startswith("FAILED: "):
            return " ".join(riga.split())[:160]
    return "la build non riesce"


def _percentuale(parte, tutto):
    return ("%.1f%%" % (100.0 * parte / tutto)).replace(".", ",") if tutto else "n.d."


def repository():
    """The work tree of the current folder."""
    esito, uscita = Processi.esegui(["git", "rev-parse", "--show-toplevel"], os.getcwd())
    if esito != 0:
        raise Impossibile("%s non è in un work tree di git" % os.getcwd())
    return uscita.strip()


def mutanti_del_cambiamento(repo, base, solo):
    """Every fault of the lines changed against `base`, and the untracked sources left out."""
    esito, diff = Processi.esegui(["git", "diff", "-U0", "--no-color", "--no-ext-diff", "--src-prefix=a/",
                                   "--dst-prefix=b/", base, "--"], repo)
    if esito != 0:
        raise Impossibile("git diff -U0 %s non riesce:\n%s" % (base, _coda(diff)))
    _, non_tracciati = Processi.esegui(["git", "ls-files", "--others", "--exclude-standard"], repo)
    def scelto(p):
        return file_del_programma(p) and (not solo or any(fnmatch.fnmatchcase(p, g) for g in solo))
    mutanti = []
    for percorso, righe in sorted(righe_cambiate(diff).items()):
        if not scelto(percorso):
            continue
        with open(os.path.join(repo, percorso), "rb") as f:
            testo = f.read().decode("utf-8", "surrogateescape")
        mutanti += mutanti_del_testo(percorso, testo, righe)
    return mutanti, [p for p in non_tracciati.split() if scelto(p)]


class Uscita:
    """The lines of the run, on the standard output and in the report."""

    def __init__(self, percorso):
        self.file = open(percorso, "w", encoding="utf-8")

    def __call__(self, riga=""):
        print(riga, flush=True)
        self.file.write(riga + "\n")
        self.file.flush()


def analizza_argomenti(argv):
    a = argparse.ArgumentParser(prog="mutazioni.py", description=__doc__,
                                formatter_class=argparse.RawDescriptionHelpFormatter)
    a.add_argument("--base", required=True, help="the revision the change is measured against")
    a.add_argument("--build", default=None, help="the build folder (default: build/ of the repository)")
    a.add_argument("--jobs", type=int, default=int(os.environ.get("JOBS") or os.cpu_count() or 4),
                   help="parallel jobs of the build and of CTest (default: $JOBS, else the cores)")
    a.add_argument("--max", type=int, default=None, help="at most this many faults, drawn with the seed")
    a.add_argument("--seed", type=int, default=0, help="the seed of the draw (default 0)")
    a.add_argument("--solo", nargs="+", action="extend", default=[], metavar="GLOB",
                   help="only the changed files matching one of these shell patterns")
    a.add_argument("--test", default=None, metavar="REGEX",
                   help="the tests to run for every fault (ctest -R) instead of the mapped ones")
    a.add_argument("--vicine", action="store_true",
                   help="only the tests of the file's own folder under tests/ (all when it has none)")
    a.add_argument("--rapporto", default=None, help="the report (default: DIR/mutazioni.txt)")
    a.add_argument("--elenca", action="store_true", help="only list the faults, build nothing")
    argomenti = a.parse_args(argv)
    if argomenti.jobs < 1 or (argomenti.max is not None and argomenti.max < 1):
        a.error("--jobs e --max vogliono un numero da 1 in su")
    return argomenti


def main(argv=None):
    argomenti = analizza_argomenti(argv)
    try:
        return esegui(argomenti)
    except Impossibile as e:
        print("mutazioni: %s" % e, file=sys.stderr)
        return 2


def esegui(argomenti):
    repo = repository()
    tutti, non_tracciati = mutanti_del_cambiamento(repo, argomenti.base, argomenti.solo)
    mutanti = scegli(tutti, argomenti.max, argomenti.seed)
    for p in non_tracciati:
        print("mutazioni: %s non è noto a git e resta fuori (git add per contarlo)" % p, file=sys.stderr)
    if argomenti.elenca:
        for m in mutanti:
            print(m)
        print("%d mutanti%s" % (len(mutanti), " (scelti con il seme %d fra %d)" % (argomenti.seed, len(tutti))
                                if len(mutanti) < len(tutti) else ""))
        return 0
    build = Build(argomenti.build or os.path.join(repo, "build"), repo, argomenti.jobs)
    lavoro = os.path.join(build.cartella, "mutazioni")
    os.makedirs(lavoro, exist_ok=True)
    sorgente = Sorgente(repo, lavoro)
    ripreso = sorgente.riprendi()
    if ripreso:
        print("mutazioni: %s aveva ancora la mutazione di un giro interrotto: rimesso com'era" % ripreso,
              file=sys.stderr)
    uscita = Uscita(argomenti.rapporto or os.path.join(build.cartella, "mutazioni.txt"))
    for segnale in (signal.SIGINT, signal.SIGTERM):
        signal.signal(segnale, _interrompi)
    uscita("Mutazioni di %s rispetto a %s: %d mutanti%s." % (
        repo, argomenti.base, len(mutanti),
        " (scelti con il seme %d fra %d)" % (argomenti.seed, len(tutti)) if len(mutanti) < len(tutti) else ""))
    if not mutanti:
        uscita("Nessuna riga di codice del programma è cambiata: niente da provare.")
        return 0
    esiti = []
    try:
        riuscita, testo = build.costruisci()
        if not riuscita:
            raise Impossibile("la build non riesce già senza mutazioni:\n%s" % _coda(testo))
        prove = build.prove() if argomenti.test is None else []
        piani, esclusi = {}, []
        for percorso in sorted({m.file for m in mutanti}):
            piano = piano_del_file(build, percorso, prove, argomenti.test, argomenti.vicine)
            if piano is None:
                esclusi.append(percorso)
            else:
                piani[percorso] = piano
        for percorso in esclusi:
            uscita("escluso %s: questa build non lo compila" % percorso)
        da_misurare = {p for piano in piani.values() for p in piano.prove}
        iniziato = time.monotonic()
        durate, instabili = misura_senza_mutazioni(build, sorted(da_misurare), argomenti.test) \
            if da_misurare or argomenti.test else ({}, [])
        uscita("Prove senza mutazioni: %d passate in %d s." % (len(durate), time.monotonic() - iniziato))
        for n in instabili:
            uscita("attenzione: %s è caduta senza mutazioni ed è passata la seconda volta: instabile" % n)
        controllati = sorted({x for p in prove for x in p.programmi} | set(PROGRAMMA))
        da_fare = [m for m in mutanti if m.file in piani]
        testi = {}
        for k, m in enumerate(da_fare, 1):
            if m.file not in testi:
                with open(os.path.join(repo, m.file), "rb") as f:
                    testi = {m.file: f.read().decode("utf-8", "surrogateescape")}
                piano = piani[m.file]
                uscita("%s: %d prove%s" % (m.file, len(piano.prove), " (%d della sua cartella per prime)" %
                                           len(piano.fasi[0][1]) if len(piano.fasi) > 1 else ""))
            esito = prova_il_mutante(build, sorgente, m, testi[m.file], piani[m.file], durate, argomenti.test,
                                     controllati)
            esiti.append((m, esito))
            parola = {"ucciso": "ucciso", "sopravvissuto": "SOPRAVVISSUTO", "non compila": "non compila"}[esito.stato]
            uscita("%s %s (%s; %d s) [%d/%d]" % (parola, m, esito.nota, esito.secondi, k, len(da_fare)))
    except Interrotto as e:
        sorgente.rimetti()
        uscita("Interrotto (%s): il file in prova è tornato com'era; la build lo ricompila al prossimo "
               "cmake --build." % e)
        riassumi(uscita, esiti, interrotto=True)
        return 130
    finally:
        sorgente.rimetti()
    riuscita, testo = build.costruisci()
    riassumi(uscita, esiti)
    if not riuscita:
        raise Impossibile("la build finale, sui sorgenti rimessi com'erano, non riesce:\n%s" % _coda(testo))
    return 0


def riassumi(uscita, esiti, interrotto=False):
    uccisi = [m for m, e in esiti if e.stato == "ucciso"]
    scaduti = [m for m, e in esiti if e.stato == "ucciso" and "tempo scaduto" in e.nota]
    sopravvissuti = [m for m, e in esiti if e.stato == "sopravvissuto"]
    non_compilano = [m for m, e in esiti if e.stato == "non compila"]
    uscita()
    uscita("Riepilogo%s: %d uccisi%s, %d sopravvissuti, %d non compilano." % (
        " (giro interrotto)" if interrotto else "", len(uccisi),
        " (%d per tempo scaduto)" % len(scaduti) if scaduti else "", len(sopravvissuti), len(non_compilano)))
    contati = len(uccisi) + len(sopravvissuti)
    uscita("Punteggio: %d / %d = %s" % (len(uccisi), contati, _percentuale(len(uccisi), contati)))
    if sopravvissuti:
        uscita("Sopravvissuti:")
        for m in sopravvissuti:
            uscita("  " + str(m))


if __name__ == "__main__":
    sys.exit(main())
