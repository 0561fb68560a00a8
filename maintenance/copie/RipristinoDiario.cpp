#include "maintenance/copie/RipristinoDiario.h"

#include "archive/TabellaPercorsi.h"
#include "company/mFileAzienda.h"
#include "maintenance/copie/RipristinoComune.h"
#include "platform/vb/IgnoraErrori.h"

#include <QDateTime>
#include <QStringList>

namespace RipristinoCopia {

namespace {

QString chiaveVoce(const QString& tipo, const QString& codice) {
    return tipo + u'\t' + codice;
}

}  // namespace

DiarioRipristino::DiarioRipristino(const QString& pacchetto, const QList<std::pair<QString, QString>>& voci) {
    const QString dati = TabellaPercorsi::Voce(TabellaPercorsi::kDati);
    QString mostrato = pacchetto;
    for (QChar& c : mostrato)
        if (c.unicode() < 0x20) c = u'?';
    QStringList righe{QStringLiteral("operazione=ripristino"), QStringLiteral("pacchetto=") + mostrato,
                      QStringLiteral("inizio=") +
                          QDateTime::currentDateTime().toString(QStringLiteral("dd/MM/yyyy hh:mm"))};
    for (const auto& [tipo, codice] : voci) righe << QStringLiteral("voce\t") + chiaveVoce(tipo, codice);
    diario_ = std::make_unique<DiarioOperazione>(
        mFileAzienda::NomeProvvisorio(dati + QStringLiteral("Ripristino"), QStringLiteral("diario")), righe);
}

DiarioRipristino::~DiarioRipristino() {
    diario_->Rimuovi();
}

void DiarioRipristino::Annota(const char* cosa, const QString& tipo, const QString& codice) {
    vb::IgnoraErrori("the restore goes on when its journal cannot be written",
                     [&] { diario_->Annota(QLatin1String(cosa) + u'\t' + chiaveVoce(tipo, codice)); });
}

}  // namespace RipristinoCopia
