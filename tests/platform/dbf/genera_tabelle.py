#!/usr/bin/python3
# Writes the dBase III tables of the reader's tests with python3-dbf: one in code page 850,
# one in Windows-1252, each with a deleted record and blank numbers, dates and logicals.
import datetime
import os

import dbf

QUI = os.path.join(os.path.dirname(os.path.abspath(__file__)), "dati")
CAMPI = "CODICE C(10); DENOMI C(40); CAPSOC N(15,2); DATDAL D; COLLEG L; TIPAMM N(1,0)"
RIGHE = {
    "cp850": [("001", "ALFA SRL àèéìòù ÇÑ", 10000.5, datetime.date(2005, 1, 1), True, 1),
              ("b2 ", "  Società  ", None, None, False, 0),
              ("X", "CANCELLATA", 1, datetime.date(2005, 12, 31), None, 3),
              ("Z9", "Ultima ½ °", -12.25, datetime.date(2004, 2, 29), None, 2)],
    "cp1252": [("001", "Perché € „virgolette“", 10000.5, datetime.date(2005, 1, 1), True, 1),
               ("b2 ", "  Società  ", None, None, False, 0),
               ("X", "CANCELLATA", 1, datetime.date(2005, 12, 31), None, 3),
               ("Z9", "Ultima ½ °", -12.25, datetime.date(2004, 2, 29), None, 2)],
}
for codifica, righe in RIGHE.items():
    t = dbf.Table(os.path.join(QUI, "tabella-%s.dbf" % codifica), CAMPI, codepage=codifica,
                  dbf_type="db3")
    t.open(dbf.READ_WRITE)
    for r in righe:
        t.append(r)
    dbf.delete(t[2])
    t.close()
