/*
 * Serves a record source to the list grid as a read-only table. The model keeps only a pointer to
 * the source and the page's columns: data() hands display requests to Testo, which finds the field
 * through campo and reads that one cell from the source at each call. Changing the source or the
 * columns, or reloading, resets the model, so attached views ask for counts and cells again. The
 * delegate paints each cell as usual and adds the column divider.
 */
#include "formframe/ModelloElenco.h"

#include "platform/vb/Formato.h"
#include "platform/vb/IgnoraErrori.h"

#include <QPainter>

namespace qdScheda {

void ModelloElenco::ImpostaSorgente(SorgenteElenco* sorgente) {
    beginResetModel();
    sorgente_ = sorgente;
    endResetModel();
}

void ModelloElenco::ImpostaColonne(std::vector<ColonnaElenco> colonne) {
    beginResetModel();
    colonne_ = std::move(colonne);
    endResetModel();
}

// No rows are stored here, so the empty reset is enough: views drop their old indexes and read the
// source afresh.
void ModelloElenco::Ricarica() {
    beginResetModel();
    endResetModel();
}

int ModelloElenco::rowCount(const QModelIndex& genitore) const {
    if (genitore.isValid() || !sorgente_ || !sorgente_->Aperta()) return 0;
    // A negative record count gives zero rows.
    return static_cast<int>(qMax<long long>(0, sorgente_->RecordCount()));
}

int ModelloElenco::columnCount(const QModelIndex& genitore) const {
    if (genitore.isValid()) return 0;
    // Defined columns count even while the source is missing or closed, so their captions stay up
    // over an empty list.
    if (!colonne_.empty()) return static_cast<int>(colonne_.size());
    return sorgente_ && sorgente_->Aperta() ? sorgente_->FieldCount() : 0;
}

// Checks no bounds: the caller must have tested the column against columnCount() first, as Testo
// does.
QString ModelloElenco::campo(int colonna) const {
    if (!colonne_.empty()) return colonne_[colonna].campo;
    return sorgente_->FieldName(colonna);
}

QString ModelloElenco::Testo(int riga, int colonna) const {
    // rowCount() is 0 for a closed source, so the range test also keeps closed sources from being
    // read.
    if (!sorgente_ || riga < 0 || riga >= rowCount() || colonna < 0 || colonna >= columnCount()) return {};
    QString testo;
    vb::IgnoraErrori("a cell the list cannot read shows empty", [&] {
        const vb::Variante valore = sorgente_->ValoreRiga(riga, campo(colonna));
        if (valore.IsNull() || valore.IsEmpty()) return;
        if (!colonne_.empty() && colonne_[colonna].haFormato && !colonne_[colonna].formato.isEmpty())
            testo = vb::Format(valore, colonne_[colonna].formato);
        else
            testo = valore.CStr();
    });
    return testo;
}

const QColor DisegnoElenco::kColoreDivisore(192, 192, 192);

void DisegnoElenco::paint(QPainter* pittore, const QStyleOptionViewItem& opzione,
                          const QModelIndex& indice) const {
    QStyledItemDelegate::paint(pittore, opzione, indice);
    // With four columns, indexes 0 to 2 get a divider and 3 returns here.
    if (!indice.model() || indice.column() >= indice.model()->columnCount(indice.parent()) - 1) return;
    pittore->save();
    pittore->setPen(kColoreDivisore);
    pittore->drawLine(opzione.rect.topRight(), opzione.rect.bottomRight());
    pittore->restore();
}

QVariant ModelloElenco::data(const QModelIndex& indice, int ruolo) const {
    if (!indice.isValid()) return {};
    if (ruolo == Qt::DisplayRole) return Testo(indice.row(), indice.column());
    if (ruolo == Qt::TextAlignmentRole && !colonne_.empty()) {
        switch (colonne_[indice.column()].allineamento) {
            case Allineamento::Destra:
                return int(Qt::AlignRight | Qt::AlignVCenter);
            case Allineamento::Centro:
                return int(Qt::AlignHCenter | Qt::AlignVCenter);
            case Allineamento::Sinistra:
                return int(Qt::AlignLeft | Qt::AlignVCenter);
        }
    }
    return {};
}

QVariant ModelloElenco::headerData(int sezione, Qt::Orientation orientamento, int ruolo) const {
    if (orientamento != Qt::Horizontal || ruolo != Qt::DisplayRole || sezione < 0 || sezione >= columnCount())
        return {};
    return colonne_.empty() ? sorgente_->FieldName(sezione) : colonne_[sezione].didascalia;
}

Qt::ItemFlags ModelloElenco::flags(const QModelIndex& indice) const {
    return indice.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}

}  // namespace qdScheda
