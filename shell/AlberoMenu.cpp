/*
 * Keeps the menu and the toolbar as fixed tables, each built on the first call and then handed out
 * by reference, so later calls see the same list. Keys such as "GestioneBilancio" tie the tables
 * together: the toolbar's buttons repeat keys of the menu, and two further lists name the keys
 * that depend on a company. Picture indexes become file names through two formatters, which also
 * serve to gather the set of pictures in use. One caption carries its shortcut inside the text,
 * and a splitter takes the two apart.
 */
#include "shell/AlberoMenu.h"

#include <QRegularExpression>

namespace AlberoMenu {

// The run of spaces is what DividiDidascalia looks for: with fewer than two, "F1" would stay in
// the text and no key would come out.
QString DidascaliaGuida() {
    return QStringLiteral("&Guida utente") + QString(51, u' ') + QStringLiteral("F1");
}

Didascalia DividiDidascalia(const QString& didascalia) {
    // The first group must end in a non-space, so the whole gap falls outside both groups and the
    // text comes out without trailing spaces. The gap needs two or more spaces: "Tasto F1" with a
    // single one stays whole, as does a caption ending in anything but F and one or two digits.
    // Being static, the pattern is built only once.
    static const QRegularExpression conTasto(QStringLiteral("^(.*\\S)\\s{2,}(F\\d{1,2})$"));
    const QRegularExpressionMatch m = conTasto.match(didascalia);
    if (!m.hasMatch()) return {didascalia, {}};
    return {m.captured(1), QKeySequence(m.captured(2))};
}

// Zeros pad the index to at least two digits: 4 becomes "04", 39 stays as it is. An index of -1 is
// not caught here and would give "Menu16_-1.png", so ImmaginiUsate tests for it first.
QString NomeImmagineMenu(int indice) {
    return QStringLiteral("Menu16_%1.png").arg(indice, 2, 10, QLatin1Char('0'));
}

// The toolbar has a numbering of its own: "ChiudiAzienda" is picture 3 in the menu but 2 here, so
// an index must go to the formatter of its own table.
QString NomeImmagineBarra(int indice) {
    return QStringLiteral("Barra32_%1.png").arg(indice, 2, 10, QLatin1Char('0'));
}

QStringList ImmaginiUsate() {
    QStringList nomi;
    // Items may share a picture (0 serves "Nuovo", "NuovaAzienda" and "NuovoEsercizio"), hence the
    // check for a name already listed. Names keep the order of first use.
    for (const VoceMenu& v : Voci())
        if (v.immagine >= 0 && !nomi.contains(NomeImmagineMenu(v.immagine)))
            nomi << NomeImmagineMenu(v.immagine);
    // Repeats are not checked here: the buttons use 0 to 8 once each, and the prefix differs from
    // the menu's. A second button with the same picture would list its name twice.
    for (const PulsanteBarra& p : Pulsanti())
        if (p.immagine >= 0) nomi << NomeImmagineBarra(p.immagine);
    return nomi;
}

// No row names its parent; position and level alone tell it. "NuovaAzienda" at level 2 belongs to
// "Nuovo", the nearest level 1 row above, which in turn belongs to "mnuFile". Moving or inserting
// a row can therefore change the submenu under which the following rows fall.
const QList<VoceMenu>& Voci() {
    static const QList<VoceMenu> v = [] {
        // Captions are decoded as UTF-8 because some hold accented letters, as in "&Proprietà".
        auto g = [](const char* d, const char* k) {
            return VoceMenu{0, QString::fromUtf8(d), QString::fromUtf8(k), -1, false, false};
        };
        auto i = [](const char* d, const char* k, int img) {
            return VoceMenu{1, QString::fromUtf8(d), QString::fromUtf8(k), img, false, false};
        };
        auto s = [](const char* d, const char* k, int img) {
            return VoceMenu{2, QString::fromUtf8(d), QString::fromUtf8(k), img, false, false};
        };
        // The key stays empty, so a separator cannot be addressed by key. A text after the dash,
        // as in "-Indici di Bilancio", titles the section that follows.
        auto sep = [](const char* d = "-") {
            return VoceMenu{1, QString::fromUtf8(d), QString(), -1, false, false};
        };
        // These rows start disabled and without a caption; only the keys "MRUList1" to "MRUList4"
        // tell them apart.
        auto mru = [](const char* k) {
            return VoceMenu{1, QString(), QString::fromUtf8(k), -1, true, false};
        };
        // Takes a finished row by value and changes one flag, so it can wrap a separator as well
        // as an item and leaves level, key and picture as they were.
        auto prog = [](VoceMenu m) {
            m.soloProgettazione = true;
            return m;
        };
        // "Guida" is spelled out in full because its caption is a QString made by DidascaliaGuida,
        // while the builders take plain characters.
        return QList<VoceMenu>{
            g("&File", "mnuFile"),
            i("&Nuovo", "Nuovo", 0),
            s("&Azienda", "NuovaAzienda", 0),
            s("&Esercizio contabile", "NuovoEsercizio", 0),
            i("&Apri", "Apri", 1),
            s("&Azienda (metti in linea)", "ApriAzienda", 1),
            s("&Esercizio contabile", "ApriEsercizio", 2),
            i("&Chiudi azienda", "ChiudiAzienda", 3),
            sep(),
            i("&Salva con nome azienda", "SalvaConNomeAzienda", 4),
            i("Eli&mina", "Elimina", 5),
            s("&Azienda", "EliminaAzienda", 5),
            s("&Esercizio", "EliminaEsercizio", 5),
            sep(),
            i("Carica &dati esterni", "CaricaDatiEsterni", 39),
            i("Carica &File Xbrl Esterno", "CaricaBilancioXbrlEsterno", 38),
            i("&Proprietà", "Proprieta", 6),
            sep(),
            mru("MRUList1"),
            mru("MRUList2"),
            mru("MRUList3"),
            mru("MRUList4"),
            sep(),
            i("&Esci", "Esci", 7),
            g("&Modifica", "mnuModifica"),
            i("&Anagrafica azienda", "AziendaDatiAnagrafici", 8),
            i("Azienda &dati Cee", "AziendaDatiCee", 9),
            i("&Partecipazioni", "Partecipazioni", 10),
            i("&Soci", "Soci", 11),
            i("&Beni in leasing", "BeniInLeasing", 12),
            g("&Bilancio", "mnuBilancio"),
            i("&Gestione Importi di Bilancio", "GestioneBilancio", 13),
            i("Generazione File in formato &XBRL", "GenerazioneXBRL", 20),
            sep(),
            i("&Calcolo Interessi Deducibili", "Rol", 21),
            g("&Nota Integrativa", "mnuNotaIntegrativa"),
            i("&Gestione Prospetti Contabili", "Prospetti", 14),
            i("&Elaborazione Automatica", "NotaIntegrativaCreazione", 16),
            i("Testo &Definitivo Elaborato", "NotaIntegrativaGestione", 18),
            sep(),
            i("Paragrafi Base &Standard", "NotaIntegrativaTestiBase", 19),
            i("Paragrafi Base &Personalizzati", "NotaIntegrativaPersonalizza", 17),
            g("Altri &Documenti", "mnuDocumenti"),
            i("&Elaborazione / Gestione Documenti", "ElaborazioneDocumenti", 22),
            sep(),
            i("&Gestione Documenti Standard", "DocumentiStandard", 23),
            prog(sep()),
            prog(i("Elenco &macro (solo Progettazione)", "ElencoMacro", -1)),
            g("&Analisi e Indici", "mnuAnalisiIndici"),
            i("&Stato Patrimoniale Finanziario", "StatoPatrimonialeFinanziario", 40),
            i("Stato Patrimoniale per &Aree Funzionali", "StatoPatrimonialeAreeFunzionali", 41),
            i("&Conto Economico Riclassificato", "ContoEconomicoRiclassificato", 42),
            sep("-Indici di Bilancio"),
            i("Composizione Impieghi e &Fonti", "ComposizioneImpieghiFonti", 43),
            i("Indici di Soli&dità", "Solidita", 44),
            i("&Equilibrio Finanziario", "EquilibrioFinanziario", 45),
            i("Indici di &Redditività", "Redditivita", 46),
            g("&Strumenti", "mnuStrumenti"),
            i("&Copia di sicurezza", "CopiaDiSicurezza", 24),
            i("&Ripristino copie", "RipristinoCopia", 25),
            sep(),
            i("&Localizzazione archivi", "ConfigurazioneRete", 26),
            i("&Aggiornamento programma", "Aggiornamento", 27),
            sep(),
            i("&Servizio assistenza", "ServizioAssistenza", 28),
            i("&TeleAssistenza", "TeleAssistenza", 29),
            prog(sep("-Servizi solo in sviluppo")),
            prog(i("Aggiornamento versione &Beta", "AggiornaBeta", -1)),
            prog(i("Crea &tabelle strutture", "CreaStrutture", -1)),
            prog(i("Aggiorna &documenti", "AggiornaDocumenti", -1)),
            g("&?", "mnuHelp"),
            VoceMenu{1, DidascaliaGuida(), QStringLiteral("Guida"), 33, false, false},
            sep(),
            i("Veltrano On &Line", "Internet", 30),
            i("Invia &E-Mail a Veltrano", "E-Mail", 31),
            i("&Storico aggiornamenti", "Upgrade", 32),
            i("Elenco Tutorial &On Line", "ElencoTutorial", 33),
            sep(),
            i("&Informazioni su Corvane", "Informazioni", 34),
        };
    }();
    return v;
}

// A row with empty texts and picture -1 is a separator. The other keys must stay spelled as in
// Voci, since the key is all that links a button to its menu item.
const QList<PulsanteBarra>& Pulsanti() {
    static const QList<PulsanteBarra> p = {
        {QStringLiteral("Nuova azienda"), QStringLiteral("NuovaAzienda"), 0},
        {QStringLiteral("Apri azienda"), QStringLiteral("ApriAzienda"), 1},
        {QStringLiteral("Chiudi azienda"), QStringLiteral("ChiudiAzienda"), 2},
        {{}, {}, -1},
        {QStringLiteral("Bilancio ufficiale"), QStringLiteral("GestioneBilancio"), 3},
        {QStringLiteral("Nota integrativa"), QStringLiteral("NotaIntegrativaGestione"), 4},
        {QStringLiteral("Generazione file Xbrl"), QStringLiteral("GenerazioneXBRL"), 5},
        {{}, {}, -1},
        {QStringLiteral("Copia di sicurezza"), QStringLiteral("CopiaDiSicurezza"), 6},
        {{}, {}, -1},
        {QStringLiteral("TeleAssistenza"), QStringLiteral("TeleAssistenza"), 7},
        {{}, {}, -1},
        {QStringLiteral("Esce dal programma"), QStringLiteral("Esci"), 8},
    };
    return p;
}

// The submenu parents "Nuovo" and "Apri" are left out because each also holds an entry for use
// without a company, "NuovaAzienda" and "ApriAzienda". Nothing here checks the spelling against
// Voci, so a renamed key must be changed in both places.
const QStringList& VociConDitta() {
    static const QStringList v = {
        QStringLiteral("NuovoEsercizio"),
        QStringLiteral("ApriEsercizio"),
        QStringLiteral("ChiudiAzienda"),
        QStringLiteral("EliminaAzienda"),
        QStringLiteral("EliminaEsercizio"),
        QStringLiteral("SalvaConNomeAzienda"),
        QStringLiteral("CaricaBilancioXbrlEsterno"),
        QStringLiteral("CaricaDatiEsterni"),
        QStringLiteral("AziendaDatiAnagrafici"),
        QStringLiteral("AziendaDatiCee"),
        QStringLiteral("Soci"),
        QStringLiteral("Partecipazioni"),
        QStringLiteral("BeniInLeasing"),
        QStringLiteral("GestioneBilancio"),
        QStringLiteral("Prospetti"),
        QStringLiteral("NotaIntegrativaCreazione"),
        QStringLiteral("NotaIntegrativaPersonalizza"),
        QStringLiteral("NotaIntegrativaGestione"),
        QStringLiteral("NotaIntegrativaTestiBase"),
        QStringLiteral("GenerazioneXBRL"),
        QStringLiteral("Rol"),
        QStringLiteral("ElaborazioneDocumenti"),
        QStringLiteral("DocumentiStandard"),
        QStringLiteral("StatoPatrimonialeFinanziario"),
        QStringLiteral("StatoPatrimonialeAreeFunzionali"),
        QStringLiteral("ContoEconomicoRiclassificato"),
        QStringLiteral("ComposizioneImpieghiFonti"),
        QStringLiteral("Solidita"),
        QStringLiteral("EquilibrioFinanziario"),
        QStringLiteral("Redditivita"),
    };
    return v;
}

// All four keys are in VociConDitta too, which keeps a button and its menu item in the same state;
// a change to one list needs a look at the other.
const QStringList& PulsantiConDitta() {
    static const QStringList p = {QStringLiteral("ChiudiAzienda"), QStringLiteral("GestioneBilancio"),
                                  QStringLiteral("NotaIntegrativaGestione"),
                                  QStringLiteral("GenerazioneXBRL")};
    return p;
}

}  // namespace AlberoMenu
