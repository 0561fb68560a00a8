#include "archive/ModificheAltrove.h"

#include "platform/vb/IgnoraErrori.h"
#include "platform/vb/MsgBox.h"
#include "platform/vb/PassiPerProve.h"

#include <QCryptographicHash>

namespace ModificheAltrove {

QByteArray Impronta(db::Connessione& c, const QList<Lettura>& letture) {
    QCryptographicHash h(QCryptographicHash::Sha256);
    for (const Lettura& l : letture) {
        db::Recordset rs;
        rs.Open(l.sql, c.shared_from_this(), db::adOpenStatic, db::adLockReadOnly, l.parametri);
        for (; !rs.Eof(); rs.MoveNext()) {
            for (int i = 0; i < rs.FieldCount(); ++i) {
                const vb::Variante v = rs.Value(i);
                h.addData(QByteArray::number(int(v.tipo())) + ':');
                h.addData(v.tipo() == vb::TipoVariante::Binario ? v.bytes() : v.testo().toUtf8());
                h.addData("\x1f");
            }
            h.addData("\x1e");
        }
        h.addData("\x1d");
    }
    return h.result();
}

void Verifica(db::Connessione& c, const Controllo& controllo, const std::optional<QByteArray>& letta) {
    // A write that changes nothing takes the write lock: from here no other connection can
    // commit, so what is read now stays so up to this save's commit.
    c.EseguiNativo(QStringLiteral("UPDATE QDVersione SET Versione = Versione WHERE 0"));
    if (!letta || Impronta(c, controllo.letture) == *letta) return;
    QString differenze;
    if (controllo.differenze)
        vb::IgnoraErrori("the refusal is told without the list of what differs",
                         [&] { differenze = controllo.differenze(); });
    throw vb::Errore(kModificatoAltrove, controllo.messaggio + differenze);
}

void Riscrivi(db::Connessione& c, const Controllo& controllo, const std::optional<QByteArray>& letta,
              const std::function<void()>& scrivi, QByteArray* scritta) {
    Verifica(c, controllo, letta);
    scrivi();
    // What this save wrote, read before anyone else can commit.
    if (scritta) *scritta = Impronta(c, controllo.letture);
}

void DopoLaConferma() {
    vb::IgnoraErrori("the save is committed: a fault of the test step changes nothing",
                     [] { vb::PassoPerProve(QStringLiteral("dopo la conferma: impronta")); });
}

QString ElencoDifferenze(const QStringList& entrambe, const QStringList& altrove) {
    const QStringList& voci = entrambe.isEmpty() ? altrove : entrambe;
    if (voci.isEmpty()) return {};
    constexpr int kMassimo = 10;
    QString r = entrambe.isEmpty()
                    ? QStringLiteral("\n\nDati modificati dall'altra postazione:")
                    : QStringLiteral("\n\nDati modificati sia in questa finestra sia dall'altra postazione:");
    for (int i = 0; i < voci.size() && i < kMassimo; ++i) r += QStringLiteral("\n- ") + voci[i];
    if (voci.size() > kMassimo) r += QStringLiteral("\n- e altri %1").arg(voci.size() - kMassimo);
    return r;
}

Scelta Domanda(const QString& messaggio, const QString& cosa, const QString& titolo, QWidget* genitore,
               Sovrascrittura sovrascrittura) {
    const QString si =
        sovrascrittura == Sovrascrittura::Tutto
            ? QStringLiteral(
                  "Sì: salvare %1 di questa finestra, sostituendo quelli salvati dall'altra postazione.")
                  .arg(cosa)
            : QStringLiteral(
                  "Sì: salvare solo le modifiche fatte in questa finestra; il resto rimane come "
                  "l'ha salvato l'altra postazione.");
    const int r = vb::MsgBox(
        messaggio + QStringLiteral("\n\n") + si +
            QStringLiteral("\nNo: ricaricare %1 salvati dall'altra postazione; le modifiche fatte in questa "
                           "finestra non vengono salvate.\nAnnulla: non salvare ora; %1 di questa finestra "
                           "restano come sono e nulla è stato salvato.")
                .arg(cosa),
        vb::vbYesNoCancel | vb::vbExclamation | vb::vbDefaultButton3, titolo, genitore);
    return r == vb::vbYes ? Scelta::Sovrascrivi : r == vb::vbNo ? Scelta::Ricarica : Scelta::Mantieni;
}

Esito Salva(const Prova& prova, std::optional<QByteArray>& impronta, const Finestra& f) {
    QByteArray scritta;
    const auto tenta = [&](const std::optional<QByteArray>& letta) -> std::optional<vb::Errore> {
        try {
            return prova(letta, &scritta);
        } catch (const vb::Errore& e) {
            return e;
        }
    };
    std::optional<vb::Errore> errore = tenta(impronta);
    Stato salvato = Stato::Salvato;
    if (errore && errore->Number() == kModificatoAltrove) {
        if (f.primaDellaDomanda) f.primaDellaDomanda();
        // The default keeps the window as it is, saving nothing.
        switch (Domanda(errore->Description(), f.cosa, f.titolo, f.genitore, f.sovrascrittura)) {
            case Scelta::Mantieni:
                return {Stato::Mantenuto};
            case Scelta::Ricarica:
                if (f.ricarica) f.ricarica();
                return {Stato::Ricaricato};
            case Scelta::Sovrascrivi:
                errore = tenta(std::nullopt);
                salvato = Stato::Sovrascritto;
                break;
        }
    }
    if (errore) return {Stato::NonSalvato, *errore};
    impronta = scritta;
    return {salvato};
}

}  // namespace ModificheAltrove
