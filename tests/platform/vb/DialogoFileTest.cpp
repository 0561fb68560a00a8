// The program's file dialogs read in Italian whatever the system's locale: the list gives a
// folder's type as "Cartella" (Qt writes "Folder" in every language) and its date as
// "dd/mm/yyyy hh:mm", in the dialog to open a file as in the one to save a copy.
#include "platform/vb/DialogoFile.h"
#include "support/CartellaProva.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QDate>
#include <QDir>
#include <QFileDialog>
#include <QRegularExpression>
#include <QTimer>
#include <QTreeView>
#include <functional>

namespace {

// The type and date the dialog's detail list shows for the folder, read once the dialog is up
// and its folder read; then the dialog is cancelled.
struct Lettura {
    QString cartella, tipo, data;
    int giri = 0;
    void guarda() {
        auto* d = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        auto* vista = d ? d->findChild<QTreeView*>("treeView") : nullptr;
        if (d && ++giri > 250) return d->reject();  // 5 seconds without the folder in the list
        if (!vista) return QTimer::singleShot(20, [this] { guarda(); });
        const QAbstractItemModel* m = vista->model();
        for (int r = 0; r < m->rowCount(vista->rootIndex()); ++r) {
            if (m->data(m->index(r, 0, vista->rootIndex())).toString() != cartella) continue;
            tipo = m->data(m->index(r, 2, vista->rootIndex())).toString();
            data = m->data(m->index(r, 3, vista->rootIndex())).toString();
        }
        if (tipo.isEmpty()) return QTimer::singleShot(20, [this] { guarda(); });  // still being read
        d->reject();
    }
};

}  // namespace

TEST(DialogoFile, LElencoInItalianoPerAprireEPerSalvare) {
    CartellaProva prova;
    QDir().mkpath(prova.file("inizio/Bilanci"));
    const struct {
        const char* nome;
        std::function<QString()> mostra;
    } dialoghi[] = {
        {"apri", [&] { return vb::ScegliFileDaAprire(nullptr, "Apri", prova.file("inizio"), "Tutti (*)"); }},
        {"salva",
         [&] { return vb::ScegliFileDaSalvare(nullptr, "Salva", prova.file("inizio/copia.pdf"), "*.pdf"); }},
    };
    for (const auto& d : dialoghi) {
        Lettura letto;
        letto.cartella = "Bilanci";
        QTimer::singleShot(0, [&letto] { letto.guarda(); });
        EXPECT_EQ(d.mostra(), QString()) << d.nome << ": cancelled";
        EXPECT_EQ(letto.tipo.toStdString(), "Cartella") << d.nome;
        EXPECT_TRUE(QRegularExpression("^\\d\\d/\\d\\d/\\d{4} \\d\\d:\\d\\d$").match(letto.data).hasMatch())
            << d.nome << " " << letto.data.toStdString();
        EXPECT_TRUE(letto.data.startsWith(QDate::currentDate().toString("dd/MM/yyyy"))) << d.nome;
    }
}
