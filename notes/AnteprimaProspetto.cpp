#include "notes/AnteprimaProspetto.h"

#include "notes/ElaboratoreTesti.h"
#include "notes/qdRichText.h"
#include "platform/os/File.h"
#include "platform/vb/Errore.h"
#include "platform/vb/PosizioneFinestra.h"
#include "platform/vb/Windows1252.h"

#include <QDialog>
#include <QFile>
#include <QFileInfo>
#include <QPlainTextEdit>
#include <QVBoxLayout>
#include <vector>

namespace AnteprimaProspetto {

namespace {

const QString kElaborato = QStringLiteral("Elaborato.rtf");

vb::Errore fileAperto() {
    return vb::Errore(kErroreFileAperto,
                      QString::fromUtf8("Errore nell'apertura del file o file già aperto!"),
                      QStringLiteral("AnteprimaProspetto"));
}

// The file of the folder by its name, found in any case; the name as written when missing.
QString nelFolder(const QString& cartella, const QString& nome) {
    const QString percorso = cartella + nome;
    const QString reale = os::PercorsoReale(percorso);
    return reale.isEmpty() ? percorso : reale;
}

// Groups whose text a reader does not show.
bool destinazioneNascosta(const QByteArray& parola) {
    static const QByteArrayList nascoste = {"fonttbl", "colortbl",  "stylesheet", "info",     "pict",
                                            "object",  "themedata", "listtable",  "datastore"};
    return nascoste.contains(parola);
}

}  // namespace

QByteArray Documento(const QByteArray& prospettoRtf) {
    return qdRichText::InizioDocumentoRtf(QString(), false) + prospettoRtf + qdRichText::FineDocumentoRtf();
}

QString ScriviDocumento(const QString& cartella, const QByteArray& documento) {
    const QString percorso = nelFolder(cartella, kElaborato);
    // The office suite keeps this file beside a document open in it: the document is not
    // touched, as the system would refuse to replace a file in use.
    if (QFileInfo::exists(ElaboratoreTesti::FileBlocco(cartella + kElaborato)) ||
        QFileInfo::exists(ElaboratoreTesti::FileBlocco(percorso)))
        throw fileAperto();
    QFile::remove(nelFolder(cartella, QStringLiteral("Temporaneo.rtf")));
    QFile::remove(percorso);
    QFile f(cartella + kElaborato);
    if (!f.open(QIODevice::WriteOnly | QIODevice::NewOnly)) throw fileAperto();
    if (f.write(documento) != documento.size() || !f.flush()) {
        f.close();
        QFile::remove(f.fileName());
        throw fileAperto();
    }
    f.close();
    return f.fileName();
}

bool Apri(const QString& percorso, const QString& cartella, QWidget* proprietario, QString* errore) {
    if (!ElaboratoreTesti::ComandoPer(percorso).programma.isEmpty())
        return ElaboratoreTesti::Apri(percorso, cartella, errore);
    QFile f(percorso);
    if (!f.open(QIODevice::ReadOnly)) {
        if (errore) *errore = QStringLiteral("Il file specificato non esiste: ") + percorso;
        return false;
    }
    MostraTesto(QFileInfo(percorso).fileName(), TestoDaRtf(f.readAll()), proprietario);
    return true;
}

QString TestoDaRtf(const QByteArray& rtf) {
    struct Gruppo {
        bool nascosto = false;
        int saltaUnicode = 1;  // \ucN: the characters that stand for a \u character
    };
    std::vector<Gruppo> gruppi{Gruppo{}};
    QString testo;
    int daSaltare = 0;  // fallback characters of the last \u still to skip
    bool inizioGruppo = false;
    const auto scrivi = [&](QChar c) {
        if (daSaltare > 0) {
            --daSaltare;
            return;
        }
        if (!gruppi.back().nascosto) testo += c;
    };
    const int n = int(rtf.size());
    for (int i = 0; i < n; ++i) {
        const char c = rtf[i];
        const bool primo = inizioGruppo;
        inizioGruppo = false;
        if (c == '{') {
            gruppi.push_back(gruppi.back());
            inizioGruppo = true;
            continue;
        }
        if (c == '}') {
            if (gruppi.size() > 1) gruppi.pop_back();
            daSaltare = 0;
            continue;
        }
        if (c == '\r' || c == '\n') continue;
        if (c != '\\') {
            scrivi(vb::Windows1252::Carattere(static_cast<unsigned char>(c)));
            continue;
        }
        if (++i >= n) break;
        const char d = rtf[i];
        if (d == '\\' || d == '{' || d == '}') {
            scrivi(QChar::fromLatin1(d));
        } else if (d == '\'') {
            if (i + 2 < n) {
                bool ok = false;
                const int byte = rtf.mid(i + 1, 2).toInt(&ok, 16);
                i += 2;
                if (ok) scrivi(vb::Windows1252::Carattere(static_cast<unsigned char>(byte)));
            }
        } else if (d == '*') {
            if (primo) gruppi.back().nascosto = true;
        } else if (d == '~') {
            scrivi(QChar(0xA0));
        } else if (d == '_') {
            scrivi(QChar(u'-'));
        } else if (d == '\r' || d == '\n') {
            scrivi(QChar(u'\n'));
        } else if ((d >= 'a' && d <= 'z') || (d >= 'A' && d <= 'Z')) {
            int j = i;
            while (j < n && ((rtf[j] >= 'a' && rtf[j] <= 'z') || (rtf[j] >= 'A' && rtf[j] <= 'Z'))) ++j;
            const QByteArray parola = rtf.mid(i, j - i);
            int k = j;
            if (k < n && (rtf[k] == '-' || (rtf[k] >= '0' && rtf[k] <= '9'))) ++k;
            while (k < n && rtf[k] >= '0' && rtf[k] <= '9') ++k;
            const QByteArray numero = rtf.mid(j, k - j);
            if (k < n && rtf[k] == ' ') ++k;
            i = k - 1;
            if (parola == "par" || parola == "line" || parola == "row") {
                if (parola == "row" && testo.endsWith(u'\t')) testo.chop(1);
                scrivi(QChar(u'\n'));
            } else if (parola == "cell" || parola == "tab") {
                scrivi(QChar(u'\t'));
            } else if (parola == "uc") {
                gruppi.back().saltaUnicode = numero.toInt();
            } else if (parola == "u") {
                int codice = numero.toInt();
                if (codice < 0) codice += 65536;
                daSaltare = 0;
                scrivi(QChar(char16_t(codice)));
                daSaltare = gruppi.back().saltaUnicode;
            } else if (parola == "bin") {
                i += qMax(0, numero.toInt());
            } else if (primo && destinazioneNascosta(parola)) {
                gruppi.back().nascosto = true;
            }
        }
    }
    return testo;
}

QWidget* MostraTesto(const QString& titolo, const QString& testo, QWidget* proprietario) {
    auto* finestra = new QDialog(proprietario);
    finestra->setObjectName(QStringLiteral("frmAnteprimaTesto"));
    finestra->setAttribute(Qt::WA_DeleteOnClose);
    finestra->setWindowTitle(QStringLiteral("Anteprima: ") + titolo);
    finestra->resize(720, 480);
    auto* casella = new QPlainTextEdit(finestra);
    casella->setObjectName(QStringLiteral("txtTesto"));
    casella->setReadOnly(true);
    casella->setLineWrapMode(QPlainTextEdit::NoWrap);
    casella->setPlainText(testo);
    auto* disposizione = new QVBoxLayout(finestra);
    disposizione->addWidget(casella);
    finestra->setModal(false);
    finestra->show();
    if (proprietario) vb::CentraSulProprietario(finestra, proprietario);
    return finestra;
}

}  // namespace AnteprimaProspetto
