#pragma once
// Field rules: the small table a window stores in a field (ParametriVari) to decode or
// verify the code typed into it against an archive, show the description found in a label
// beside it, rewrite the value where the kind says, and accept or refuse it. Positions:
// 0 the kind; 1 the connection; Codice kinds: 2 the lookup (with "@VALORE"), 3 the label,
// 4 the result column, 5-7 the alternative lookup, table and code column of
// VerificaCodiceAlternativo; Rubrica kinds: 2 the label. Every lookup runs as the scratch
// recordset "tmpRS" and is closed before the rule answers; the typed value and the global
// variables reach SQL only as bound parameters.
//
// The record card runs the rules through ApplicaRegolaCampo (labels prepared, coloured, cut
// and tooltipped); the editable grid through ApplicaRegolaCella, with the grid's own
// differences (one shared label, captions only, its own accept and refuse answers).
#include "formframe/CampoScheda.h"
#include "formframe/VariabiliGlobali.h"

#include <QColor>
#include <QString>
#include <QVariantList>
#include <functional>
#include <memory>

class QLabel;
class QObject;

namespace qdScheda {

enum class TipoRegola {
    Nessuna,  // a kind the rules do not know: nothing happens
    DecodificaRubrica,
    DecodificaRubricaConto,
    VerificaRubrica,
    VerificaRubricaConto,
    DecodificaCodice,
    VerificaCodice,
    VerificaCodiceAlternativo,
    CodiceEsistente,
};
// The kind in position 0, compared exactly (case included).
TipoRegola TipoDi(const QVariantList& regola);

// Results of a card rule.
enum EsitoRegola : int {
    kRegolaAccettata = 0,
    kRegolaRifiutata = 1,      // the caller cancels and gives the field the focus
    kRegolaSchedaAffidata = 2  // the card went to the existing record (or was kept): stop at once
};

// The description label beside a field, as the rules prepare it. Width in twips; the
// caption is the text as shown (an "&" shows as itself).
class EtichettaRegola {
  public:
    virtual ~EtichettaRegola() = default;
    virtual QString Caption() const = 0;
    virtual void Caption(const QString& testo) = 0;
    virtual bool Visible() const = 0;
    virtual void Visible(bool visibile) = 0;
    // While on, the width follows the caption.
    virtual bool AutoSize() const = 0;
    virtual void AutoSize(bool automatica) = 0;
    virtual int BorderStyle() const = 0;  // 0 none, 1 fixed single
    virtual void BorderStyle(int stile) = 0;
    virtual int BackStyle() const = 0;  // 0 transparent, 1 opaque
    virtual void BackStyle(int stile) = 0;
    virtual QColor BackColor() const = 0;
    virtual void BackColor(const QColor& colore) = 0;
    virtual int Width() const = 0;
    virtual void Width(int twip) = 0;
    virtual QString Tag() const = 0;
    virtual void Tag(const QString& tag) = 0;
    virtual QString ToolTipText() const = 0;
    virtual void ToolTipText(const QString& testo) = 0;
};

// A QLabel as description label: its state lives on the label (AutoSize and BackStyle as
// dynamic properties, Tag as the property "Tag"), so that every run finds it again.
class EtichettaQLabel : public EtichettaRegola {
  public:
    explicit EtichettaQLabel(QLabel* etichetta) : l_(etichetta) {}
    QString Caption() const override;
    void Caption(const QString& testo) override;
    bool Visible() const override;
    void Visible(bool visibile) override;
    bool AutoSize() const override;
    void AutoSize(bool automatica) override;
    int BorderStyle() const override;
    void BorderStyle(int stile) override;
    int BackStyle() const override;
    void BackStyle(int stile) override;
    QColor BackColor() const override;
    void BackColor(const QColor& colore) override;
    int Width() const override;
    void Width(int twip) override;
    QString Tag() const override;
    void Tag(const QString& tag) override;
    QString ToolTipText() const override;
    void ToolTipText(const QString& testo) override;

  private:
    void adatta();
    QLabel* l_;
};

// The label a rule position names: a QLabel, or an object that is itself an
// EtichettaRegola (tests); null for anything else.
std::shared_ptr<EtichettaRegola> EtichettaDi(const QVariant& posizione);
// A rule position holding a label or another object of the window.
QVariant Posizione(QObject* oggetto);

// The colours of the label: a description found, a code not found.
inline const QColor kGrigioEtichetta{224, 224, 224};
inline const QColor kRossoEtichetta{255, 192, 192};

// What a card rule needs of the card that runs it.
struct ContestoScheda {
    CampoScheda* campo = nullptr;
    QString titoloFinestra;  // caption of the window: title of the rules' messages
    // CodiceEsistente answered Yes: the card leaves its record without saving or asking and
    // opens the existing one (ModificaScheda with leave mode 1).
    std::function<void(long id)> apriRecord;
    const qdVariabiliGlobali::Sorgente* variabili = nullptr;  // null: the program's
};

// Runs the card rule on a working copy (positions 2 and 5 are rewritten in the copy only).
// Raises ErroreVariabile for a variable reference that names no global variable.
int ApplicaRegolaCampo(QVariantList regola, const ContestoScheda& contesto);

// What a grid rule needs of the grid.
struct ContestoCella {
    CampoScheda* campo = nullptr;
    // Writes the caption of the grid's description label.
    std::function<void(const QString& testo)> didascalia;
    const qdVariabiliGlobali::Sorgente* variabili = nullptr;  // null: the program's
};

// Runs the rule of a grid column's field on the value in the editor; true when the value is
// accepted. Kinds the grid does not run (VerificaRubrica, VerificaRubricaConto,
// CodiceEsistente, unknown kinds) refuse the value without a message.
bool ApplicaRegolaCella(QVariantList regola, const ContestoCella& contesto);

}  // namespace qdScheda
