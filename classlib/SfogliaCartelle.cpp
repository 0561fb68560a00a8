#include "classlib/SfogliaCartelle.h"

#include "classlib/Classi.h"
#include "platform/vb/Formato.h"

#include <QFileDialog>
#include <QFileSystemModel>
#include <QIdentityProxyModel>

CORVANE_REGISTRA_CLASSE(classlib::SfogliaCartelle)

namespace classlib {

namespace {
SfogliaCartelle::Risposta& risposta() {
    static SfogliaCartelle::Risposta r;
    return r;
}

// The chooser's list in Italian: Qt names a folder's type "Folder" whatever the language, and
// dates its entries in the system's locale ("19 Dec 2026" under C); here folders are
// "Cartella" and dates read "19/12/2026 14:27".
class ElencoInItaliano : public QIdentityProxyModel {
  public:
    using QIdentityProxyModel::QIdentityProxyModel;
    QVariant data(const QModelIndex& indice, int ruolo) const override {
        const auto* file = qobject_cast<const QFileSystemModel*>(sourceModel());
        if (file && ruolo == Qt::DisplayRole) {
            const QModelIndex origine = mapToSource(indice);
            if (indice.column() == 2 && file->isDir(origine)) return QStringLiteral("Cartella");
            if (indice.column() == 3)
                return vb::Format(file->lastModified(origine), QStringLiteral("dd/mm/yyyy hh:nn"));
        }
        return QIdentityProxyModel::data(indice, ruolo);
    }
};

}  // namespace

void SfogliaCartelle::ImpostaRisposta(Risposta r) {
    risposta() = std::move(r);
}

QString SfogliaCartelle::Mostra() {
    if (risposta()) return risposta()(*this);
    QFileDialog dialogo(proprietario_, titoloDialogo_, cartellaIniziale_);
    dialogo.setObjectName(QStringLiteral("SfogliaCartelle"));
    dialogo.setFileMode(QFileDialog::Directory);
    dialogo.setOption(QFileDialog::ShowDirsOnly);
    dialogo.setLocale(QLocale(QLocale::Italian, QLocale::Italy));
    dialogo.setProxyModel(new ElencoInItaliano(&dialogo));
    if (dialogo.exec() != QDialog::Accepted) return {};
    return dialogo.selectedFiles().value(0);
}

}  // namespace classlib
