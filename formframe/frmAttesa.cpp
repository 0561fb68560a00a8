#include "formframe/frmAttesa.h"

#include "platform/os/Cartelle.h"
#include "platform/os/DomandaConLimite.h"
#include "platform/os/File.h"
#include "platform/vb/MsgBox.h"
#include "platform/vb/PosizioneFinestra.h"
#include "platform/vb/ProprietarioFinestra.h"
#include "platform/vb/Twips.h"
#include "platform/web/Navigatore.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QUrl>
#include <memory>

namespace {

QPointer<frmAttesa> gIstanza;
bool gCaricata = false;  // the instance is loaded, not merely kept hidden

// What the lower floors see: the calls go to the instance, created on first use.
class AttesaRegistrata : public servizi::FinestraAttesa {
  public:
    void Msg(const QString& testo, bool finestraAlta, int dimensioneCarattere) override {
        frmAttesa::Istanza()->Msg(testo, finestraAlta, dimensioneCarattere);
    }
    void Mostra(QWidget* proprietario) override { frmAttesa::Istanza()->Show(proprietario); }
    void Scarica() override { frmAttesa::Scarica(); }
    std::function<bool(int)> Annullabile(QWidget* proprietario, const QString& messaggio) override {
        return frmAttesa::Annullabile(proprietario, messaggio);
    }
};

const QString kPagina = QStringLiteral("working.htm");
// How long showing the window waits for the message to reach the screen.
constexpr int kAttesaDisegno = 3000;
const QString kFigura = QStringLiteral("working.gif");

// Puts the animated bar beside the page when it is not there yet.
void preparaFigura(const QString& cartella) {
    if (QFileInfo(cartella + kFigura).isFile()) return;
    QFile spedita(os::CartellaCondivisa() + kFigura);
    if (!spedita.open(QIODevice::ReadOnly)) return;  // the page still shows its text
    os::ScriviFileTemporaneo(kFigura, spedita.readAll());
}

}  // namespace

frmAttesa* frmAttesa::Istanza() {
    if (!gIstanza) gIstanza = new frmAttesa();
    gCaricata = true;
    return gIstanza;
}

bool frmAttesa::Caricata() {
    return gIstanza && gCaricata;
}

void frmAttesa::Prepara() {
    if (!gIstanza) gIstanza = new frmAttesa();
    if (gIstanza->WebBrowser1) return;
    gIstanza->creaNavigatore();
    if (!gIstanza->paginaNavigata_) gIstanza->WebBrowser1->Naviga(QUrl(QStringLiteral("about:blank")));
}

void frmAttesa::Distruggi() {
    if (!gIstanza) return;
    frmAttesa* f = gIstanza;
    gIstanza = nullptr;
    gCaricata = false;
    f->hide();
    // Destroyed now, its browser control's page before the control's profile: a deletion left to
    // the event loop waits for a loop that may never run again (at the end of the program or of a
    // test), and a page left to the browser engine's own shutdown outlives its profile. From
    // inside the window's own Msg or showing, which go on once the events they let run are over,
    // the control goes now and the window once that code has returned.
    if (f->occupata_ == 0) {
        delete f;
        return;
    }
    delete f->WebBrowser1;
    f->WebBrowser1 = nullptr;
    f->paginaNavigata_ = false;
    f->distrutta_ = true;
}

frmAttesa::Occupata::~Occupata() {
    if (--f_->occupata_ > 0 || !f_->distrutta_) return;
    // Not at once: whoever called Msg or the showing may still hold the window until it returns
    // to the events. An event that comes while the window's code runs again leaves it.
    QTimer::singleShot(0, QCoreApplication::instance(), [f = QPointer<frmAttesa>(f_)] {
        if (f && f->occupata_ == 0) delete f.data();
    });
}

void frmAttesa::Registra() {
    static AttesaRegistrata registrata;
    servizi::RegistraFinestraAttesa(&registrata);
    // A folder slow to answer: the window with "Annulla", unless the work that asks already
    // shows one (its message stays, and the question's bound ends the wait).
    os::RegistraAttesaDomande([](const QString& messaggio) -> os::AttesaMostrata {
        if (Caricata()) return {};
        return {Annullabile(QApplication::activeWindow(), messaggio), [] { Scarica(); }};
    });
}

void frmAttesa::Scarica() {
    gCaricata = false;
    if (!gIstanza) return;
    gIstanza->dopoLeDomande_ = false;
    gIstanza->ritardo_->stop();
    gIstanza->annullabile(false);
    gIstanza->hide();
}

void frmAttesa::annullabile(bool si) {
    annullato_ = false;
    cmdAnnulla->setVisible(si);
    cmdAnnulla->setEnabled(si);
    barProgress->setRange(0, si ? 100 : 0);
    barProgress->setValue(0);
    barProgress->setGeometry(twips::APixelX(100), twips::APixelY(840), twips::APixelX(si ? 4290 : 5790),
                             twips::APixelY(375));
}

std::function<bool(int)> frmAttesa::Annullabile(QWidget* proprietario, const QString& messaggio) {
    struct Stato {
        QElapsedTimer inizio, ultimo;
        QPointer<frmAttesa> finestra;
    };
    auto stato = std::make_shared<Stato>();
    stato->inizio.start();
    QPointer<QWidget> owner(proprietario);
    return [stato, owner, messaggio](int percento) {
        if (!stato->finestra && stato->inizio.elapsed() >= kRitardoAnnullabileMs) {
            frmAttesa* f = Istanza();
            // Without a message of its own the work tells its steps (Msg with the tall window).
            if (!messaggio.isEmpty())
                f->Msg(messaggio, true, 2);
            else
                f->impostaAltezza(1300);
            f->annullabile(true);
            // The work has already lasted the delay: the window comes now, not after another.
            f->Show(owner);
            f->ritardo_->stop();
            f->mostraOra();
            stato->finestra = f;
            stato->ultimo.start();
        }
        frmAttesa* f = stato->finestra;
        if (!f) return true;
        f->barProgress->setValue(qBound(0, percento, 100));
        if (stato->ultimo.elapsed() >= 50) {
            QCoreApplication::processEvents();
            stato->ultimo.restart();
        }
        return !(stato->finestra && stato->finestra->annullato_);
    };
}

frmAttesa::frmAttesa(QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
    setObjectName(QStringLiteral("frmAttesa"));
    setWindowTitle(vb::TitoloProgramma());
    setAttribute(Qt::WA_ShowWithoutActivating);

    picAttesa = new QWidget(this);
    picAttesa->setObjectName(QStringLiteral("picAttesa"));
    picAttesa->setGeometry(0, 0, twips::APixelX(6000), twips::APixelY(800));

    ritardo_ = new QTimer(this);
    ritardo_->setSingleShot(true);
    ritardo_->setInterval(kRitardoMs);
    connect(ritardo_, &QTimer::timeout, this, &frmAttesa::mostraOra);

    barProgress = new QProgressBar(this);
    barProgress->setObjectName(QStringLiteral("barProgress"));
    barProgress->setGeometry(twips::APixelX(100), twips::APixelY(840), twips::APixelX(5790),
                             twips::APixelY(375));
    barProgress->setTextVisible(false);
    barProgress->setRange(0, 0);  // no caller drives it: it shows activity

    cmdAnnulla = new QPushButton(QStringLiteral("Annulla"), this);
    cmdAnnulla->setObjectName(QStringLiteral("cmdAnnulla"));
    cmdAnnulla->setGeometry(twips::APixelX(4490), twips::APixelY(840), twips::APixelX(1400),
                            twips::APixelY(375));
    cmdAnnulla->hide();
    connect(cmdAnnulla, &QPushButton::clicked, this, [this] {
        annullato_ = true;
        cmdAnnulla->setEnabled(false);
    });

    setFixedWidth(twips::APixelX(6000));
    impostaAltezza(800);
    // Every window that comes up in the program passes here first.
    qApp->installEventFilter(this);
}

bool frmAttesa::eventFilter(QObject* oggetto, QEvent* evento) {
    const QEvent::Type tipo = evento->type();
    if (tipo != QEvent::Show && tipo != QEvent::Hide) return false;
    if (!oggetto->isWidgetType() || oggetto == this) return false;
    auto* w = static_cast<QWidget*>(oggetto);
    if (!w->isWindow()) return false;
    if (tipo == QEvent::Show) {
        if (gCaricata && w->isModal()) domandaAperta(w);
    } else if (domande_.contains(w)) {
        domandaChiusa(w);
    }
    return false;
}

void frmAttesa::domandaAperta(QWidget* domanda) {
    if (domande_.contains(domanda)) return;
    domande_.append(domanda);
    // A question destroyed without being hidden is gone too.
    connect(domanda, &QObject::destroyed, this, [this, domanda] { domandaChiusa(domanda); });
    if (isVisible() || ritardo_->isActive()) dopoLeDomande_ = true;
    ritardo_->stop();
    hide();
}

void frmAttesa::domandaChiusa(QWidget* domanda) {
    const qsizetype tolte = domande_.removeAll(domanda) + domande_.removeAll(nullptr);
    if (tolte == 0 || !domande_.isEmpty() || !dopoLeDomande_) return;
    dopoLeDomande_ = false;
    // The work goes on after the answer: the window comes back, once more after the delay, so a
    // work that ends at the answer never shows it again.
    if (gCaricata) ritardo_->start();
}

// The browser control starts its engine: made when first needed, not with the window.
void frmAttesa::creaNavigatore() {
    if (WebBrowser1) return;
    // Placed so that its border and scroll bars fall outside the picture box.
    WebBrowser1 = new web::Navigatore(picAttesa);
    WebBrowser1->setObjectName(QStringLiteral("WebBrowser1"));
    WebBrowser1->setGeometry(twips::APixelX(-45), twips::APixelY(-45), twips::APixelX(6300),
                             twips::APixelY(1600));
    WebBrowser1->setFocusPolicy(Qt::NoFocus);
    WebBrowser1->show();
}

frmAttesa::~frmAttesa() {
    if (gIstanza == this) gIstanza = nullptr;
}

void frmAttesa::impostaAltezza(int twip) {
    const int pixel = twips::APixelY(twip);
    picAttesa->resize(picAttesa->width(), pixel);
    setFixedHeight(pixel);
    // The bar lies below 800 twips: shown only in the tall window.
    barProgress->setVisible(twip > 840);
    if (twip <= 840) cmdAnnulla->hide();
}

QString frmAttesa::TestoHtml(const QString& testo) {
    QString r;
    r.reserve(testo.size() + 16);
    const QList<uint> punti = testo.toUcs4();
    for (int i = 0; i < punti.size(); ++i) {
        const uint c = punti[i];
        switch (c) {
            case '&':
                r += QLatin1String("&amp;");
                break;
            case '<':
                r += QLatin1String("&lt;");
                break;
            case '>':
                r += QLatin1String("&gt;");
                break;
            case '"':
                r += QLatin1String("&quot;");
                break;
            case '\'':
                r += QLatin1String("&#39;");
                break;
            case '\r':
                if (i + 1 < punti.size() && punti[i + 1] == '\n') break;  // CR LF is one break
                r += QLatin1String("<br>");
                break;
            case '\n':
                r += QLatin1String("<br>");
                break;
            default:
                if (c >= 0x20 && c < 0x7f)
                    r += QChar(c);
                else if (c == '\t')
                    r += u' ';
                else if (c >= 0xa0)
                    r += QStringLiteral("&#%1;").arg(c);
                // other control characters are dropped
        }
    }
    return r;
}

QByteArray frmAttesa::TestoPagina(const QString& messaggio, int dimensione) {
    const QString paragrafo =
        QStringLiteral("<p align=\"center\" style=\"margin-top: 0; margin-bottom: 0\">");
    const QString pagina = QStringLiteral("<html><body>") + paragrafo +
                           QStringLiteral("<font face=\"Tahoma\" size=\"%1\">").arg(dimensione) +
                           TestoHtml(messaggio) + QStringLiteral("</font></p>") + paragrafo +
                           QStringLiteral("<img src=\"") + kFigura +
                           QStringLiteral("\" border=\"0\" width=\"300\" height=\"10\"></p></body></html>\n");
    return pagina.toLatin1();  // ASCII only: everything else is a numeric reference
}

void frmAttesa::Msg(const QString& cMessaggio, bool lProgress, int nSize) {
    const Occupata occupata(this);
    // The event loop runs inside: a Msg arriving meanwhile only replaces the page.
    const bool annidato = inMsg_;
    inMsg_ = true;
    const QString cartella = os::CartellaTemporanea();
    QString errore;
    const QString scritta = cartella.isEmpty()
                                ? QString()
                                : os::ScriviFileTemporaneo(kPagina, TestoPagina(cMessaggio, nSize), &errore);
    if (!scritta.isEmpty()) {
        pagina_ = scritta;
        paginaNavigata_ = false;
        preparaFigura(cartella);
        if (!annidato) QCoreApplication::processEvents();
        // A control not made yet is given the page when the window comes on the screen.
        if (WebBrowser1) {
            WebBrowser1->ImpostaCartelleAmmesse({cartella});
            WebBrowser1->NavigaFile(scritta);
            paginaNavigata_ = true;
        }
    } else {
        // The wait window is no reason to stop the caller's work: the last page stays.
        qWarning("frmAttesa: %s",
                 qUtf8Printable(errore.isEmpty() ? QStringLiteral("cartella temporanea non disponibile")
                                                 : errore));
    }
    impostaAltezza(lProgress ? 1300 : 800);
    if (!annidato) QCoreApplication::processEvents();
    inMsg_ = annidato;
}

void frmAttesa::Show(QWidget* proprietario) {
    proprietario_ = proprietario ? proprietario->window() : nullptr;
    if (!domande_.isEmpty()) {
        dopoLeDomande_ = true;
        return;
    }
    if (isVisible()) {
        raise();
        return;
    }
    if (!ritardo_->isActive()) ritardo_->start();
}

void frmAttesa::mostraOra() {
    if (!gCaricata || isVisible()) return;
    if (!domande_.isEmpty()) {
        // A question of the work is open: the window waits for its answer.
        dopoLeDomande_ = true;
        return;
    }
    const Occupata occupata(this);
    creaNavigatore();
    if (!paginaNavigata_ && !pagina_.isEmpty()) {
        WebBrowser1->ImpostaCartelleAmmesse({QFileInfo(pagina_).absolutePath()});
        WebBrowser1->NavigaFile(pagina_);
        paginaNavigata_ = true;
    }
    // The owner is the window manager's (transient parent), never the widget parent: a
    // browser control joining the owner's widgets would switch the whole owner to composed
    // painting, and the owner would stop repainting what menus and windows uncover.
    vb::ImpostaProprietario(this, proprietario_);
    vb::CentraSulProprietario(this, proprietario_);
    show();
    raise();
    WebBrowser1->AttendiDisegno(kAttesaDisegno);
}
