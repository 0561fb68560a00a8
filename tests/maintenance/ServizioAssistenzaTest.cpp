// The assistance service's own rules, without a window or a server: the protocol of a
// request, the names of the replies the reception takes, the writing of "RICHIESTA.TMP", and the
// progress text of a transfer.
#include "maintenance/assistenza/ProgressoAssistenza.h"
#include "maintenance/assistenza/ProtocolloAssistenza.h"
#include "maintenance/assistenza/RichiestaAssistenza.h"
#include "support/CartellaProva.h"

#include <gtest/gtest.h>
#include <QFile>
#include <QRegularExpression>

namespace {

TEST(ServizioAssistenza, Protocollo) {
    using ProtocolloAssistenza::NuovoProtocollo;
    EXPECT_EQ(NuovoProtocollo(QDateTime(QDate(2024, 1, 31), QTime(12, 34, 56, 789))), "20240131-4529678");
    EXPECT_EQ(NuovoProtocollo(QDateTime(QDate(2024, 2, 1), QTime(0, 0, 0, 9))), "20240201-0");
    EXPECT_EQ(NuovoProtocollo(QDateTime(QDate(2024, 2, 1), QTime(23, 59, 59, 999))), "20240201-8639999");
    const QString adesso = NuovoProtocollo();
    EXPECT_TRUE(QRegularExpression("^\\d{8}-\\d{1,7}$").match(adesso).hasMatch()) << adesso.toStdString();
    EXPECT_TRUE(adesso.startsWith(QDate::currentDate().toString("yyyyMMdd")));
    EXPECT_EQ(ProtocolloAssistenza::NomePacchetto("20240131-1PROVA"), "Corvane-20240131-1PROVA.QDB");
    EXPECT_EQ(ProtocolloAssistenza::NomeTemporaneo("20240131-1"), "_Corvane-20240131-1.TMP");
    EXPECT_TRUE(ProtocolloAssistenza::DiProva("20240131-1PROVA"));
    EXPECT_FALSE(ProtocolloAssistenza::DiProva("20240131-1prova"));
}

TEST(ServizioAssistenza, NomiDelleRisposte) {
    const struct {
        const char* nome;
        const char* protocollo;  // nullptr: not a reply
    } casi[] = {
        {"Corvane-20240131-4512300.QDB", "20240131-4512300"},
        {"corvane-20240131-1prova.qdb", "20240131-1PROVA"},
        {"CORVANE-20240131-45123,5.QDB", "20240131-45123,5"},
        {"Corvane-20240131-12345678.QDB", "20240131-12345678"},
        {"__Corvane-20240131-1.QDB", nullptr},        // already received
        {"_Corvane-20240131-1.TMP", nullptr},         // a request being uploaded
        {"Corvane-20240131-123456789.QDB", nullptr},  // nine digits
        {"Corvane-2024013-1.QDB", nullptr},
        {"Corvane-20240131-.QDB", nullptr},
        {"Corvane-20240131-1'.QDB", nullptr},
        {"Corvane-20240131-1 OR 1=1.QDB", nullptr},
        {"Corvane-20240131-1/../x.QDB", nullptr},
        {"Corvane-20240131-1.QDB.tmp", nullptr},
        {"Corvane-20240131-1PROVAPROVA.QDB", nullptr},
        {"Altro-20240131-1.QDB", nullptr},
    };
    for (const auto& c : casi) {
        const QString nome = QString::fromLatin1(c.nome);
        EXPECT_EQ(ProtocolloAssistenza::NomeRisposta(nome), c.protocollo != nullptr) << c.nome;
        if (c.protocollo) {
            EXPECT_EQ(ProtocolloAssistenza::ProtocolloRisposta(nome), c.protocollo) << c.nome;
        }
    }
}

TEST(ServizioAssistenza, FileDellaRichiesta) {
    // The file holds the request text whole (its bytes are TestoRichiesta's); a folder that is
    // not there is told with its cause.
    CartellaProva prova;
    const QString file = prova.file("RICHIESTA.TMP");
    QString errore;
    ASSERT_TRUE(RichiestaAssistenza::Scrivi(file, "Prova", "Riga1\nRiga2", &errore)) << errore.toStdString();
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("OGGETTO:\r\nProva\r\nDESCRIZIONE:\r\nRiga1\r\nRiga2"));
    EXPECT_FALSE(RichiestaAssistenza::Scrivi(prova.file("manca/RICHIESTA.TMP"), "a", "b", &errore));
    EXPECT_FALSE(errore.isEmpty());
}

TEST(ServizioAssistenza, TestoDelProgresso) {
    const struct {
        qint64 byte, massimo, tag;
        double secondi;
        qint64 valore;
        const char* testo;
    } casi[] = {
        // A reception (tag 0): half of 60,000 bytes after 10 s.
        {30000, 60000, 0, 10, 30000, "50% (2,9 Kb/Sec) 29 Kb, 10 sec"},
        // No time yet, no byte yet, no maximum: what divides by them is left out.
        {30000, 60000, 0, 0, 30000, "50% 29 Kb"},
        {0, 60000, 0, 3, 0, "0% 59 Kb"},
        {30000, 0, 0, 10, 30000, "(2,9 Kb/Sec)"},
        // A send (tag 2000): the bytes are the transfer's own; the value counts the steps.
        {1000, 10000, 2000, 2, 3000, "10% (0,5 Kb/Sec) 9 Kb"},
        // The bytes received before count in a reception.
        {1000, 10000, 4000, 2, 5000, "50% (2,4 Kb/Sec) 5 Kb"},
        {1000, 100000, 2000, 10, 3000, "1% (0,1 Kb/Sec) 97 Kb, 16 min 30 sec"},
        // Seconds left rounded halves to even: 2.5 gives 2, 3.5 gives 4.
        {4000, 5000, 2000, 10, 6000, "80% (0,4 Kb/Sec) 1 Kb, 2 sec"},
        {2000, 2700, 2000, 10, 4000, "74% (0,2 Kb/Sec) 1 Kb, 4 sec"},
        // Within the first 5 seconds no time left is told.
        {1000, 10000, 2000, 5, 3000, "10% (0,2 Kb/Sec) 9 Kb"},
        {12288000, 24576000, 2000, 20, 12290000, "50% (600,0 Kb/Sec) 12.000 Kb, 20 sec"},
    };
    for (const auto& c : casi) {
        const auto p = ProgressoAssistenza::Calcola(c.byte, c.massimo, c.tag, c.secondi);
        EXPECT_EQ(p.testo, QString::fromUtf8(c.testo)) << c.byte << "/" << c.massimo << " tag " << c.tag;
        EXPECT_EQ(p.valore, c.valore) << c.byte << "/" << c.massimo << " tag " << c.tag;
    }
}

}  // namespace
