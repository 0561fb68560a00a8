// Deflating ahead: an entry taken (its deflated data in hand) stays good while more entries are
// added to the deflater and deflated, as happens when the library asks for an entry's figures
// before every file of the archive has been handed over.
#include "platform/zip/DeflatoreAvanti.h"

#include "support/CartellaProva.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <QByteArray>

namespace {

using zipx::interno::Deflato;
using zipx::interno::DeflatoreAvanti;

QByteArray contenuto(int i) {
    return QByteArray("voce ") + QByteArray::number(i) + QByteArray(200 + i, char('a' + i % 26));
}

// The raw deflate stream inflated back.
QByteArray gonfia(const QByteArray& deflato, qint64 dimensione) {
    QByteArray r(qsizetype(dimensione), Qt::Uninitialized);
    z_stream z{};
    if (inflateInit2(&z, -MAX_WBITS) != Z_OK) return {};
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(deflato.constData()));
    z.avail_in = uInt(deflato.size());
    z.next_out = reinterpret_cast<Bytef*>(r.data());
    z.avail_out = uInt(r.size());
    const int esito = inflate(&z, Z_FINISH);
    inflateEnd(&z);
    return esito == Z_STREAM_END ? r : QByteArray();
}

TEST(DeflatoreAvanti, UnaVocePresaRestaValidaMentreSeNeAggiungonoAltre) {
    CartellaProva cartella;
    DeflatoreAvanti deflatore(6);
    const auto aggiungi = [&](int i) {
        const QString file = cartella.scrivi(QStringLiteral("f%1.txt").arg(i), contenuto(i));
        return deflatore.Aggiungi(file, contenuto(i).size());
    };
    const int prima = aggiungi(0);
    const Deflato& presa = deflatore.Prendi(prima);
    ASSERT_FALSE(presa.fallito);
    // Far more entries than the deflater first had room for, each deflated in turn.
    for (int i = 1; i <= 300; ++i) {
        const int n = aggiungi(i);
        const Deflato& altra = deflatore.Prendi(n);
        ASSERT_FALSE(altra.fallito) << i;
        EXPECT_EQ(gonfia(altra.dati, altra.dimensione), contenuto(i)) << i;
    }
    EXPECT_EQ(presa.dimensione, contenuto(0).size());
    EXPECT_EQ(gonfia(presa.dati, presa.dimensione), contenuto(0));
    EXPECT_EQ(presa.crc, quint32(crc32(0, reinterpret_cast<const Bytef*>(contenuto(0).constData()),
                                       uInt(contenuto(0).size()))));
}

}  // namespace
