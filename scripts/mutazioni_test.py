#!/usr/bin/env python3
"""The mutation script's lexer and faults on small C++ texts, and one whole run on a small CMake
project of its own (a library, a test program, a git history): what it kills, what survives,
the file put back after a fault and after a SIGTERM, the refusal when a test fails unmutated."""
import concurrent.futures
import glob
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import unittest

QUI = os.path.dirname(os.path.realpath(__file__))
sys.path.insert(0, QUI)
import mutazioni as m  # noqa: E402

SCRIPT = os.path.join(QUI, "mutazioni.py")


def descrizioni(testo, righe=None):
    return [x.descrizione for x in m.mutanti_del_testo("x.cpp", testo, righe)]


def compila(testo):
    with tempfile.NamedTemporaryFile("w", suffix=".cpp", delete=False) as f:
        f.write(testo)
    try:
        p = subprocess.run(["g++", "-std=c++20", "-fsyntax-only", "-Wall", "-Wextra", "-Werror", f.name],
                           capture_output=True, text=True)
        return p.returncode == 0, p.stderr
    finally:
        os.unlink(f.name)


class Lessico(unittest.TestCase):
    def test_testi_e_commenti_non_sono_codice(self):
        # Every operator below is inside a comment, a literal or a preprocessor line.
        casi = [
            '// a < b && c == 1\n',
            '/* a < b\n   && c + 1 */\n',
            'const char* s = "a < b && c == 1 ? x : y";\n',
            'const char* s = "escape \\" a < b";\n',
            'char c = \'<\'; char d = \'\\\'\';\n',
            'auto r = R"x(a < b )" && c == 1)x";\n',
            'auto u = u8R"(a + b)"; auto w = L"a - b";\n',
            '#define MASSIMO(a, b) ((a) > (b) ? (a) : (b))\n',
            '#if VERSIONE >= 2 && \\\n    DEBUG == 1\n#endif\n',
            '#include <vector>\n',
        ]
        for caso in casi:
            self.assertEqual(descrizioni(caso), [], caso)

    def test_il_codice_dopo_un_letterale_resta_codice(self):
        # The lexer finds the end of each literal: what follows is code again, on its own line.
        testo = 'auto r = R"x(a )" b)x";\nauto s = "\\"";\nchar c = \'"\';\nint n = 1\'000 + k;\n'
        gg = m.gettoni(testo)
        self.assertEqual([g.testo for g in gg if g.tipo == "stringa"], ['R"x(a )" b)x"', '"\\""'])
        self.assertEqual([g.testo for g in gg if g.tipo == "carattere"], ["'\"'"])
        self.assertEqual([(g.testo, g.riga) for g in gg if g.tipo == "numero"], [("1'000", 4)])
        self.assertEqual(descrizioni(testo), ["costante 1'000 → 1001: int n = 1001 + k;",
                                              '"+" → "-": int n = 1\'000 - k;'])

    def test_modelli_puntatori_e_scorrimenti_non_sono_confronti(self):
        testo = """template <typename T, int N = 3>
std::vector<std::vector<int>> f(const std::map<int, T>& m, T* p, T&& q) {
    auto x = static_cast<int>(p->n) << 2 >> 1;
    auto y = a <=> b;
    bool operator<(const X& o) const;
    bool operator==(const X& o) const = default;
    auto l = [](int* v) -> bool { return *v; };
}
"""
        tipi = [d for d in descrizioni(testo) if not d.startswith(("costante", "istruzione"))]
        self.assertEqual(tipi, [])

    def test_righe_scelte(self):
        testo = "int f(int a) {\n    return a + 1;\n}\nint g(int a) {\n    return a - 1;\n}\n"
        self.assertEqual(descrizioni(testo, {5}), ['"-" → "+": return a + 1;', "costante 1 → 0: return a - 0;"])


# A small source on which every kind of fault can be planted. Each mutant of it must compile
# cleanly (the script wastes a build on one that does not), and every kind must be there.
ESEMPIO = r"""#include <string>
int dividi(int a, int b) { return b == 0 ? 0 : a / b; }
struct Conto {
    int totale = 0;
    int* p = nullptr;
    void aggiungi(int v) { totale += v; }
};
int somma(const int* v, int n, Conto& c) {
    int s = 0;
    for (int i = 0; i < n; ++i) {
        if (v[i] > 2 && v[i] != 7) {
            s = s + v[i] * 3;
        } else if (v[i] <= -1 || v[i] >= 100) {
            s -= dividi(v[i], n);
        }
        c.aggiungi(dividi(s, n));
    }
    while (s >= 1000) {
        s /= 2;
    }
    if (c.p != nullptr) {
        *c.p = s;
    }
    std::string t = std::string("a") + "b";
    return s < 0 ? 0x1F : s + static_cast<int>(t.size()) - 1;
}
"""


class Mutazioni(unittest.TestCase):
    def test_ogni_mutante_compila(self):
        mutanti = m.mutanti_del_testo("esempio.cpp", ESEMPIO)
        with concurrent.futures.ThreadPoolExecutor(4) as lavori:
            compilati = list(lavori.map(lambda x: compila(x.applicato(ESEMPIO)), mutanti))
        for mutante, (riuscita, errore) in zip(mutanti, compilati):
            self.assertTrue(riuscita, "%s\n%s" % (mutante, errore))
        tipi = {re.sub(r"[:(].*", "", x.descrizione).strip() for x in mutanti}
        for tipo in ['"<" → "<="', '"<=" → "<"', '">" → ">="', '">=" → ">"', '"==" → "!="', '"!=" → "=="',
                     '"+" → "-"', '"-" → "+"', '"*" → "/"', '"/" → "*"', '"+=" → "-="', '"-=" → "+="',
                     '"/=" → "*="', '"&&" → "||"', '"||" → "&&"', "costante 0 → 1", "costante 2 → 3",
                     "costante 1 → 0", "costante 0x1F → 0x20", "if negato", "while negato",
                     "condizione di ?", "istruzione tolta", "argomenti scambiati"]:
            self.assertIn(tipo, tipi)

    def test_quali_mutanti_su_quali_righe(self):
        # Hand-made expectations, a line at a time: what is planted and what is left alone.
        casi = [
            (2, ['"==" → "!="', "costante 0 → 1", "condizione di ?: negata: !(b == 0)", "costante 0 → 1",
                 '"/" → "*"']),
            (4, ["costante 0 → 1"]),  # a member's initialiser is no statement to drop
            (6, ['"+=" → "-="']),  # nor a member function's one-line body
            (7, []),  # "};"
            (12, ["istruzione tolta: s = s + v[i] * 3;", '"+" → "-"', '"*" → "/"', "costante 3 → 4"]),
            (14, ['"-=" → "+="', "istruzione tolta: s -= dividi(v[i], n);"]),  # v[i] is no simple argument
            (16, ["istruzione tolta: c.aggiungi(dividi(s, n));", "argomenti scambiati: dividi(n, s)"]),
            (22, ["istruzione tolta: *c.p = s;"]),
            (24, []),  # a declaration, and a + of strings
        ]
        for riga, attesi in casi:
            trovati = [re.sub(r": [^!].*", "", d) if not d.startswith(("istruzione", "condizione", "argomenti")) else d
                       for d in descrizioni(ESEMPIO, {riga})]
            self.assertEqual(sorted(trovati), sorted(attesi), "riga %d" % riga)

    def test_argomenti_scambiati_solo_se_semplici(self):
        casi = [
            ("void f() { g(a, b); }", ["argomenti scambiati: g(b, a)"]),
            ("void f() { g(this->a, Q::b); }", ["argomenti scambiati: g(Q::b, this->a)"]),
            ('void f() { g("x", -1); }', ['argomenti scambiati: g(-1, "x")']),
            ("void f() { g(a, a); }", []),
            ("void f() { g(a + 1, b); }", []),
            ("void f() { g(a, b, c); }", []),
            ("void f() { x = qMax(a, b); }", []),
            ("void f() { QCOMPARE(a, b); }", []),
            ("void f(int a, int b);", []),
            ("void f() { Tipo t(a, b); }", []),
        ]
        for testo, attesi in casi:
            trovati = [d for d in descrizioni(testo) if d.startswith("argomenti")]
            self.assertEqual(trovati, attesi, testo)

    def test_condizioni_negate(self):
        casi = [
            ("void f() { if (a) g(); }", "if (!(a)) g();"),
            ("void f() { if constexpr (N > 1) g(); }", "if constexpr (!(N > 1)) g();"),
            ("void f() { if (auto x = g(); x > 1) h(); }", "if (auto x = g(); !(x > 1)) h();"),
            ("void f() { while (p && *p) ++p; }", "while (!(p && *p)) ++p;"),
            ("int f() { return a || b ? 1 : 2; }", "return !(a || b) ? 1 : 2;"),
            ("int f() { x = g(a) ? b : c ? d : e; }", "x = g(a) ? b : !(c) ? d : e;"),
        ]
        for testo, atteso in casi:
            mutati = [x.applicato(testo) for x in m.mutanti_del_testo("x.cpp", testo)
                      if "negat" in x.descrizione]
            self.assertIn(atteso, " ".join(mutati), testo)
        # An assignment or a declaration in the condition is left alone.
        self.assertEqual([d for d in descrizioni("void f() { if (auto* p = g()) h(); }") if "negat" in d], [])

    def test_istruzioni_che_non_si_tolgono(self):
        casi = [
            "void f() {\n    return g();\n}\n",
            "void f() {\n    int x = g();\n}\n",
            "void f() {\n    QString s(a);\n}\n",
            "void f() {\n    std::lock_guard<std::mutex> l(m);\n}\n",
            "void f() {\n    Q_UNUSED(x);\n}\n",
            "void f() {\n    if (a)\n        g();\n}\n",  # the body of an if without braces
            "void f() {\n    g(a,\n      b);\n}\n",  # not on one line
            "class X {\n    X(int a);\n    void g();\n};\n",
            "void f() {\n    for (int i = 0;\n         i < n; ++i) {\n    }\n}\n",
        ]
        for testo in casi:
            self.assertEqual([d for d in descrizioni(testo) if d.startswith("istruzione")], [], testo)
        casi = [
            ("void f() {\n    emit cambiato(a);\n}\n", "emit cambiato(a);"),
            ("void f() {\n    ++n;\n}\n", "++n;"),
            ("void f() {\n    switch (a) {\n    case 1:\n        g();\n    }\n}\n", "g();"),
            ("void f() {\n    connect(a, &A::b, [this] { g(); });\n}\n", "connect(a, &A::b, [this] { g(); });"),
        ]
        for testo, tolta in casi:
            self.assertIn("istruzione tolta: %s" % tolta, descrizioni(testo), testo)

    def test_costanti(self):
        casi = [("0", "1"), ("1", "0"), ("9", "10"), ("0x0F", "0x10"), ("0xff", "0x100"), ("0b10", "0b11"),
                ("017", "020"), ("10'000", "10001"), ("3u", "4u"), ("7ULL", "8ULL"), ("1.5", None),
                ("1e3", None), ("2.0f", None)]
        for prima, dopo in casi:
            self.assertEqual(m._intero_piu_uno(prima), dopo, prima)
        self.assertEqual(descrizioni("struct A { virtual void f() = 0; };"), [])


class Scelta(unittest.TestCase):
    def test_stesso_seme_stessi_mutanti(self):
        mutanti = m.mutanti_del_testo("esempio.cpp", ESEMPIO)
        self.assertGreater(len(mutanti), 20)
        a = m.scegli(mutanti, 10, 64)
        self.assertEqual(a, m.scegli(list(mutanti), 10, 64))
        self.assertEqual(len(a), 10)
        self.assertEqual(a, sorted(a, key=mutanti.index))  # in the file's order
        self.assertNotEqual(a, m.scegli(mutanti, 10, 65))
        self.assertEqual(m.scegli(mutanti, len(mutanti), 1), mutanti)
        self.assertEqual(m.scegli(mutanti, None, 1), mutanti)


class Differenze(unittest.TestCase):
    def test_righe_cambiate(self):
        diff = """diff --git a/a.cpp b/a.cpp
--- a/a.cpp
+++ b/a.cpp
@@ -3 +3 @@ int f()
-    return 1;
+    return 2;
@@ -10,0 +11,3 @@ void g()
+x();
+y();
+z();
@@ -20,2 +22,0 @@
-gone();
-gone();
diff --git a/nuovo.h b/nuovo.h
new file mode 100644
--- /dev/null
+++ b/nuovo.h
@@ -0,0 +1,2 @@
+#pragma once
+int h();
diff --git a/tolto.cpp b/tolto.cpp
deleted file mode 100644
--- a/tolto.cpp
+++ /dev/null
@@ -1 +0,0 @@
-int k();
"""
        self.assertEqual(m.righe_cambiate(diff), {"a.cpp": {3, 11, 12, 13}, "nuovo.h": {1, 2}})

    def test_uscita_di_ctest(self):
        uscita = """Test project /build
    Start   2: Valuta.Somma
  1/5 Test   #2: Valuta.Somma .............................   Passed    0.06 sec
  2/5 Test #165: Tabella/Cf.Regola/16-byte object <4D-86 F0-83 00-00> ...   Passed    0.09 sec
  3/5 Test   #7: Lenta.Attesa .............................***Timeout  90.01 sec
  4/5 Test   #8: Rotta.Caso ...............................***Exception: SegFault  0.20 sec
  5/5 Test   #9: Saltata.Caso .............................***Skipped   0.01 sec
  6/6 Test  #10: Caduta.Caso ..............................***Failed    1.50 sec
"""
        self.assertEqual(m.leggi_uscita(uscita), {
            2: ("Valuta.Somma", "passata", 0.06), 165: ("Tabella/Cf.Regola/16-byte object <4D-86 F0-83 00-00>",
                                                          "passata", 0.09),
            7: ("Lenta.Attesa", "tempo scaduto", 90.01), 8: ("Rotta.Caso", "fallita", 0.2),
            9: ("Saltata.Caso", "passata", 0.01), 10: ("Caduta.Caso", "fallita", 1.5)})

    def test_file_del_programma(self):
        for percorso, atteso in [("archive/Archivio.cpp", True), ("platform/vb/Valuta.h", True),
                                 ("tests/archive/ArchivioTest.cpp", False), ("tests/fuzz/Ini.cpp", False),
                                 ("tests/shell/AvvioBenchmark.cpp", False), ("scripts/mutazioni.py", False),
                                 ("README.md", False), ("resources/x.html", False)]:
            self.assertEqual(m.file_del_programma(percorso), atteso, percorso)

    def test_cartella_delle_prove_vicine(self):
        programmi = {"bin/test_maintenance_CopiaTest", "bin/test_platform_vb_ValutaTest", "bin/test_platform_os_X",
                     "bin/bench_platform_vb_Y", "bin/test_shell_Z"}
        self.assertEqual(m.vicine("platform/vb/Valuta.cpp", programmi),
                         {"bin/test_platform_vb_ValutaTest", "bin/bench_platform_vb_Y"})
        self.assertEqual(m.vicine("maintenance/copie/Copia.cpp", programmi), {"bin/test_maintenance_CopiaTest"})
        self.assertEqual(m.vicine("company/Azienda.cpp", programmi), set())


class ProgrammaAvviato(unittest.TestCase):
    def test_ogni_prova_che_avvia_il_programma_e_in_tabella(self):
        # A test source that names the built program starts it: its test program must be in the
        # table, or a fault in a library the program loads would not run it.
        radice = os.path.dirname(QUI)
        trovati = 0
        for sorgente in glob.glob(os.path.join(radice, "tests", "**", "*.cpp"), recursive=True):
            nome = os.path.basename(sorgente)[:-4]
            if not nome.endswith(("Test", "Schermo", "Benchmark")):
                continue  # a helper linked into test programs, not a program of its own
            with open(sorgente, encoding="utf-8", errors="replace") as f:
                testo = f.read()
            if '"/../bin/corvane"' not in testo and "CORVANE_PROGRAMMA)" not in testo:
                continue
            cartella = os.path.relpath(os.path.dirname(sorgente), os.path.join(radice, "tests"))
            programma = "%s_%s_%s" % ("bench" if nome.endswith("Benchmark") else "test",
                                      cartella.replace("/", "_"), nome)
            self.assertTrue(m.avvia_il_programma("bin/" + programma), programma)
            trovati += 1
        self.assertGreater(trovati, 5)


# ---------------------------------------------------------------------------------------------
# One whole run on a project made here: a library with three functions, a test program that
# checks two of them, registered with CTest, built with CMake and Ninja.

LIBRERIA = """int somma(int a, int b) { return a + b; }
int doppio(int a) { return a * 2; }
int mai_provata(int a) { return a - 1; }
"""
PROVA = """#include <cstdlib>
int somma(int a, int b);
int doppio(int a);
int main() {
    if (std::getenv("PROVA_CADE")) return 1;
    return somma(2, 3) == 5 && doppio(4) == 8 ? 0 : 1;
}
"""
CMAKE = """cmake_minimum_required(VERSION 3.20)
project(piccolo CXX)
option(CORVANE_TESTS "" ON)
enable_testing()
set(CMAKE_RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin)
add_library(calcolo STATIC calcolo/Calcolo.cpp)
add_executable(test_calcolo_CalcoloTest tests/calcolo/CalcoloTest.cpp)
target_link_libraries(test_calcolo_CalcoloTest PRIVATE calcolo)
add_test(NAME CalcoloTest COMMAND test_calcolo_CalcoloTest)
"""


@unittest.skipUnless(shutil.which("cmake") and shutil.which("ninja") and shutil.which("git"),
                     "servono cmake, ninja e git")
class GiroIntero(unittest.TestCase):
    def setUp(self):
        self.cartella = tempfile.mkdtemp(prefix="mutazioni-")
        self.addCleanup(shutil.rmtree, self.cartella, True)
        for percorso, testo in [("CMakeLists.txt", CMAKE), (".gitignore", "build/\n"),
                                ("calcolo/Calcolo.cpp", "int x;\n"),
                                ("tests/calcolo/CalcoloTest.cpp", PROVA)]:
            self.scrivi(percorso, testo)
        self.git("init", "-q")
        self.git("add", ".")
        self.git("-c", "user.name=p", "-c", "user.email=p@p", "commit", "-q", "-m", "base")
        self.scrivi("calcolo/Calcolo.cpp", LIBRERIA)  # the change, not committed
        self.build = os.path.join(self.cartella, "build")
        subprocess.run(["cmake", "-S", self.cartella, "-B", self.build, "-G", "Ninja"], check=True,
                       capture_output=True)

    def scrivi(self, percorso, testo):
        assoluto = os.path.join(self.cartella, percorso)
        os.makedirs(os.path.dirname(assoluto), exist_ok=True)
        with open(assoluto, "w", encoding="utf-8") as f:
            f.write(testo)

    def git(self, *argomenti):
        subprocess.run(["git"] + list(argomenti), cwd=self.cartella, check=True, capture_output=True)

    def mutazioni(self, *argomenti, ambiente=None, **opzioni):
        return subprocess.Popen([sys.executable, SCRIPT, "--base", "HEAD", "--jobs", "2"] + list(argomenti),
                                cwd=self.cartella, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True,
                                env=dict(os.environ, **(ambiente or {})), **opzioni)

    def libreria(self):
        with open(os.path.join(self.cartella, "calcolo/Calcolo.cpp"), encoding="utf-8") as f:
            return f.read()

    def test_uccisi_sopravvissuti_e_file_rimesso(self):
        p = self.mutazioni()
        uscita, _ = p.communicate(timeout=600)
        self.assertEqual(p.returncode, 0, uscita)
        righe = uscita.splitlines()
        esiti = {}
        for r in righe:
            mm = re.match(r"^(ucciso|SOPRAVVISSUTO|non compila) calcolo/Calcolo\.cpp:(\d):", r)
            if mm:
                esiti.setdefault(int(mm.group(2)), []).append(mm.group(1))
        # The faults of the two checked functions are killed but for 2 → 3 in "a * 2" (4 * 3 is no
        # 8, so that one dies too); those of the unchecked one survive.
        self.assertEqual(esiti[1], ["ucciso"], uscita)  # "+" → "-"
        self.assertEqual(sorted(esiti[2]), ["ucciso", "ucciso"], uscita)  # "*" → "/", 2 → 3
        self.assertEqual(sorted(esiti[3]), ["SOPRAVVISSUTO", "SOPRAVVISSUTO"], uscita)
        self.assertIn("Punteggio: 3 / 5 = 60,0%", righe)
        self.assertIn("  calcolo/Calcolo.cpp:3: costante 1 → 0: int mai_provata(int a) { return a - 0; }", righe)
        self.assertEqual(self.libreria(), LIBRERIA)
        with open(os.path.join(self.build, "mutazioni.txt"), encoding="utf-8") as f:
            self.assertEqual(f.read().splitlines(), righe)
        # The build folder holds the original again: its test passes without building.
        prova = subprocess.run(["ctest"], cwd=self.build, capture_output=True, text=True)
        self.assertEqual(prova.returncode, 0, prova.stdout)
        ninja = subprocess.run(["ninja", "-C", self.build, "-n"], capture_output=True, text=True)
        self.assertIn("no work to do", ninja.stdout)

    def test_sigterm_rimette_il_file(self):
        # The test program sleeps under the fault, so that the signal comes while CTest runs it.
        self.scrivi("tests/calcolo/CalcoloTest.cpp", PROVA.replace(
            "int main() {", "#include <unistd.h>\nint main() {\n    if (somma(1, 1) != 2) sleep(60);"))
        p = self.mutazioni()
        giornale = os.path.join(self.build, "mutazioni", "originale.json")
        limite = time.monotonic() + 300
        while not os.path.exists(giornale) and time.monotonic() < limite and p.poll() is None:
            time.sleep(0.05)
        self.assertTrue(os.path.exists(giornale), p.communicate()[0] if p.poll() is not None else "")
        self.assertNotEqual(self.libreria(), LIBRERIA)  # the fault is in the file now
        time.sleep(1)
        p.send_signal(signal.SIGTERM)
        uscita, _ = p.communicate(timeout=120)
        self.assertEqual(p.returncode, 130, uscita)
        self.assertIn("Interrotto (SIGTERM)", uscita)
        self.assertEqual(self.libreria(), LIBRERIA)
        self.assertFalse(os.path.exists(giornale))

    def test_rifiuta_se_le_prove_cadono_senza_mutazioni(self):
        p = self.mutazioni(ambiente={"PROVA_CADE": "1"})
        uscita, _ = p.communicate(timeout=300)
        self.assertEqual(p.returncode, 2, uscita)
        self.assertIn("senza mutazioni queste prove non passano", uscita)
        self.assertIn("  CalcoloTest", uscita)
        self.assertEqual(self.libreria(), LIBRERIA)

    def test_rifiuta_una_build_che_non_c_e(self):
        p = self.mutazioni("--build", os.path.join(self.cartella, "nessuna"))
        uscita, _ = p.communicate(timeout=60)
        self.assertEqual(p.returncode, 2, uscita)
        self.assertIn("non c'è o non è configurata", uscita)


if __name__ == "__main__":
    unittest.main()
