#include "archive/TestoRichiesta.h"

#include "archive/TabellaPercorsi.h"
#include "platform/db/Database.h"
#include "platform/db/Transazione.h"
#include "platform/os/File.h"
#include "platform/vb/Windows1252.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QtDebug>

namespace TestoRichiesta {

namespace {

QString righeWindows(QString testo) {
    return testo.replace(QStringLiteral("\r\n"), QStringLiteral("\n"))
        .replace(u'\r', u'\n')
        .replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
}

// The protocol of a request file "RICHIESTA-" + protocol + ".TXT"; nothing when it does not fit
// its field.
std::optional<QString> ProtocolloRichiesta(const QString& nomeFile) {
    static const QString kPrefisso = QStringLiteral("RICHIESTA-");
    static const QString kSuffisso = QStringLiteral(".TXT");
    const QString protocollo =
        nomeFile.mid(kPrefisso.size(), nomeFile.size() - kPrefisso.size() - kSuffisso.size());
    if (protocollo.size() > 25) return std::nullopt;
    return protocollo;
}

}  // namespace

QByteArray Componi(const QString& oggetto, const QString& descrizione) {
    return vb::Windows1252::Codifica(QStringLiteral("OGGETTO:\r\n") + righeWindows(oggetto) +
                                     QStringLiteral("\r\nDESCRIZIONE:\r\n") + righeWindows(descrizione));
}

std::optional<Richiesta> Leggi(const QByteArray& dati) {
    QString testo = vb::Windows1252::DaUtf8OWindows1252(dati);
    if (testo.startsWith(QChar(0xFEFF))) testo.remove(0, 1);
    static const QRegularExpression marcatore(QStringLiteral("\\r?\\nDESCRIZIONE:[ \\t]*(\\r?\\n)?"),
                                              QRegularExpression::CaseInsensitiveOption);
    const auto m = marcatore.match(testo);
    if (!m.hasMatch()) return std::nullopt;
    static const QRegularExpression intestazione(QStringLiteral("^OGGETTO:[ \\t]*(\\r?\\n)?"),
                                                 QRegularExpression::CaseInsensitiveOption);
    const auto i = intestazione.match(testo);
    const qsizetype inizio = i.hasMatch() && i.capturedEnd() <= m.capturedStart() ? i.capturedEnd() : 0;
    return Richiesta{testo.mid(inizio, m.capturedStart() - inizio), testo.mid(m.capturedEnd())};
}

QString Descrizione(const QString& testo) {
    const qsizetype inizio = testo.indexOf(QLatin1String("\r\nDESCRIZIONE:"));
    // Sixteen characters after the start of the marker: CR LF, "DESCRIZIONE:", CR LF.
    return testo.mid(inizio < 0 ? 15 : inizio + 16);
}

void ImportaRichieste(db::Connessione& c) {
    const QString cartella = TabellaPercorsi::PercorsoLavoro(TabellaPercorsi::kSupporto);
    // Only an absolute support folder is read: never the process's current
    // folder.
    if (cartella.isEmpty() || !QDir::isAbsolutePath(cartella)) return;
    const QStringList nomi = os::ElencoFile(cartella + QStringLiteral("RICHIESTA-*.TXT"));
    for (const QString& nome : nomi) {
        const QString percorso = cartella + nome;
        const std::optional<QString> protocollo = ProtocolloRichiesta(nome);
        QFile file(percorso);
        // A file without the description marker, or whose protocol does not fit its field, stays;
        // the subject is cut to its field.
        const std::optional<Richiesta> r =
            protocollo && file.open(QIODevice::ReadOnly) ? Leggi(file.readAll()) : std::nullopt;
        if (!r) {
            qWarning().noquote() << "Richiesta di assistenza non importata, il file resta:" << percorso;
            continue;
        }
        file.close();
        const QDateTime dataOra = QFileInfo(percorso).lastModified();
        // The row and the deletion of its file go together: a file that cannot be
        // deleted leaves no row behind, so it is not imported twice at the next
        // start.
        db::Transazione transazione(c);
        try {
            c.EseguiNativo(QStringLiteral("INSERT INTO ServizioAssistenza (Programma, DataOra, Protocollo, "
                                          "Oggetto, "
                                          "Descrizione, Tipo, Stato) VALUES (?, ?, ?, ?, ?, ?, ?)"),
                           {QStringLiteral("Corvane"), dataOra, *protocollo, r->oggetto.left(50),
                            r->descrizione, QStringLiteral("I"), QStringLiteral("A")});
        } catch (const vb::Errore& e) {
            qWarning().noquote() << "Richiesta di assistenza non importata:" << percorso << e.Description();
            continue;
        }
        if (!QFile::remove(percorso)) {
            qWarning().noquote() << "Richiesta di assistenza non eliminabile, non importata:" << percorso;
            continue;
        }
        transazione.Conferma();
    }
}

}  // namespace TestoRichiesta
