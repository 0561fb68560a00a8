#!/usr/bin/python3
# Writes the older program's files of the import tests with python3-dbf below the root given
# on the command line: "Zub05/Dit/DITT0.DBF" (code page 850) with its companies and the
# balance rows "Zub05/Dit/001/BI005.DBF" and "Zub05/Dit/alfa/bi005.dbf". With "centesimi" after
# the root, the one company "CENT" instead, whose amounts have cents and whose exact balance
# squares ("Zub05/Dit/CENT/BI005.DBF"). With "--json" and a file after the root, the companies
# that file describes instead: a list of {"codice", "denominazione", "tipbil", "righe"}, each
# row [classe, gruppo, sgrupp, voce, svoce, impatt, imppre, comple], amounts as decimal texts.
# Any other code given after the root adds a company of that code with one balance row.
import datetime
import decimal
import json
import os
import sys

import dbf

radice = sys.argv[1]
if sys.argv[2:3] == ["--json"]:
    with open(sys.argv[3], encoding="utf-8") as f:
        aziende = json.load(f)
    dati = os.path.join(radice, "ZUB05", "DIT")
    os.makedirs(dati, exist_ok=True)
    DITTE = ("CODICE C(10); DENOMI C(60); PARIVA C(16); CODFIS C(16); DATDAL D; DATAL D; "
             "INDIRI C(50); CAP C(5); COMUNE C(30); PROVIN C(2); TELEFO C(20); CAPSOC N(15,2); "
             "CAPVER N(15,2); CIACOM C(20); CCIAA N(10,0); TIPAMM N(1,0); AMMUNI C(40); SCACON D; "
             "COLLEG C(1); SCACOL D; TIPBIL N(1,0)")
    t = dbf.Table(os.path.join(dati, "DITT0.DBF"), DITTE, codepage="cp850", dbf_type="db3")
    t.open(dbf.READ_WRITE)
    BILANCIO = ("CLASSE C(1); GRUPPO C(2); SGRUPP C(4); VOCE C(2); SVOCE C(2); IMPATT N(15,2); "
                "IMPPRE N(15,2); COMPLE C(1)")
    for a in aziende:
        t.append((a["codice"], a["denominazione"], "12345678903", "12345678903",
                  datetime.date(2005, 1, 1), datetime.date(2005, 12, 31), "VIA ROMA 1", "00100",
                  "ROMA", "RM", "", 10000, 10000, "ROMA", 123456, 0, "", None, "", None,
                  a["tipbil"]))
        os.makedirs(os.path.join(dati, a["codice"]), exist_ok=True)
        b = dbf.Table(os.path.join(dati, a["codice"], "BI005.DBF"), BILANCIO, codepage="cp850",
                      dbf_type="db3")
        b.open(dbf.READ_WRITE)
        for r in a["righe"]:
            b.append(tuple(r[:5]) + (decimal.Decimal(r[5]), decimal.Decimal(r[6]), r[7]))
        b.close()
    t.close()
    sys.exit(0)
centesimi = sys.argv[2:] == ["centesimi"]
altra = sys.argv[2] if len(sys.argv) > 2 and not centesimi else None
dati = os.path.join(radice, "Zub05", "Dit")
for cartella in ("CENT",) if centesimi else ("001", "alfa"):
    os.makedirs(os.path.join(dati, cartella), exist_ok=True)

DITTE = ("CODICE C(10); DENOMI C(60); PARIVA C(16); CODFIS C(16); DATDAL D; DATAL D; "
         "INDIRI C(50); CAP C(5); COMUNE C(30); PROVIN C(2); TELEFO C(20); CAPSOC N(15,2); "
         "CAPVER N(15,2); CIACOM C(20); CCIAA N(10,0); TIPAMM N(1,0); AMMUNI C(40); SCACON D; "
         "COLLEG C(1); SCACOL D; TIPBIL N(1,0)")
d = datetime.date
t = dbf.Table(os.path.join(dati, "DITT0.DBF"), DITTE, codepage="cp850", dbf_type="db3")
t.open(dbf.READ_WRITE)
if centesimi:
    t.append(("CENT", "Centesimi & Figli S.r.l.", "11111111111", "11111111111", d(2005, 1, 1),
              d(2005, 12, 31), "VIA DEI CENTESIMI 1", "40100", "BOLOGNA", "BO", "", 10000, 10000,
              "BOLOGNA", 654321, 0, "", None, "", None, 1))
else:
    t.append(("001", "ALFA SRL àè", "RSSMRA80A01H501U", "01234567890", d(2005, 1, 1), d(2005, 12, 31),
              "VIA DEI MILLE 1234567890 1234567890 FINE", "00100", "ROMA", "RM", "06 1234567890",
              None, None, "ROMA", None, 1, "ROSSI MARIO", d(2007, 4, 30), "S", d(2008, 4, 30), 0))
    t.append(("alfa ", "Alfa Nuova Spa", "12345678903", "98765432109", d(2005, 7, 1), d(2006, 6, 30),
              "VIA ROMA 1", "20100", "MILANO", "MI", "02 123", 10000.5, 5000, "MILANO", 123456, 2,
              "BIANCHI", None, "s", None, 1))
    t.append(("../X", "Codice non valido", "", "", d(2005, 1, 1), d(2005, 12, 31),
              "", "", "", "", "", None, None, "", None, 0, "", None, "", None, 0))
    t.append(("NODATE", "Senza date", "", "", None, None,
              "", "", "", "", "", None, None, "", None, 3, "", None, "", None, 0))
if altra:
    os.makedirs(os.path.join(dati, altra), exist_ok=True)
    t.append((altra, "Importata dal DOS", "12345678903", "98765432109", d(2005, 1, 1), d(2005, 12, 31),
              "VIA ROMA 1", "20100", "MILANO", "MI", "02 123", 10000, 10000, "MILANO", 1, 0,
              "BIANCHI", None, "N", None, 1))
t.close()

BILANCIO = ("CLASSE C(1); GRUPPO C(2); SGRUPP C(4); VOCE C(2); SVOCE C(2); IMPATT N(15,2); "
            "IMPPRE N(15,2); COMPLE C(1)")
righe = {
    # Exactly 170,001.00 of assets and of liabilities, and a result of 20,000.50 in both
    # statements; each detail rounded to euros gives 170,001 against 170,002, and 20,000
    # against 20,001. The previous year squares in whole euros.
    "CENT/BI005.DBF": [
        ("0", "B", "II", "1", "", 100000.40, 0, "1"),
        ("0", "C", "II", "1", "a", 49999.80, 0, "1"),
        ("0", "C", "IV", "1", "", 20000.80, 5000, "1"),
        ("1", "A", "I", "", "", 10000, 5000, "1"),
        ("1", "A", "XX", "", "", 20000.50, 0, "1"),
        ("1", "D", "7", "a", "", 140000.50, 0, "1"),
        ("3", "A", "1", "", "", 300000.30, 0, "1"),
        ("3", "B", "7", "", "", 279999.80, 0, "1"),
    ],
} if centesimi else {
    "001/BI005.DBF": [
        ("0", "B", "II", "1", "", 1000.5, 900, "1"),
        ("0", "B", "II", "1", "", 10, 1, "1"),      # same item: summed
        ("0", "B", "III", "1", "", 500, 400, "1"),  # a total: 0 and 0
        ("0", "B", "III", "1", "a", 7, 3, "1"),
        ("0", "B", "II", "2", "", 99, 99, "0"),     # not complete: left out
        ("0", "B", "II", "", "x", 5, 5, "1"),       # AT.B.II..x: no item
        ("0", "b", "ii", "3", "", -12.25, 0, "1"),  # any case
    ],
    "alfa/bi005.dbf": [("0", "B", "I", "1", "", 42, 41, "1")],
}
if altra:
    righe[altra + "/BI005.DBF"] = [("0", "B", "I", "1", "", 5, 4, "1")]
for nome, elenco in righe.items():
    b = dbf.Table(os.path.join(dati, nome), BILANCIO, codepage="cp850", dbf_type="db3")
    b.open(dbf.READ_WRITE)
    for r in elenco:
        b.append(r)
    b.close()
