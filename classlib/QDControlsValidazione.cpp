// The input field's check, its balloons, the dependent fields and the formulas.
#include "classlib/QDCodiceFiscale.h"
#include "classlib/QDControls.h"
#include "platform/vb/Formato.h"
#include "platform/vb/IgnoraErrori.h"
#include "platform/vb/MsgBox.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>

namespace {

// A currency or number text that holds no digit yet ("-", ",", "-,") counts as 0.
bool senzaCifre(const QString& t) {
    for (QChar c : t)
        if (c.isDigit()) return false;
    return true;
}

// A sign or a separator alone ("-", ","), still being typed: read as 0. Any other character
// makes the text no amount.
bool soloSegnoOSeparatori(const QString& t) {
    for (QChar c : t)
        if (c != u'-' && c != u'+' && c != u',' && c != u'.' && !c.isSpace()) return false;
    return true;
}

// The thousands points of an amount as typed stand every three digits of its whole part
// ("1.500", "-12.345.678,5"); a text without them passes.
bool PuntiDelleMigliaia(const QString& t) {
    QString intero = t.section(u',', 0, 0).trimmed();
    if (!intero.contains(u'.')) return true;
    if (intero.startsWith(u'-') || intero.startsWith(u'+')) intero.remove(0, 1);
    const QStringList gruppi = intero.split(u'.');
    if (gruppi.first().isEmpty() || gruppi.first().size() > 3) return false;
    for (int i = 0; i < gruppi.size(); ++i) {
        if (i > 0 && gruppi[i].size() != 3) return false;
        for (QChar c : gruppi[i])
            if (!c.isDigit()) return false;
    }
    return true;
}

// a * b / c on raw ten-thousandths with one rounding (half away from zero); nullopt when c is
// 0 or the result does not fit an amount.
std::optional<vb::Valuta> perDiviso(const vb::Valuta& a, const vb::Valuta& b, const vb::Valuta& c) {
    if (c.zero()) return std::nullopt;
    // With a, b and c all scaled by 10^4, the raw result is a_raw * b_raw / c_raw.
    const __int128 num = __int128(a.grezzo()) * b.grezzo();
    const __int128 den = c.grezzo();
    __int128 q = num / den;
    const __int128 r = num % den;
    const __int128 absR = r < 0 ? -r : r, absD = den < 0 ? -den : den;
    if (2 * absR >= absD) q += ((num < 0) != (den < 0)) ? -1 : 1;
    if (q > INT64_MAX || q < INT64_MIN) return std::nullopt;
    return vb::Valuta::daGrezzo(int64_t(q));
}

// A field's value as an amount for the formulas: a blank text is 0, texts are read as
// Italian amounts; nullopt when the value is not a number.
std::optional<vb::Valuta> importoDaVariante(const vb::Variante& v) {
    try {
        if (v.IsNull() || v.IsEmpty()) return vb::Valuta();
        if (v.tipo() == vb::TipoVariante::Testo) {
            const QString t = v.testo().trimmed();
            if (t.isEmpty() || senzaCifre(t)) return vb::Valuta();
            return vb::Valuta::daTesto(t);
        }
        if (v.tipo() == vb::TipoVariante::Data) return std::nullopt;
        return v.CCur();
    } catch (...) {
        return std::nullopt;
    }
}

}  // namespace

// --- the check ----------------------------------------------------------------------------

bool QDControls::TestoCorretto(bool AutoCorrezione, bool NoErrorMsg) {
    try {
        QString valore;
        if (testoOCombo()) {
            ControllaLunghezza();
            valore = testo();
        }
        const bool vuotoTesto = valore.trimmed().isEmpty();
        bool vuoto = vuotoTesto;
        bool nonValido = false;
        // The value read by style, for the bounds.
        vb::Valuta importo;
        QDateTime data;
        double numero = 0;
        switch (testoOCombo() ? stile_ : QdTextBoxNORMALE) {
            case QdTextBoxVALUTA: {
                const QString t = valore.trimmed();
                if (!vuotoTesto && !soloSegnoOSeparatori(t) && !PuntiDelleMigliaia(t)) {
                    // "1.5" is no Italian amount: one and a half, or fifteen?
                    nonValido = true;
                    ToolTipMessage(QStringLiteral("\"%1\" non è un importo: il punto separa le migliaia "
                                                  "(1.500), la virgola i decimali (1500,50).")
                                       .arg(t),
                                   descrizione_, TTIconError, true);
                } else if (!vuotoTesto && !soloSegnoOSeparatori(t)) {
                    if (auto c = vb::Valuta::daTesto(t)) {
                        importo = *c;
                        // Cents typed in a whole-euro field: rounded half away from zero, said, and
                        // the rounded amount waits for the user to confirm it.
                        if (InteriConCentesimi() && importo.grezzo() % vb::Valuta::kScala != 0) {
                            const vb::Valuta arrotondato = importo.arrotonda(0);
                            ToolTipMessage(QStringLiteral("Il campo è in euro interi: %1 è arrotondato a %2. "
                                                          "Confermare di nuovo per tenerlo, o correggerlo.")
                                               .arg(t, vb::Format(arrotondato, QStringLiteral("#,##0"))),
                                           descrizione_, TTIconWarning, true);
                            importo = arrotondato;
                            impostaTesto(arrotondato.testoItaliano());
                            if (!AutoCorrezione) nonValido = true;
                        }
                    } else {
                        nonValido = true;
                        ToolTipMessage(QStringLiteral("Il valore inserito non è un numero valido."),
                                       QString(), TTIconError, true);
                    }
                }
                vuoto = importo.zero() && !nonValido;
                break;
            }
            // A date or a code that is not valid is told on the field, as a number that is not one:
            // without a word the user sees only the focus staying.
            case QdTextBoxDATA:
                if (!vuotoTesto) {
                    data = vb::leggiData(valore.trimmed());
                    if (!data.isValid()) {
                        nonValido = true;
                        if (!NoErrorMsg)
                            ToolTipMessage(QStringLiteral("La data inserita non è valida."), descrizione_,
                                           TTIconError, true);
                    }
                }
                break;
            case QdTextBoxCODICEFISCALE:
                if (!qdCodiceFiscalePartitaIva::ControlloCodiceFiscale(valore)) {
                    nonValido = true;
                    if (!NoErrorMsg)
                        ToolTipMessage(QStringLiteral("Il codice fiscale inserito non è valido."),
                                       descrizione_, TTIconError, true);
                }
                break;
            case QdTextBoxPARTITAIVA:
                if (!qdCodiceFiscalePartitaIva::ControlloPartitaIva(valore)) {
                    nonValido = true;
                    if (!NoErrorMsg)
                        ToolTipMessage(QStringLiteral("La partita IVA inserita non è valida."), descrizione_,
                                       TTIconError, true);
                }
                break;
            case QdTextBoxNUMERI: {
                const QString t = valore.trimmed();
                if (!vuotoTesto && !soloSegnoOSeparatori(t)) {
                    if (!vb::leggiNumeroItaliano(t, &numero)) {
                        nonValido = true;
                        ToolTipMessage(QStringLiteral("Il valore inserito non è un numero valido."),
                                       QString(), TTIconError, true);
                    }
                }
                // Compared with the bounds as written, not in single precision: there 2147483648
                // equals 2147483647 (both become 2^31), and a whole number too large for its
                // column would pass its maximum.
                vuoto = numero == 0 && !nonValido;
                break;
            }
            default:
                break;
        }

        if (!vuoto) {
            // Bounds act only on the styles that store them; the comparison is by style.
            auto confronta = [&](const vb::Variante& limite) -> int {
                switch (stile_) {
                    case QdTextBoxVALUTA: {
                        const vb::Valuta l = limite.CCur();
                        return importo < l ? -1 : importo > l ? 1 : 0;
                    }
                    case QdTextBoxDATA: {
                        const QDateTime l = limite.CDate();
                        return data < l ? -1 : data > l ? 1 : 0;
                    }
                    case QdTextBoxNUMERI: {
                        const double l = limite.CDbl();
                        return numero < l ? -1 : numero > l ? 1 : 0;
                    }
                    default:
                        return 0;
                }
            };
            auto scritto = [&](const vb::Variante& limite) -> QString {
                switch (stile_) {
                    case QdTextBoxVALUTA: {
                        // An amount as the user reads it, with its thousands: 999.999.999.
                        const vb::Valuta l = limite.CCur();
                        const int decimali = DecimaliDelTesto(l.testoItaliano());
                        return vb::Format(l, decimali == 0 ? QStringLiteral("#,##0")
                                                           : QStringLiteral("#,##0.") +
                                                                 QString(decimali, QLatin1Char('0')));
                    }
                    case QdTextBoxDATA:
                        return vb::Format(limite.CDate(), QStringLiteral("dd/mm/yyyy"));
                    default:
                        return limite.testo();
                }
            };
            auto verificaLimite = [&](const vb::Variante& limite, int verso, const QString& testoMessaggio) {
                if (nonValido || limite.IsNull() || limite.IsEmpty() || !testoOCombo()) return;
                if (stile_ != QdTextBoxVALUTA && stile_ != QdTextBoxDATA && stile_ != QdTextBoxNUMERI) return;
                if (confronta(limite) != verso) return;
                if (!NoErrorMsg)
                    ToolTipMessage(testoMessaggio + scritto(limite), descrizione_, TTIconError, true);
                if (AutoCorrezione)
                    AssegnaValore(limite, false);
                else
                    nonValido = true;
            };
            verificaLimite(minimo_, -1, QStringLiteral("Valore minimo consentito: "));
            verificaLimite(massimo_, 1, QStringLiteral("Valore massimo consentito: "));
        } else if (obbligatorio_) {
            ToolTipMessage(QStringLiteral("Il campo ") + descrizione_ + QStringLiteral(" è obbligatorio!"),
                           QString(), TTIconError, true);
            nonValido = true;
        }

        if (nonValido) {
            selezionaTutto();
            return false;
        }
        AssegnaValore(valoreProprio(), false);
        return true;
    } catch (...) {
        return false;
    }
}

bool QDControls::CampoPieno() const {
    if (auto* casella = qobject_cast<QCheckBox*>(controllo_.data()))
        return casella->checkState() == Qt::Checked;
    if (auto* opzione = qobject_cast<QRadioButton*>(controllo_.data())) return opzione->isChecked();
    if (!testoOCombo()) return false;
    if (stile_ == QdTextBoxVALUTA) return !corrente_.zero();
    // Every other style, the two code styles included, is filled by a non-blank text, as the
    // check and the focus step count it.
    return !testo().trimmed().isEmpty();
}

// --- balloons -----------------------------------------------------------------------------

void QDControls::ToolTipMessage(const QString& TipText, const QString& Title, ttIconType Icon, bool lShow) {
    if (disableTooltip_ || !controllo_) return;
    auto nuovo = std::make_unique<QDTooltip>();
    nuovo->Style(TTBalloon);
    nuovo->TipText(TipText);
    nuovo->Icon(Icon);
    if (Icon == TTIconWarning || Icon == TTIconError) {
        nuovo->Title(Icon == TTIconWarning ? QStringLiteral("Avvertimento!!!") : QStringLiteral("Errore!!!"));
        nuovo->BackColor(0xC0C0FF);
    }
    if (!Title.isEmpty()) nuovo->Title(Title);
    nuovo->Create(controllo_);
    fumetto_ = std::move(nuovo);
    if (lShow) mostraMessaggio();
}

void QDControls::mostraMessaggio() {
    if (disableTooltip_ || !controllo_) return;
    if (fumetto_)
        fumetto_->Show(controllo_);
    else if (suggerimento_)
        suggerimento_->Show(controllo_);
}

void QDControls::nascondiMessaggio() {
    if (disableTooltip_) return;
    if (fumetto_) {
        fumetto_->Hide();
        fumetto_.reset();
    } else if (suggerimento_) {
        suggerimento_->Hide();
    }
}

// --- dependent fields ---------------------------------------------------------------------

bool QDControls::impostaLista(QList<QPointer<QDControls>>& lista, const QList<QObject*>& campi,
                              const char* metodo) {
    QList<QPointer<QDControls>> nuova;
    for (QObject* o : campi) {
        auto* campo = qobject_cast<QDControls*>(o);
        if (!campo) {
            vb::MsgBox(
                QStringLiteral("Il controllo da assegnare al metodo '%1' deve essere di tipo 'QDControls': "
                               "la propietà non verrà assegnata; controllare il codice.")
                    .arg(QLatin1String(metodo)),
                vb::vbCritical, QStringLiteral("ATTENZIONE"));
            return false;
        }
        nuova << campo;
    }
    lista = nuova;
    return true;
}

void QDControls::SePienoAzzera(const QList<QObject*>& campi) {
    impostaLista(sePieno_, campi, "SePienoAzzera");
}

void QDControls::SeVuotoAzzera(const QList<QObject*>& campi) {
    impostaLista(seVuoto_, campi, "SeVuotoAzzera");
}

// The control's own Visible flag: shown with its window, whether the window shows now or not;
// a control without a window counts as visible unless it was hidden.
bool QDControls::visibile() const {
    if (!controllo_) return false;
    if (controllo_->isWindow())
        return controllo_->isVisible() || !controllo_->testAttribute(Qt::WA_WState_ExplicitShowHide);
    return controllo_->isVisibleTo(controllo_->window());
}

void QDControls::AzzeraCampi() {
    if (seVuoto_.isEmpty() && sePieno_.isEmpty()) return;
    const bool pieno = CampoPieno() && visibile();
    if (pieno)
        for (const auto& c : sePieno_)
            if (c && c != this) c->Valore(QString());
    for (const auto& c : seVuoto_) {
        if (!c || c == this) continue;
        if (QWidget* w = c->QDOggetto()) {
            w->setEnabled(pieno);
            w->update();
        }
        if (!pieno) c->Valore(QString());
    }
}

void QDControls::AttivaCampiDaAzzererare() {
    if (seVuoto_.isEmpty()) return;
    bool pieno = false;
    if (auto* casella = qobject_cast<QCheckBox*>(controllo_.data()))
        pieno = casella->checkState() == Qt::Checked;
    else if (auto* opzione = qobject_cast<QRadioButton*>(controllo_.data()))
        pieno = opzione->isChecked();
    else if (testoOCombo()) {
        const QString t = testo().trimmed();
        pieno = !t.isEmpty();
        if (pieno && (stile_ == QdTextBoxVALUTA || stile_ == QdTextBoxNUMERI)) {
            auto n = vb::Valuta::daTesto(t);
            pieno = n && !n->zero();
        }
    }
    if (pieno) return;
    for (const auto& c : seVuoto_)
        if (c && c->QDOggetto()) c->QDOggetto()->setEnabled(true);
}

// --- formulas -----------------------------------------------------------------------------

void QDControls::AggiungiFormula(enumFORMULA TipoOperazione, QDControls* objQDControllo, float nPercentuale) {
    if (!objQDControllo) return;
    formule_.append({TipoOperazione, objQDControllo, nPercentuale});
    if (QWidget* w = objQDControllo->QDOggetto()) {
        w->setEnabled(false);
        QFont f = w->font();
        f.setBold(true);
        w->setFont(f);
    }
}

void QDControls::CalcolaFormule() {
    // A field already being recomputed (formulas or dependent lists that loop back to it) is
    // not recomputed again inside itself.
    if (inCalcolo_) return;
    inCalcolo_ = true;
    vb::IgnoraErrori("a formula that cannot be computed leaves its targets as they were", [&] {
        AzzeraCampi();
        if (!formule_.isEmpty()) {
            const std::optional<vb::Valuta> letto = importoDaVariante(Valore());
            const vb::Valuta nuovo = letto.value_or(vb::Valuta());
            const vb::Valuta vecchio =
                stile_ == QdTextBoxVALUTA && testoOCombo() ? precedente_ : vb::Valuta();
            for (const Formula& f : formule_) {
                if (!letto) break;
                if (!f.destinazione) continue;
                vb::Valuta n = nuovo, o = vecchio;
                bool ok = true;
                if (f.percentuale != 0) {
                    const vb::Valuta perc = vb::Valuta::daDouble(double(f.percentuale));
                    const vb::Valuta cento = vb::Valuta::daIntero(100);
                    auto n2 = perDiviso(n, perc, cento), o2 = perDiviso(o, perc, cento);
                    ok = n2 && o2;
                    if (ok) {
                        n = *n2;
                        o = *o2;
                    }
                }
                if (!ok) continue;
                const std::optional<vb::Valuta> bersaglio = importoDaVariante(f.destinazione->Valore());
                if (!bersaglio) continue;
                const vb::Valuta t = *bersaglio;
                std::optional<vb::Valuta> risultato;
                try {
                    switch (f.operazione) {
                        case QdSOMMA:
                            risultato = t - o + n;
                            break;
                        case QdSOTTRAI:
                            risultato = t + o - n;
                            break;
                        // A divisor of 0 (a multiplication source's first amount) skips the formula.
                        case QdMOLTIPLICA:
                            risultato = perDiviso(t, n, o);
                            break;
                        case QdDIVIDI:
                            risultato = perDiviso(t, o, n);
                            break;
                    }
                } catch (...) {
                    risultato.reset();  // overflow: the target stays as it was
                }
                if (risultato) f.destinazione->Valore(vb::Variante(*risultato));
            }
        }
    });
    inCalcolo_ = false;
}
