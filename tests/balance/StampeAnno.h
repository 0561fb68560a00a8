#pragma once
// The printouts of the year in line as the PDFs a user gets: the outputs write their files and
// the opening of each is intercepted, so that every job's PDF is copied aside before the next
// job may write the same name.
#include "analysis/ImpostazioniProspetto.h"
#include "analysis/ProspettoRiclassificato.h"
#include "analysis/StampeAnalisi.h"
#include "archive/mDittaInLinea.h"
#include "balance/StampaBilancio.h"
#include "formframe/GrigliaDati.h"
#include "platform/vb/Formato.h"
#include "printengine/mPrinterEngine.h"
#include "tests/printengine/AmbienteStampa.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QWidget>
#include <functional>

class StampeAnno : public ::testing::Test {
  protected:
    using Esame = std::function<void(const QString& nome)>;

    void SetUp() override {
        stampa.servizi->usciteVere = true;
        stampa.servizi->file = true;
    }

    // The PDF the output wrote and opened for the last job, copied aside (one, and only one, is
    // expected; empty when there is none).
    QString ultimoPdf() {
        const QStringList pdf = apertura.aperti.filter(QStringLiteral(".pdf"));
        EXPECT_EQ(pdf.size(), 1) << "PDF aperti: " << pdf.join(' ').toStdString() << "; "
                                 << stampa.registro.messaggi.join('\n').toStdString() << " "
                                 << QDir(printengine::CartellaTemp()).entryList().join(' ').toStdString()
                                 << " " << stampa.registro.renderer.join(' ').toStdString();
        if (pdf.isEmpty()) return {};
        const QString copia = stampa.cartella.file(QStringLiteral("pdf%1.pdf").arg(++numero));
        QFile::copy(pdf.last(), copia);
        apertura.aperti.clear();
        return copia;
    }

    // The balance sheet in both formats; esamina is called after each with the printout's name.
    void StampaBilanci(const QString& ditta, const Esame& esamina) {
        for (bool abbreviato : {false, true}) {
            StampaBilancio::Stampa({abbreviato, false, fine(), precedente()}, &finestra);
            esamina(ditta + (abbreviato ? " bilancio abbreviato" : " bilancio esteso"));
        }
    }

    // The three reclassified statements with their account details (zeri: the details without
    // an amount too); esamina is called after each with the printout's name.
    void StampaProspetti(const QString& ditta, bool zeri, const Esame& esamina) {
        const ImpostazioniProspetto* prospetti[] = {&ImpostazioniProspetto::Finanziario(),
                                                    &ImpostazioniProspetto::AreeFunzionali(),
                                                    &ImpostazioniProspetto::ContoEconomico()};
        for (const ImpostazioniProspetto* i : prospetti) {
            qdGriglia::ModelloGriglia celle;
            ProspettoRiclassificato p(*i, celle);
            p.ImpostaEtichette(mDittaInLinea::InizioEsercizioInLinea, mDittaInLinea::FineEsercizioInLinea);
            ASSERT_TRUE(p.CaricaAnalisi());
            ASSERT_TRUE(StampeAnalisi::StampaAnalisi(p, &finestra, true, zeri));
            esamina(ditta + " " + i->didascalia);
        }
    }

    // The year's end and the previous one's, as the printouts' dialogs propose them.
    static QString fine() { return vb::Format(mDittaInLinea::FineEsercizioInLinea, "dd/mm/yyyy"); }
    static QString precedente() {
        return vb::Format(mDittaInLinea::InizioEsercizioInLinea.addDays(-1), "dd/mm/yyyy");
    }

    prova::Ambiente stampa;
    prova::AperturaIntercettata apertura;
    QWidget finestra;
    int numero = 0;
};
