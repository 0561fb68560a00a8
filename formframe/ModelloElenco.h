#pragma once
// The rows of the list's data control as a table model for the list grid dbgElenco,
// with the columns the page defines (caption, field, alignment, number format); without
// defined columns, every field of the query.
#include "formframe/ColonneElenco.h"
#include "formframe/SorgenteElenco.h"

#include <QAbstractTableModel>
#include <QStyledItemDelegate>
#include <vector>

namespace qdScheda {

class ModelloElenco : public QAbstractTableModel {
    Q_OBJECT
  public:
    explicit ModelloElenco(QObject* genitore = nullptr) : QAbstractTableModel(genitore) {}

    void ImpostaSorgente(SorgenteElenco* sorgente);
    void ImpostaColonne(std::vector<ColonnaElenco> colonne);
    const std::vector<ColonnaElenco>& Colonne() const { return colonne_; }
    // The data control ran its query again.
    void Ricarica();

    int rowCount(const QModelIndex& genitore = {}) const override;
    int columnCount(const QModelIndex& genitore = {}) const override;
    QVariant data(const QModelIndex& indice, int ruolo = Qt::DisplayRole) const override;
    QVariant headerData(int sezione, Qt::Orientation orientamento,
                        int ruolo = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& indice) const override;
    // The text of a cell as the grid shows it.
    QString Testo(int riga, int colonna) const;

  private:
    QString campo(int colonna) const;
    SorgenteElenco* sorgente_ = nullptr;
    std::vector<ColonnaElenco> colonne_;
};

// The cells of the list: a light grey divider on the right of every column but the last
// (no lines between rows).
class DisegnoElenco : public QStyledItemDelegate {
    Q_OBJECT
  public:
    using QStyledItemDelegate::QStyledItemDelegate;
    static const QColor kColoreDivisore;
    void paint(QPainter* pittore, const QStyleOptionViewItem& opzione,
               const QModelIndex& indice) const override;
};

}  // namespace qdScheda
