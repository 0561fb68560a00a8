/*
 * Finds out whether rows changed between a window's read and its save, by comparing SHA-256
 * digests of them. A mismatch found by Verifica leaves the save as a vb::Errore numbered
 * kModificatoAltrove; Salva picks it out by that number and asks the user, while other errors go
 * back to the window as they are.
 */
#include "archive/ModificheAltrove.h"

#include "platform/vb/MsgBox.h"

#include <QCryptographicHash>

namespace ModificheAltrove {

QByteArray Impronta(db::Connessione& c, const QList<Lettura>& letture) {
    QCryptographicHash h(QCryptographicHash::Sha256);
    for (const Lettura& l : letture) {
        db::Recordset rs;
        rs.Open(l.sql, c.shared_from_this(), db::adOpenStatic, db::adLockReadOnly, l.parametri);
        // Rows are hashed in the order they come, so a statement that can give several needs a
        // fixed order: the same rows in another order make another fingerprint.
        for (; !rs.Eof(); rs.MoveNext()) {
            for (int i = 0; i < rs.FieldCount(); ++i) {
                const vb::Variante v = rs.Value(i);
                // The kind goes before the value so that a null and an empty text differ.
                h.addData(QByteArray::number(int(v.tipo())) + ':');
                h.addData(v.tipo() == vb::TipoVariante::Binario ? v.bytes() : v.testo().toUtf8());
                h.addData("\x1f");
            }
            // Marks the end of a row: without it, one row of two fields and two rows of one field
            // would hash alike.
            h.addData("\x1e");
        }
        h.addData("\x1d");
    }
    return h.result();
}

void Verifica(db::Connessione& c, const Controllo& controllo, const std::optional<QByteArray>& letta) {
    if (!letta) return;
    // A write that changes nothing takes the write lock: from here no other connection can
    // commit, so what is read now stays so up to this save's commit.
    c.EseguiNativo(QStringLiteral("UPDATE QDVersione SET Versione = Versione WHERE 0"));
    if (Impronta(c, controllo.letture) != *letta) throw vb::Errore(kModificatoAltrove, controllo.messaggio);
}

void Riscrivi(db::Connessione& c, const Controllo& controllo, const std::optional<QByteArray>& letta,
              const std::function<void()>& scrivi, QByteArray* scritta) {
    Verifica(c, controllo, letta);
    scrivi();
    // What this save wrote, read before anyone else can commit.
    if (scritta) *scritta = Impronta(c, controllo.letture);
}

Scelta Domanda(const QString& messaggio, const QString& cosa, const QString& titolo, QWidget* genitore) {
    const int r = vb::MsgBox(
        messaggio +
            QStringLiteral("\n\nSì: salvare %1 di questa finestra, sostituendo quelli salvati dall'altra "
                           "postazione.\nNo: ricaricare %1 salvati dall'altra postazione; le modifiche "
                           "fatte in questa finestra non vengono salvate.\nAnnulla: non salvare ora; %1 "
                           "di questa finestra restano come sono e nulla è stato salvato.")
                .arg(cosa),
        vb::vbYesNoCancel | vb::vbExclamation | vb::vbDefaultButton3, titolo, genitore);
    return r == vb::vbYes ? Scelta::Sovrascrivi : r == vb::vbNo ? Scelta::Ricarica : Scelta::Mantieni;
}

Esito Salva(const Prova& prova, std::optional<QByteArray>& impronta, const Finestra& f) {
    QByteArray scritta;
    std::optional<vb::Errore> errore = prova(impronta, &scritta);
    if (errore && errore->Number() == kModificatoAltrove) {
        if (f.primaDellaDomanda) f.primaDellaDomanda();
        // The default keeps the window as it is, saving nothing.
        switch (Domanda(errore->Description(), f.cosa, f.titolo, f.genitore)) {
            case Scelta::Mantieni:
                // impronta stays the old one, so the next save is compared with it again.
                return {Stato::Mantenuto};
            case Scelta::Ricarica:
                // Returns before impronta is assigned below, so renewing it along with the data is
                // up to ricarica.
                if (f.ricarica) f.ricarica();
                return {Stato::Ricaricato};
            case Scelta::Sovrascrivi:
                // With no fingerprint Verifica compares nothing. Any error of this second try is
                // reported below without asking again.
                errore = prova(std::nullopt, &scritta);
                break;
        }
    }
    if (errore) return {Stato::NonSalvato, *errore};
    impronta = scritta;
    return {Stato::Salvato};
}

}  // namespace ModificheAltrove
