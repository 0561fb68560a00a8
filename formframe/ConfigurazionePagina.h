#pragma once
// The settings of a data window read from its configuration page: element ids mapped to
// their outer texts, turned into the frame's card, macro, variable and list settings.
// A fault of the page (a required element missing, a count that is not a whole number
// from 0 to 255, a placeholder naming no global variable or a value that cannot stand
// where the placeholder is) raises ErrorePagina, whose message names the page and the
// element.
#include "formframe/VariabiliGlobali.h"
#include "platform/vb/Errore.h"
#include "platform/vb/Variante.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace qdScheda {

// Element id -> outer text of the page's elements that carry an id.
using ElementiPagina = QHash<QString, QString>;

class ErrorePagina : public vb::Errore {
  public:
    static constexpr long kNumero = 31100;
    ErrorePagina(const QString& pagina, const QString& elemento, const QString& messaggio);
    const QString& Pagina() const { return pagina_; }
    const QString& Elemento() const { return elemento_; }

  private:
    QString pagina_;
    QString elemento_;
};

// A fragment of SQL with its '?' parameters in order.
struct TestoSql {
    QString testo;
    QList<vb::Variante> parametri;
};

// The inner-grid setting of one input card ("PulsantiSchedaInput" + n).
struct ImpostazioneScheda {
    int tipoPulsanti = 0;          // the leading number of the text
    bool schedaDettaglio = false;  // last character "*": rows are edited on the detail card
    bool operator==(const ImpostazioneScheda&) const = default;
};
ImpostazioneScheda LeggiPulsantiScheda(const QString& testo);

struct ConfigurazionePagina {
    int schedeInput = 0;
    QString comandoSchedeInput;  // empty when there are no input cards
    QStringList titoliSchedeInput;
    std::vector<ImpostazioneScheda> impostazioniSchede;
    int sommaPulsanti = 0;
    int schedeStampa = 0;
    QList<std::optional<QString>> titoliSchedeStampa;  // nothing when the element is missing
    long idHelp = 0;
    QStringList macro;
    QStringList variabili;
    // List query parts with the placeholders replaced; the condition's values are bound.
    QString campiElenco;
    QString sorgenteElenco;
    TestoSql condizioneElenco;
    bool haElenco = false;
    QStringList chiaviRicerca;  // one empty key when the page has none
    QString ordineCorrente;     // search key 1, empty without keys
    std::optional<QStringList> campiIntestazione;
    std::optional<QString> titoloElenco;  // required once the window names an archive
};

// Reads the setup of a page. nomePagina is used in messages ("mnuSoci.HTM").
ConfigurazionePagina LeggiConfigurazione(const ElementiPagina& elementi, const QString& nomePagina,
                                         const qdVariabiliGlobali::Sorgente& variabili);

// A count element: a whole number from 0 to massimo; anything else is a page fault.
int LeggiConteggio(const ElementiPagina& elementi, const QString& id, const QString& nomePagina,
                   int massimo = 255);
// A required element's text.
QString LeggiRichiesto(const ElementiPagina& elementi, const QString& id, const QString& nomePagina);

// Placeholders. In the field list ("{" name "}") and in the source ("[" name "]") the
// value takes the place of an identifier: it must be a name, a list of names or a number.
// In the condition the placeholder becomes a bound parameter (a quoted '[name]' too).
// One pass from left to right: substituted text is never scanned again. A mark without
// its closing mark is left as it stands.
QString SostituisciIdentificatori(const QString& parte, QChar apre, QChar chiude,
                                  const qdVariabiliGlobali::Sorgente& variabili, const QString& nomePagina,
                                  const QString& elemento);
TestoSql SostituisciValori(const QString& parte, const qdVariabiliGlobali::Sorgente& variabili,
                           const QString& nomePagina, const QString& elemento);

// The current value of a page macro (the view mode and the 0-based current cards): "qdInput"
// + n, "qdElenco", "qdStampa" + n and other "qd" ids as True/False; "name_value" True when the
// global variable equals the value; any other id the global variable's text. Raises
// ErroreVariabile (RisolviVariabili.h) for a variable that does not exist.
QString ValoreMacro(const QString& macro, long vista, int schedaInput, int schedaStampa,
                    const qdVariabiliGlobali::Sorgente& variabili);
// The text of a page variable; raises ErroreVariabile when it does not exist.
QString ValoreVariabile(const QString& variabile, const qdVariabiliGlobali::Sorgente& variabili);

// "mnu" + the window name with every "frm" removed + ".HTM"; the help topic likewise.
QString NomePagina(const QString& nomeFinestra);
QString ArgomentoGuida(const QString& nomeFinestra);

}  // namespace qdScheda
