/*
 * Keeps the working folders in one list indexed by number, with a mutex taken by each function
 * that touches the list. The functions that fill several entries go through PercorsoLavoro and
 * must not hold the mutex themselves, since std::mutex cannot be locked twice by the same thread.
 */
#include "archive/TabellaPercorsi.h"

#include "platform/vb/Errore.h"

#include <QDir>
#include <QStringList>
#include <mutex>

namespace TabellaPercorsi {

namespace {

std::mutex g_mutex;
QStringList g_tabella;

// An empty folder stays empty instead of becoming "/", so PercorsoLavoro sees no new value and
// keeps the entry.
QString conBarra(const QString& cartella) {
    return cartella.isEmpty() || cartella.endsWith(u'/') ? cartella : cartella + u'/';
}

}  // namespace

QString PercorsoLavoro(long indice, const QString& nuovoValore) {
    if (indice < 0) {
        throw vb::Errore(vb::Errore::kIndiceFuoriIntervallo,
                         QStringLiteral("Indice non compreso nell'intervallo"),
                         QStringLiteral("PercorsoLavoro"));
    }
    std::lock_guard<std::mutex> l(g_mutex);
    while (g_tabella.size() <= indice) g_tabella.append(QString());
    // Copied before the replacement, so a caller can set an entry and get the old one back in a
    // single locked step.
    const QString precedente = g_tabella[indice];
    if (!nuovoValore.isEmpty()) g_tabella[indice] = nuovoValore;
    return precedente;
}

QString Voce(long indice) {
    std::lock_guard<std::mutex> l(g_mutex);
    // A negative index gives an empty text here, where PercorsoLavoro raises.
    return indice >= 0 && indice < g_tabella.size() ? g_tabella[indice] : QString();
}

long Dimensione() {
    std::lock_guard<std::mutex> l(g_mutex);
    return g_tabella.size();
}

void Svuota() {
    std::lock_guard<std::mutex> l(g_mutex);
    g_tabella.clear();
}

void ImpostaCartellaProgramma(const QString& cartellaProgramma) {
    const QString p = conBarra(cartellaProgramma);
    for (long i : {kProgramma, kProgrammaRecupero, kProgrammaTabelle}) PercorsoLavoro(i, p);
}

void ImpostaCartellaDati(const QString& cartellaDati) {
    const QString d = conBarra(cartellaDati);
    if (d.isEmpty()) return;
    PercorsoLavoro(kDati, d);
    PercorsoLavoro(kAggiornamenti, d + QStringLiteral("Update/"));
    PercorsoLavoro(kDitte, d + QStringLiteral("DIT/"));
    PercorsoLavoro(kDocumenti, d + QStringLiteral("DOC/"));
    PercorsoLavoro(kSupporto, CartellaSupporto(d));
    PercorsoLavoro(kTestiNotaStandard, d + QStringLiteral("DOC/NI/"));
}

QString CartellaSupporto(const QString& cartellaDati) {
    if (cartellaDati.trimmed().isEmpty()) return QString();
    QString dati = QDir::cleanPath(QDir(cartellaDati).absolutePath());
    // The last occurrence counts: "/home/u/Corvane/Dati" is cut to "/home/u/" and gives
    // "/home/u/Supporto/", while "/srv/dati" lacks the name and gives "/srv/Supporto/".
    const int posizione = dati.lastIndexOf(QStringLiteral("Corvane"), -1, Qt::CaseInsensitive);
    QString base;
    if (posizione >= 0) {
        base = dati.left(posizione);
    } else {
        // No program name in the data folder: the support folder sits beside it.
        QDir padre(dati);
        if (!padre.cdUp()) return QStringLiteral("/Supporto/");
        base = padre.absolutePath();
    }
    if (!base.endsWith(u'/')) base += u'/';
    return base + QStringLiteral("Supporto/");
}

}  // namespace TabellaPercorsi
