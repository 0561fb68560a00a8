// Who is alive, walked over the product of what decides it: the holder's machine id (this one,
// another, none named), its boot, what the reader sees of its process (alive, ended, not seen:
// another PID namespace), the reader's wall clock (steady, or stepped an hour ahead or back between
// two looks a second apart), the holder itself (alive and renewing, dead, alive with its renewals
// stuck) and its lock (seen or not), for a company's mark and for a journal, each through the
// program's seams (identity files, process visibility, the two clocks). The expected outcome of
// every look comes from a small model written here: a live holder is never judged gone nor offered
// for removal; one that stopped is offered once this reader has seen it unchanged for the lease,
// at the latest a renewal after that; what the reader is told says what it knows at that look.
#include "platform/os/Proprietario.h"
#include "platform/vb/MsgBox.h"
#include "support/CartellaProva.h"
#include "support/IdentitaDiProva.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>
#include <QDir>
#include <QFile>
#include <iostream>
#include <map>

namespace {

enum class Id { Stesso, Altro, Mancante };
enum class Avvio { Stesso, Altro };
enum class Processo { VistoVivo, VistoFinito, NonVisto };
enum class Passo { Fermo, Avanti, Indietro };
enum class Titolare { Vivo, Morto, Bloccato };
enum class Blocco { Visto, NonVisto };

struct Riga {
    Id id;
    Avvio avvio;
    Processo processo;
    Passo passo;
    Titolare titolare;
    Blocco blocco;
    bool diario;

    std::string Nome() const {
        static const char* ids[] = {"id uguale", "altro id", "nessun id"};
        static const char* avvii[] = {"stesso avvio", "altro avvio"};
        static const char* processi[] = {"processo visto vivo", "processo visto finito",
                                         "processo non visto"};
        static const char* passi[] = {"orologio fermo", "orologio avanti di un'ora",
                                      "orologio indietro di un'ora"};
        static const char* titolari[] = {"vivo che rinnova", "morto", "vivo coi rinnovi bloccati"};
        static const char* blocchi[] = {"blocco visto", "blocco non visto"};
        return std::string(diario ? "diario" : "segno") + ", " + ids[int(id)] + ", " + avvii[int(avvio)] +
               ", " + processi[int(processo)] + ", " + passi[int(passo)] + ", " + titolari[int(titolare)] +
               ", " + blocchi[int(blocco)];
    }
};

// The reader: machine m1, boot b1, PID namespace kSpazio, where process 101 runs and 202 has ended.
const QByteArray kSpazio = "9:1001", kAltroSpazio = "9:2002";
constexpr qint64 kPidVivo = 101, kPidFinito = 202, kPidIgnoto = 303;

// ---- The model ----

// The lines name a process of the reader's own namespace (an earlier version, naming no machine,
// names no namespace either).
bool processoDelLettore(const Riga& r) {
    return r.id == Id::Stesso && r.avvio == Avvio::Stesso && r.processo != Processo::NonVisto;
}

// What can be: a lock is a live process's (and a journal holds none); a process of the reader's
// namespace seen alive is the holder, alive; one seen ended is the holder, dead.
bool possibile(const Riga& r) {
    if (r.blocco == Blocco::Visto && (r.diario || r.titolare == Titolare::Morto)) return false;
    if (!processoDelLettore(r)) return true;
    return r.processo == Processo::VistoVivo ? r.titolare != Titolare::Morto : r.titolare == Titolare::Morto;
}

enum class Modo { SubitoVivo, SubitoFinito, DaiRinnovi };

Modo modo(const Riga& r) {
    if (r.blocco == Blocco::Visto) return Modo::SubitoVivo;
    if (processoDelLettore(r))
        return r.processo == Processo::VistoVivo ? Modo::SubitoVivo : Modo::SubitoFinito;
    return Modo::DaiRinnovi;
}

// ---- The holder's files ----

QByteArray righeProprietario(const Riga& r) {
    const qint64 pid = r.processo == Processo::VistoVivo     ? kPidVivo
                       : r.processo == Processo::VistoFinito ? kPidFinito
                       : r.id == Id::Mancante                ? kPidIgnoto
                                              : kPidVivo;  // a number alive here, of another namespace
    QByteArray t = "processo=" + QByteArray::number(pid) +
                   "\navvio=7\nhost=pc-2\nboot=" + (r.avvio == Avvio::Stesso ? "b1" : "b2") + '\n';
    if (r.id != Id::Mancante)
        t += "macchina=" + DigestDi(IdDiProva(r.id == Id::Stesso ? "m1" : "m2")) +
             "\nprocessi=" + (r.processo == Processo::NonVisto ? kAltroSpazio : kSpazio) + '\n';
    return t;
}

constexpr long long kByte = 4242;

QByteArray testo(const Riga& r, quint64 rinnovo) {
    if (r.diario)
        return "rinnovo=" + QByteArray::number(rinnovo).rightJustified(10, '0') +
               "\noperazione=eliminazione\nazienda=DEMO\n" + righeProprietario(r);
    return "InUso\npostazione=pc-2\nutente=mario\ndal=2025-03-12T09:15:00Z\n" + righeProprietario(r) +
           "byte=" + QByteArray::number(kByte) + "\nrinnovo=" + QByteArray::number(rinnovo) + '\n';
}

QByteArray leggi(const QString& percorso) {
    QFile f(percorso);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void scrivi(const QString& percorso, const QByteArray& t) {
    QFile f(percorso);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(f.write(t), t.size());
}

// The lock a live holder keeps on its byte of the marks' range (32 GiB on, one byte each), taken
// here by an open file of its own.
int blocca(const QString& archivio) {
    const int fd = ::open(QFile::encodeName(archivio).constData(), O_RDONLY | O_CLOEXEC);
    struct flock z {};
    z.l_type = F_RDLCK;
    z.l_whence = SEEK_SET;
    z.l_start = off_t(0x7FFF0000) * 16 + kByte;
    z.l_len = 1;
    EXPECT_EQ(::fcntl(fd, F_OFD_SETLK, &z), 0);
    return fd;
}

class ChiEVivo : public ::testing::Test {
  protected:
    void SetUp() override {
        // The clone told once a row (the rows that renew with this machine's id and another boot).
        intercetta_ = vb::ImpostaIntercettaMsgBox([this](const QString& testo, int, const QString&) {
            detti_ << testo;
            return int(vb::vbOK);
        });
        os::ImpostaOrologioPerProve([this] { return parete_; }, [this] { return avvioMs_; });
        os::ImpostaProcessiPerProve(kSpazio, [](qint64 pid, const QByteArray&) {
            return pid == kPidVivo     ? os::Processo::Vivo
                   : pid == kPidFinito ? os::Processo::Finito
                                       : os::Processo::NonVisto;
        });
    }
    void TearDown() override {
        vb::ImpostaIntercettaMsgBox(intercetta_);
        os::ImpostaProcessiPerProve({}, {});
        os::ImpostaIdentitaPerProve({}, {});
        os::ImpostaOrologioPerProve({});
    }
    void Lettore() {
        os::ImpostaIdentitaPerProve(prova.scrivi("id/machine-id", IdDiProva("m1") + '\n'),
                                    prova.scrivi("id/boot-id", "b1\n"));
    }
    // One row: the looks at 0 and 1 s (the wall clock stepped between them), then one a renewal
    // apart until a renewal past the lease. The first look that differs from the model, or empty.
    std::string Percorri(const Riga& r, int n) {
        Lettore();
        const QString cartella = prova.file(QStringLiteral("r%1/").arg(n));
        QDir().mkpath(cartella);
        const QString archivio = cartella + "DatiGenerali.mdb";
        scrivi(archivio, "archivio");
        const QString file =
            r.diario ? cartella + ".DEMO.eliminazione" : archivio + ".InUso.pc-2.101-abcd-0001";
        quint64 rinnovo = 1;
        scrivi(file, testo(r, rinnovo));
        const int blocco = r.blocco == Blocco::Visto ? blocca(archivio) : -1;
        const qint64 periodo = os::RinnovoMillisecondi(), locazione = os::LocazioneSecondi() * 1000LL;
        const qint64 inizio = avvioMs_;
        qint64 cambiato = inizio;
        std::string errore;
        for (int sguardo = 0;; ++sguardo) {
            const qint64 t = sguardo == 0 ? 0 : 1000 + (sguardo - 1) * periodo;
            if (t > locazione + periodo) break;
            if (sguardo == 1) {
                avvioMs_ = inizio + 1000;
                parete_ += 1 + (r.passo == Passo::Avanti ? 3600 : r.passo == Passo::Indietro ? -3600 : 0);
            } else if (sguardo > 1) {
                avvioMs_ += periodo;
                parete_ += periodo / 1000;
                if (r.titolare == Titolare::Vivo) {
                    scrivi(file, testo(r, ++rinnovo));
                    cambiato = avvioMs_;
                }
            }
            errore = Guarda(r, file, archivio, sguardo, avvioMs_ - cambiato, avvioMs_ - inizio);
            if (!errore.empty() || modo(r) == Modo::SubitoFinito) break;
        }
        if (blocco >= 0) ::close(blocco);
        // The clone: this machine's id and another boot, seen renewed while this boot runs (its
        // lock, seen or not, only says it is alive).
        const bool clone = r.id == Id::Stesso && r.avvio == Avvio::Altro && r.titolare == Titolare::Vivo;
        if (errore.empty() && detti_.size() != (clone ? 1 : 0))
            errore = "alla fine: clonazione detta " + std::to_string(detti_.size()) + " volte";
        detti_.clear();
        return errore;
    }
    // One look, against the model: fermo, how long the bytes have been as they are.
    std::string Guarda(const Riga& r, const QString& file, const QString& archivio, int sguardo, qint64 fermo,
                       qint64 trascorso) {
        const std::string dove =
            "sguardo " + std::to_string(sguardo) + " (" + std::to_string(trascorso / 1000) + " s): ";
        const Modo m = modo(r);
        const qint64 locazione = os::LocazioneSecondi() * 1000LL, periodo = os::RinnovoMillisecondi();
        const bool ferma = m == Modo::DaiRinnovi && fermo >= locazione;
        if (r.diario) {
            const os::Vita v = os::Giudica(file, leggi(file)).vita;
            const os::Vita attesa = m == Modo::SubitoFinito ? os::Vita::Finita
                                    : ferma                 ? os::Vita::Ferma
                                                            : os::Vita::Viva;
            if (v != attesa)
                return dove + (v == os::Vita::Viva ? "giudicato vivo" : "giudicato finito o fermo") +
                       ", atteso " + (attesa == os::Vita::Viva ? "vivo" : "finito o fermo");
            return {};
        }
        const std::optional<os::UsoAltrui> uso = os::UsoAltrove(archivio);
        if (m == Modo::SubitoFinito)
            return !uso && !QFile::exists(file) ? std::string()
                                                : dove + "il segno di un processo finito resta";
        if (!uso || !QFile::exists(file)) return dove + "il segno di chi lavora è stato tolto";
        if (uso->certo == ferma)
            return dove +
                   (ferma ? "non offerto da togliere dopo la locazione" : "offerto da togliere da vivo");
        const bool subito = m == Modo::SubitoVivo;
        const bool mancato = !subito && fermo * 2 >= periodo * 3;
        const bool altroAvvio = !subito && r.id == Id::Stesso && r.avvio == Avvio::Altro;
        if (uso->rinnovato == mancato) return dove + "rinnovo mancato detto male";
        if (uso->vistoRinnovare != (subito || (r.titolare == Titolare::Vivo && sguardo >= 2)))
            return dove + "rinnovo visto detto male";
        if (uso->altroAvvio != altroAvvio || uso->primaDelRiavvio != (altroAvvio && mancato))
            return dove + "questa macchina prima del riavvio detto male";
        if (uso->postazione != "pc-2" || uso->utente != "mario") return dove + "postazione o utente";
        if (!subito &&
            uso->libera != QDateTime::fromSecsSinceEpoch(parete_ - fermo / 1000 + locazione / 1000))
            return dove + "quando si potrà togliere detto male: " + uso->libera.toString().toStdString();
        return {};
    }

    CartellaProva prova;
    vb::IntercettaMsgBox intercetta_;
    QStringList detti_;
    qint64 parete_ = 1'750'000'000;
    qint64 avvioMs_ = 5'000'000;
};

TEST_F(ChiEVivo, TabellaDalleDimensioni) {
    std::vector<Riga> righe;
    int impossibili = 0;
    for (const bool diario : {false, true})
        for (const Id id : {Id::Stesso, Id::Altro, Id::Mancante})
            for (const Avvio avvio : {Avvio::Stesso, Avvio::Altro})
                for (const Processo p : {Processo::VistoVivo, Processo::VistoFinito, Processo::NonVisto})
                    for (const Passo passo : {Passo::Fermo, Passo::Avanti, Passo::Indietro})
                        for (const Titolare t : {Titolare::Vivo, Titolare::Morto, Titolare::Bloccato})
                            for (const Blocco b : {Blocco::Visto, Blocco::NonVisto}) {
                                const Riga r{id, avvio, p, passo, t, b, diario};
                                if (possibile(r))
                                    righe.push_back(r);
                                else
                                    ++impossibili;
                            }
    std::map<std::string, int> esiti;
    int sbagliate = 0;
    for (size_t i = 0; i < righe.size(); ++i) {
        const std::string e = Percorri(righe[i], int(i));
        EXPECT_EQ(e, "") << righe[i].Nome();
        if (!e.empty()) ++sbagliate;
        ++esiti[e.empty() ? std::string("come il modello") : e.substr(e.find(": ") + 2)];
    }
    std::cout << "Tabella: " << righe.size() << " righe possibili (" << impossibili << " impossibili), "
              << sbagliate << " diverse dal modello\n";
    for (const auto& [esito, n] : esiti) std::cout << "  " << n << "  " << esito << '\n';
}

// A process of this very namespace that this reader cannot look at (a /proc of another
// namespace, where its start cannot be compared): not taken for ended, its mark judged by its
// renewals like any other.
TEST_F(ChiEVivo, UnProcessoCheNonSiPuoGuardareNonEFinito) {
    os::ImpostaProcessiPerProve(kSpazio, [](qint64, const QByteArray&) { return os::Processo::NonVisto; });
    Lettore();
    const QString archivio = prova.scrivi("DatiGenerali.mdb", "archivio");
    const QString segno = archivio + ".InUso.pc-2.101-abcd-0001";
    scrivi(segno, testo({Id::Stesso, Avvio::Stesso, Processo::VistoVivo, Passo::Fermo, Titolare::Vivo,
                         Blocco::NonVisto, false},
                        1));
    auto uso = os::UsoAltrove(archivio);
    ASSERT_TRUE(uso);
    EXPECT_TRUE(uso->certo && !uso->vistoRinnovare) << "at the first look, by its renewals";
    avvioMs_ += os::LocazioneSecondi() * 1000LL;
    uso = os::UsoAltrove(archivio);
    ASSERT_TRUE(uso);
    EXPECT_FALSE(uso->certo) << "unchanged for the lease: offered, not removed";
    EXPECT_TRUE(QFile::exists(segno));
}

}  // namespace
