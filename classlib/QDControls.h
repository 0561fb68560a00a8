#pragma once
// The input field: one object wraps one input control of a window (a QLineEdit, QComboBox,
// QCheckBox or QRadioButton) and gives it a style, a maximum length, bounds, a case rule,
// a display format, a value typed by style, key filters, focus colours, validation
// balloons, a search key, dependent and computed fields. It hears the control through the
// control's own events (an event filter). No member raises: a value that cannot be
// converted shows as the style's empty value and reads back as an empty value.
#include "classlib/QDTooltip.h"
#include "platform/com/IdClassi.h"
#include "platform/com/Oggetto.h"
#include "platform/vb/Valuta.h"
#include "platform/vb/Variante.h"

#include <QComboBox>
#include <QLineEdit>
#include <QList>
#include <QObject>
#include <QPalette>
#include <QPointer>
#include <QScrollBar>
#include <QString>
#include <QVariantList>
#include <functional>
#include <memory>

class QKeyEvent;

enum enumSTILE {
    QdTextBoxNORMALE = 0,
    QdTextBoxVALUTA = 1,
    QdTextBoxDATA = 2,
    QdTextBoxPATH = 3,
    QdTextBoxCODICEFISCALE = 4,
    QdTextBoxPARTITAIVA = 5,
    QdTextBoxNUMERI = 6,
    QdTextBoxCODICEALFANUMERICO = 7,
    QdTextBoxNOINPUT = 99,
};

enum enumFORMULA { QdSOMMA = 0, QdSOTTRAI = 1, QdMOLTIPLICA = 2, QdDIVIDI = 3 };

class QDControls : public QObject, public com::Oggetto {
    Q_OBJECT
  public:
    static constexpr const char* kClassId = com::IdClassi::kQDControls;
    QString ClassId() const override { return QString::fromLatin1(kClassId); }

    // The search called on F2 and F4, with the parameters the caller stored (none, one, two
    // or three, as FunzioneRicerca gives them).
    using Ricerca = std::function<void(const QList<QObject*>& parametri)>;

    QDControls();
    ~QDControls() override;

    // --- state ---------------------------------------------------------------------------
    QString Descrizione() const { return descrizione_; }
    void Descrizione(const QString& v) { descrizione_ = v; }
    int Decimali() const { return decimali_; }
    void Decimali(int v) { decimali_ = qBound(0, v, 255); }
    bool NavigazioneTasti() const { return navigazioneTasti_; }
    void NavigazioneTasti(bool v) { navigazioneTasti_ = v; }
    long SfondoInput() const { return sfondoInput_; }
    void SfondoInput(long v) { sfondoInput_ = v; }
    bool CampoModificato() const { return campoModificato_; }
    void CampoModificato(bool v) { campoModificato_ = v; }
    bool Obbligatorio() const { return obbligatorio_; }
    void Obbligatorio(bool v) { obbligatorio_ = v; }
    bool TuttoMaiuscolo() const { return tuttoMaiuscolo_; }
    void TuttoMaiuscolo(bool v);
    bool TuttoMinuscolo() const { return tuttoMinuscolo_; }
    void TuttoMinuscolo(bool v);
    bool Validate() const { return validate_; }
    void Validate(bool v) { validate_ = v; }
    bool DisableTooltip() const { return disableTooltip_; }
    void DisableTooltip(bool v) { disableTooltip_ = v; }
    bool DisabilitaApostrofo() const { return disabilitaApostrofo_; }
    void DisabilitaApostrofo(bool v) { disabilitaApostrofo_ = v; }

    long Lunghezza() const { return lunghezza_; }
    void Lunghezza(long v);
    vb::Variante ValoreMassimo() const;
    void ValoreMassimo(const vb::Variante& v);
    vb::Variante ValoreMinimo() const;
    void ValoreMinimo(const vb::Variante& v);
    vb::Variante Valore() const;
    void Valore(const vb::Variante& v);
    enumSTILE Stile() const;
    void Stile(enumSTILE v);
    // Binding: a QLineEdit ("TextBox"), QComboBox ("ComboBox"), QCheckBox ("CheckBox") or
    // QRadioButton ("OptionButton"); any other widget binds nothing and reads back nullptr.
    QWidget* QDOggetto() const;
    void QDOggetto(QWidget* controllo);
    // The kind of the bound control, "" when none.
    QString TipoControllo() const { return tipo_; }
    // The maximum length of a VAT number by its first two characters (the country prefix).
    static int LunghezzaPartitaIva(const QString& testo);
    // Combo box: width of the drop-down list in pixels.
    void LarghezzaCombo(long v);

    // --- validation, dependent and computed fields --------------------------------------
    bool TestoCorretto(bool AutoCorrezione = false, bool NoErrorMsg = false);
    bool CampoPieno() const;
    void ToolTipMessage(const QString& TipText, const QString& Title, ttIconType Icon, bool lShow);
    // The fields to empty when this one is filled / the fields that need this one. Every
    // element must be a QDControls; otherwise the "ATTENZIONE" box shows and the list stays.
    void SePienoAzzera(const QList<QObject*>& campi = {});
    void SeVuotoAzzera(const QList<QObject*>& campi = {});
    void AggiungiFormula(enumFORMULA TipoOperazione, QDControls* objQDControllo, float nPercentuale = 0);

    // --- keyboard, focus and search ------------------------------------------------------
    // Search by callback: called on F2 and F4 with the stored parameters.
    void FunzioneRicerca(Ricerca funzione, QObject* objParam1 = nullptr, QObject* objParam2 = nullptr,
                         QObject* objParam3 = nullptr);
    // Search by name: the invokable method sInMethod of oInObject, called with QObject*
    // arguments (the shell's lookups such as ElencoTipoSede).
    void FunzioneRicerca(QObject* oInObject, const QString& sInMethod, QObject* objParam1 = nullptr,
                         QObject* objParam2 = nullptr, QObject* objParam3 = nullptr);
    void ObjFuocoInvio(QWidget* v) { fuocoInvio_ = v; }
    void ScrollBar(QScrollBar* v);

    // Values kept for the caller: called with values, stores them (replacing what was
    // stored); called with none, gives what is stored (an empty list on a new object).
    QVariantList ParametriVari() const { return parametri_; }
    void ParametriVari(const QVariantList& valori) {
        if (!valori.isEmpty()) parametri_ = valori;
    }

    // The balloon shown now (nullptr when none) and the search hint, for the window's use.
    QDTooltip* Fumetto() const { return fumetto_.get(); }
    QDTooltip* Suggerimento() const { return suggerimento_.get(); }
    // The amount before the last change (currency fields), used by the formulas.
    vb::Valuta ImportoPrecedente() const { return precedente_; }

  signals:
    // The validation event of the bound text or combo box, raised before the field's own
    // check when the focus is about to leave it: a window that runs its own rule sets
    // Validate to the negation of its cancel decision here, so a refused rule keeps the focus.
    void Convalida();

  protected:
    bool eventFilter(QObject* oggetto, QEvent* evento) override;

  private:
    struct Formula {
        enumFORMULA operazione;
        QPointer<QDControls> destinazione;
        float percentuale;
    };

    bool testoOCombo() const { return lineEdit_ || combo_; }
    QLineEdit* editor() const;  // the line edit of a text box or of an editable combo box
    QString testo() const;
    void impostaTesto(const QString& t);
    vb::Variante valoreProprio() const;
    QString formatoValuta() const;
    void impostaLunghezzaMassima(long n);
    void selezionaTutto();
    bool visibile() const;

    void AssegnaValore(const vb::Variante& valore, bool esterno);
    vb::Variante GetValore() const;
    void ControllaLunghezza();
    void CalcolaFormule();
    void AzzeraCampi();
    void AttivaCampiDaAzzererare();
    void mostraMessaggio();
    void nascondiMessaggio();
    bool impostaLista(QList<QPointer<QDControls>>& lista, const QList<QObject*>& campi, const char* metodo);

    void testoCambiato();
    void EventoGotFocus();
    void EventoLostFocus();
    bool EventoKeyDown(QKeyEvent* e);
    bool EventoKeyPress(QKeyEvent* e);
    bool incolla(const QString& appunti);
    // Why a number or amount field refuses the character typed into the text.
    QString MotivoTastoRifiutato(QChar c, const QString& testo) const;
    // Why a digit past the field's decimals, or a key past its length, is refused.
    QString MotivoDecimali(bool dalPunto) const;
    QString MotivoLunghezza() const;
    // A currency field without decimals (whole euro): the cents may be typed after a comma, and the
    // check rounds them to the euro, saying so.
    bool InteriConCentesimi() const;
    static QString MotivoCentesimi();
    static constexpr int kCentesimi = 2;
    // The length typing may reach (the line edit's limit before the field widened it).
    int limiteDigitabile() const;
    // The digits after the decimal comma of a number as typed.
    static int DecimaliDelTesto(const QString& testo);
    bool verificaUscita();
    void spostaFuoco(bool avanti);
    void AutoScroll();
    void chiamaRicerca();

    QPointer<QWidget> controllo_;
    QPointer<QLineEdit> lineEdit_;
    QPointer<QComboBox> combo_;
    QString tipo_;
    QList<QMetaObject::Connection> connessioni_;

    QString descrizione_;
    int decimali_ = 0;
    bool navigazioneTasti_ = false;
    long sfondoInput_ = 0;
    bool campoModificato_ = false;
    bool obbligatorio_ = false;
    enumSTILE stile_ = QdTextBoxNORMALE;
    long lunghezza_ = 0;
    vb::Variante minimo_ = vb::Variante::Empty(), massimo_ = vb::Variante::Empty();
    vb::Valuta corrente_, precedente_;
    bool tuttoMaiuscolo_ = false, tuttoMinuscolo_ = false;
    bool validate_ = false;
    bool disableTooltip_ = false, disabilitaApostrofo_ = false;

    QPalette paletteSalvata_;
    bool autoRiempimentoSalvato_ = false;
    bool haFuoco_ = false;
    bool inAssegnazione_ = false;
    bool inCalcolo_ = false;
    bool rifocalizza_ = false;
    // The decimal comma of the text was typed as "." (told when a decimal is refused).
    bool virgolaDalPunto_ = false;
    // The line edit's limit widened to show a text put in by the field, and the limit it had.
    bool allargato_ = false;
    int limiteDigitato_ = 0;

    QPointer<QScrollBar> scrollBar_;
    QPointer<QWidget> fuocoInvio_;
    Ricerca ricerca_;
    QPointer<QObject> oggettoRicerca_;
    QString metodoRicerca_;
    QPointer<QObject> parametroRicerca_[3];

    std::unique_ptr<QDTooltip> suggerimento_, fumetto_;
    QList<QPointer<QDControls>> seVuoto_, sePieno_;
    QList<Formula> formule_;
    QVariantList parametri_;
};
