#include "notes/AnteprimaProspetto.h"

#include "notes/ElaboratoreTesti.h"
#include "notes/frmAnteprimaRTF.h"
#include "notes/qdRichText.h"
#include "platform/os/File.h"
#include "platform/os/PermessiDati.h"
#include "platform/vb/Errore.h"

#include <QFile>
#include <QFileInfo>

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
    if (!os::ApriFileDati(f)) throw fileAperto();
    if (f.write(documento) != documento.size() || !f.flush()) {
        f.close();
        QFile::remove(f.fileName());
        throw fileAperto();
    }
    f.close();
    return f.fileName();
}

QString TitoloAnteprima() {
    return QStringLiteral("Anteprima prospetto");
}

bool Apri(const QString& percorso, const QString& cartella, QWidget* proprietario, QString* errore) {
    if (!ElaboratoreTesti::ComandoPer(percorso).programma.isEmpty())
        return ElaboratoreTesti::Apri(percorso, cartella, errore);
    QFile f(percorso);
    if (!f.open(QIODevice::ReadOnly)) {
        if (errore) *errore = QStringLiteral("Il file specificato non esiste: ") + percorso;
        return false;
    }
    frmAnteprimaRTF anteprima(proprietario);
    anteprima.Visualizza(f.readAll(), TitoloAnteprima());
    return true;
}

}  // namespace AnteprimaProspetto
