/*
 * Keeps two lists of closures while the work goes on, undo steps and confirmation steps, and ends
 * by running one of them: Conferma commits the open transactions and runs its list forwards,
 * Annulla runs the other backwards. Calls such as Sposta and Transazione act and register their
 * reverse step. EseguiTuttoONiente drives the whole, from the state recorded by the constructor to
 * the message shown after the undo. The flags confermata_ and annullata_ let only one ending take
 * effect, so the destructor can call Annulla unconditionally.
 */
#include "company/OperazioneAnnullabile.h"

#include "archive/TabellaPercorsi.h"
#include "archive/mDittaInLinea.h"
#include "archive/qdGestioneTabelle.h"
#include "company/DiarioOperazione.h"
#include "company/mFileAzienda.h"
#include "platform/os/CopiaFile.h"
#include "platform/os/File.h"
#include "platform/os/Proprietario.h"
#include "platform/vb/MsgBox.h"
#include "platform/vb/PassiPerProve.h"

#include <QFileInfo>
#include <QtDebug>
#include <cerrno>

namespace {

// A step of the undo or of the confirmation that fails is written to the log: the undo goes
// on with the next step, and the error that made the work fail stays the one reported.
void senzaInterrompere(const char* fase, const std::function<void()>& passo) {
    try {
        passo();
    } catch (const vb::Errore& e) {
        qWarning().noquote() << fase << e.Number() << e.Description();
    } catch (const std::exception& e) {
        qWarning().noquote() << fase << e.what();
    }
}

bool esiste(const QString& percorso) {
    // Trailing slashes go first, so "/dati/x/" is tested as "/dati/x", while "/" alone is kept.
    // The isSymLink test is needed because exists() follows a link and answers false when its
    // target is gone.
    QString p = percorso;
    while (p.size() > 1 && p.endsWith(u'/')) p.chop(1);
    return QFileInfo(p).exists() || QFileInfo(p).isSymLink() || !os::PercorsoReale(p).isEmpty();
}

}  // namespace

// Must run before the work touches the company in line: these values are what the undo puts back.
OperazioneAnnullabile::OperazioneAnnullabile() {
    prima_.codice = mDittaInLinea::CodiceDittaInLinea;
    prima_.esercizio = mDittaInLinea::EsercizioInLinea;
    prima_.aperta = qdGestioneTabelle::EsisteConnessione(QStringLiteral("dbEsercizio"));
    prima_.cartellaDitta = TabellaPercorsi::Voce(TabellaPercorsi::kDittaInLinea);
}

OperazioneAnnullabile::~OperazioneAnnullabile() {
    Annulla();
}

void OperazioneAnnullabile::ImpostaGuastoPerProve(Guasto g) {
    vb::ImpostaGuastoPerProve(std::move(g));
}

void OperazioneAnnullabile::Passo(const QString& nome) {
    vb::PassoPerProve(nome);
}

// The mark is made at the first path and reused by later ones. With no data folder set, the path
// goes on unmarked.
void OperazioneAnnullabile::annota(const QString& percorso) {
    if (!segnoLavoro_) {
        const QString dati = TabellaPercorsi::Voce(TabellaPercorsi::kDati);
        if (dati.isEmpty()) return;
        segnoLavoro_ = std::make_unique<os::Lavoro>(dati + QStringLiteral("DatiStudio.mdb"));
    }
    if (!segnoLavoro_->Messo() || !segnoLavoro_->Annota(percorso))
        throw vb::Errore(70, segnoLavoro_->Errore(), QStringLiteral("Gestione aziende"));
}

// A path already there gets no removal step, so the undo cannot delete what stood before the work.
QString OperazioneAnnullabile::Nuovo(const QString& percorso) {
    if (!esiste(percorso)) {
        annota(percorso);
        annullamento_.push_back([percorso] {
            if (!mFileAzienda::RimuoviAlbero(percorso)) {
                // Saved at once, since building the log line may itself change errno.
                const int numero = errno;
                qWarning().noquote() << "Impossibile rimuovere" << percorso
                                     << os::DescrizioneErroreSistema(numero);
            }
        });
    }
    return percorso;
}

QString OperazioneAnnullabile::Provvisorio(const QString& finale, NomiDiLavoro::Provvisorio motivo) {
    return Nuovo(mFileAzienda::NomeProvvisorio(finale, motivo));
}

QString OperazioneAnnullabile::NuovaCartella(const QString& percorso) {
    // Recorded before it is made, so a creation that fails halfway still has its removal step.
    Nuovo(percorso);
    mFileAzienda::CreaCartella(percorso);
    return percorso;
}

void OperazioneAnnullabile::Sposta(const QString& da, const QString& a) {
    // Named in the work's mark first: a kill in the middle of the rename on a share without the
    // no-replace rename leaves an empty place at a, which the start then knows for this work's.
    annota(a);
    mFileAzienda::RinominaSenzaSostituire(da, a);
    // Registered only after the rename succeeded, as a failed one has nothing to turn back. After
    // Provvisorio, the reverse order matters: the file first returns from its final name to the
    // temporary one, then Nuovo's step removes it there.
    annullamento_.push_back([da, a] { mFileAzienda::RinominaSenzaSostituire(a, da); });
}

void OperazioneAnnullabile::Transazione(const db::ConnessionePtr& connessione) {
    transazioni_.push_back({connessione, std::make_unique<db::Transazione>(*connessione)});
    // The step holds the index, 0 for the first transaction, because a later push_back may move
    // the vector's elements and leave a reference dangling.
    annullamento_.push_back([this, i = transazioni_.size() - 1] { transazioni_[i].transazione.reset(); });
}

std::shared_ptr<DiarioOperazione> OperazioneAnnullabile::Diario(const QString& percorso,
                                                                NomiDiLavoro::Diario tipo,
                                                                const QStringList& righe, FineDiario fine) {
    auto diario = std::make_shared<DiarioOperazione>(percorso, tipo, righe);
    // Reached only if the journal was made; the closures share its ownership, so it lives until
    // both lists are cleared.
    annullamento_.push_back([diario] { diario->Annulla(); });
    if (fine == FineDiario::ConfermaECompleta)
        conferma_.push_back([diario] { diario->ConfermaDopoLaFine(); });
    conferma_.push_back([diario] { diario->Completa(); });
    return diario;
}

void OperazioneAnnullabile::AlAnnullamento(std::function<void()> passo) {
    annullamento_.push_back(std::move(passo));
}

void OperazioneAnnullabile::AllaConferma(std::function<void()> passo) {
    conferma_.push_back(std::move(passo));
}

void OperazioneAnnullabile::ChiudiDitta(bool azzera, bool riapriConMessaggi) {
    // The flags are set before closing, so a failure inside the call still leads to the
    // restoration.
    dittaCambiata_ = true;
    azzeraDopo_ = azzera;
    messaggiDopo_ = riapriConMessaggi;
    mDittaInLinea::ChiudiDitta(azzera);
}

void OperazioneAnnullabile::MettiInLinea(const QString& codiceArg, const QString& esercizioArg) {
    dittaCambiata_ = true;
    mDittaInLinea::ChiudiDitta(false);
    // Whatever of the new company was opened is closed again before its files are removed.
    annullamento_.push_back([] { mDittaInLinea::ChiudiDitta(false); });
    QString codice = codiceArg;
    QString esercizio = esercizioArg;
    mDittaInLinea::ImpostaDittaInLinea(codice, esercizio);
    if (!mDittaInLinea::ApriDitta(false))
        throw vb::Errore(3343,
                         QStringLiteral("Impossibile aprire l'azienda ") + codiceArg +
                             QStringLiteral(", esercizio ") + esercizioArg + u'.',
                         QStringLiteral("Gestione aziende"));
    nuovaInLinea_ = true;
}

void OperazioneAnnullabile::Conferma() {
    if (confermata_ || annullata_) return;
    // A transaction no longer open on its connection is skipped. A commit that raises leaves
    // confermata_ false, so Annulla can still run.
    for (const TransazioneAperta& t : transazioni_)
        if (t.connessione->IsOpen() && t.connessione->InTransazione()) t.transazione->Conferma();
    confermata_ = true;
    annullamento_.clear();
    for (const auto& passo : conferma_) senzaInterrompere("Dopo la conferma:", passo);
    conferma_.clear();
    transazioni_.clear();
    segnoLavoro_.reset();
    // A company closed without azzera and not replaced is reopened; one replaced or cleared on
    // purpose is left so; if none was touched, only the folder entry is reset.
    if (dittaCambiata_ && !nuovaInLinea_ && !azzeraDopo_)
        RipristinaInLinea(messaggiDopo_);
    else if (!dittaCambiata_)
        RipristinaCartellaDitta();
}

void OperazioneAnnullabile::Annulla() {
    if (confermata_ || annullata_) return;
    // Set before the steps run, so the destructor's later call does nothing.
    annullata_ = true;
    // Last first: each step finds the state that its own action left behind.
    for (auto it = annullamento_.rbegin(); it != annullamento_.rend(); ++it)
        senzaInterrompere("Annullamento:", *it);
    annullamento_.clear();
    conferma_.clear();
    transazioni_.clear();
    segnoLavoro_.reset();
    if (dittaCambiata_)
        senzaInterrompere("Ripristino dell'azienda in linea:", [this] { RipristinaInLinea(false); });
    else
        RipristinaCartellaDitta();
}

void OperazioneAnnullabile::RipristinaCartellaDitta() {
    // The builders point entry 7 at the folder they build; it names the company in line again.
    const QString cartella = prima_.cartellaDitta.isEmpty() ? TabellaPercorsi::Voce(TabellaPercorsi::kDitte) +
                                                                  mDittaInLinea::CodiceDittaInLinea + u'/'
                                                            : prima_.cartellaDitta;
    TabellaPercorsi::PercorsoLavoro(TabellaPercorsi::kDittaInLinea, cartella);
}

// Closes whatever is open before recording the earlier company again, and reopens it only if it
// was open at the start; otherwise it is just displayed. The folder entry comes last, so the
// recorded value stands whatever the calls before it wrote.
void OperazioneAnnullabile::RipristinaInLinea(bool messaggi) {
    mDittaInLinea::ChiudiDitta(false);
    QString codice = prima_.codice;
    QString esercizio = prima_.esercizio.trimmed();
    mDittaInLinea::ImpostaDittaInLinea(codice, esercizio);
    if (prima_.aperta && !codice.isEmpty())
        mDittaInLinea::ApriDitta(messaggi);
    else
        mDittaInLinea::MostraDittaInLinea();
    RipristinaCartellaDitta();
}

bool EseguiTuttoONiente(const QString& titolo, const std::function<QString(const vb::Errore&)>& messaggio,
                        const std::function<void(OperazioneAnnullabile&)>& lavoro, int icona) {
    OperazioneAnnullabile operazione;
    vb::Errore primo(0, {});
    try {
        lavoro(operazione);
        // Inside the try, so that a failed commit is undone and reported like a failure of the
        // work.
        operazione.Conferma();
        return true;
    } catch (const vb::Errore& e) {
        primo = e;
    } catch (const std::exception& e) {
        primo = vb::Errore(-2147467259, QString::fromUtf8(e.what()), QStringLiteral("Gestione aziende"));
    }
    // Called here rather than left to the destructor, which would run only after the user had
    // closed the message box, with transactions held open meanwhile.
    operazione.Annulla();
    vb::MsgBox(messaggio(primo), icona, titolo);
    return false;
}
