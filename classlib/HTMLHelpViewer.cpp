/*
 * Displays one folder of HTML pages in a help window, with contents, index and search tabs beside
 * a text browser. ImpostaCartella has to come first: it reads the pages into pagine_ and fills the
 * lists from them. List entries carry a file name as user data, and list clicks and links between
 * pages end in MostraArgomento, which loads the page and records it in corrente_. Page numbers
 * used inside are positions in pagine_ and hold only until another folder is loaded.
 */
#include "classlib/HTMLHelpViewer.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpression>
#include <QShortcut>
#include <QSplitter>
#include <QTabWidget>
#include <QTextBrowser>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// Matches only a quoted name attribute followed directly by a quoted content attribute, and takes
// the first such tag. The value ends at the first quote of either kind; no match gives an empty
// string.
QString attributoMeta(const QString& html, const QString& nome) {
    const QRegularExpression re(
        QStringLiteral("<meta\\s+name\\s*=\\s*[\"']%1[\"']\\s+content\\s*=\\s*[\"']([^\"']*)[\"']")
            .arg(QRegularExpression::escape(nome)),
        QRegularExpression::CaseInsensitiveOption);
    const auto m = re.match(html);
    return m.hasMatch() ? m.captured(1).trimmed() : QString();
}

// "stampa; fatture, ,IVA" gives three entries; blank ones are dropped.
QStringList elenco(const QString& testo) {
    QStringList r;
    for (const QString& p : testo.split(QRegularExpression(QStringLiteral("[;,]")), Qt::SkipEmptyParts))
        if (!p.trimmed().isEmpty()) r << p.trimmed();
    return r;
}

// Scripts and styles go first, together with their content, or their code would remain as
// searchable text. Each remaining tag becomes a space, so that "<td>a</td><td>b</td>" gives "a b"
// and not "ab".
QString senzaTag(const QString& html) {
    QString t = html;
    t.remove(QRegularExpression(
        QStringLiteral("<(script|style)[^>]*>.*?</\\1>"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption));
    t.replace(QRegularExpression(QStringLiteral("<[^>]*>")), QStringLiteral(" "));
    t.replace(QStringLiteral("&nbsp;"), QStringLiteral(" "));
    t.replace(QStringLiteral("&amp;"), QStringLiteral("&"));
    t.replace(QStringLiteral("&lt;"), QStringLiteral("<"));
    t.replace(QStringLiteral("&gt;"), QStringLiteral(">"));
    return t.simplified();
}

// Marks an index entry that lists a page under its keyword.
constexpr int kSottovoce = Qt::UserRole + 1;

}  // namespace

HTMLHelpViewer::HTMLHelpViewer(QWidget* proprietario) : QWidget(proprietario, Qt::Window) {
    setObjectName(QStringLiteral("frmGuida"));
    setWindowTitle(QStringLiteral("Guida"));
    resize(900, 600);

    // The tabs are later selected by position: 0 contents, 1 index, 2 search. Adding or moving one
    // means changing MostraSommario, MostraIndice and MostraRicerca too.
    schede_ = new QTabWidget;
    schede_->setObjectName(QStringLiteral("tabGuida"));

    sommario_ = new QTreeWidget;
    sommario_->setObjectName(QStringLiteral("tvwSommario"));
    sommario_->setHeaderHidden(true);
    schede_->addTab(sommario_, QStringLiteral("Sommario"));

    auto* paginaIndice = new QWidget;
    auto* li = new QVBoxLayout(paginaIndice);
    filtroIndice_ = new QLineEdit;
    filtroIndice_->setObjectName(QStringLiteral("txtIndice"));
    filtroIndice_->setPlaceholderText(QStringLiteral("Digitare la parola chiave da trovare"));
    indice_ = new QListWidget;
    indice_->setObjectName(QStringLiteral("lstIndice"));
    li->addWidget(filtroIndice_);
    li->addWidget(indice_);
    schede_->addTab(paginaIndice, QStringLiteral("Indice"));

    auto* paginaRicerca = new QWidget;
    auto* lr = new QVBoxLayout(paginaRicerca);
    auto* riga = new QHBoxLayout;
    testoRicerca_ = new QLineEdit;
    testoRicerca_->setObjectName(QStringLiteral("txtCerca"));
    auto* cerca = new QPushButton(QStringLiteral("Cerca"));
    cerca->setObjectName(QStringLiteral("cmdCerca"));
    riga->addWidget(testoRicerca_);
    riga->addWidget(cerca);
    risultati_ = new QListWidget;
    risultati_->setObjectName(QStringLiteral("lstRisultati"));
    lr->addLayout(riga);
    lr->addWidget(risultati_);
    schede_->addTab(paginaRicerca, QStringLiteral("Cerca"));

    browser_ = new QTextBrowser;
    browser_->setObjectName(QStringLiteral("brwArgomento"));
    // The browser must not follow links by itself; anchorClicked hands them to collegamento, which
    // decides where they may lead.
    browser_->setOpenLinks(false);
    browser_->setOpenExternalLinks(false);

    auto* divisore = new QSplitter;
    divisore->addWidget(schede_);
    divisore->addWidget(browser_);
    divisore->setStretchFactor(1, 3);
    auto* l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(divisore);

    connect(browser_, &QTextBrowser::anchorClicked, this, &HTMLHelpViewer::collegamento);
    connect(sommario_, &QTreeWidget::itemActivated, this,
            [this](QTreeWidgetItem* v) { MostraArgomento(v->data(0, Qt::UserRole).toString()); });
    connect(sommario_, &QTreeWidget::itemClicked, this,
            [this](QTreeWidgetItem* v) { MostraArgomento(v->data(0, Qt::UserRole).toString()); });
    auto apriVoce = [this](QListWidgetItem* v) { MostraArgomento(v->data(Qt::UserRole).toString()); };
    connect(indice_, &QListWidget::itemActivated, this, apriVoce);
    connect(indice_, &QListWidget::itemClicked, this, apriVoce);
    connect(risultati_, &QListWidget::itemActivated, this, apriVoce);
    connect(risultati_, &QListWidget::itemClicked, this, apriVoce);
    connect(filtroIndice_, &QLineEdit::textChanged, this, [this](const QString& t) {
        // The pages listed under a keyword go with it.
        bool nascosta = false;
        // Sub-entries follow their keyword directly in the list, so nascosta still holds that
        // keyword's result when they are reached. Typing "sta" keeps "Stampa" with the pages under
        // it and hides "Fatture" with its own.
        for (int i = 0; i < indice_->count(); ++i) {
            QListWidgetItem* v = indice_->item(i);
            if (!v->data(kSottovoce).toBool())
                nascosta = !t.isEmpty() && !v->text().startsWith(t, Qt::CaseInsensitive);
            v->setHidden(nascosta);
        }
    });
    auto avviaRicerca = [this] { MostraRicerca(testoRicerca_->text()); };
    connect(cerca, &QPushButton::clicked, this, avviaRicerca);
    connect(testoRicerca_, &QLineEdit::returnPressed, this, avviaRicerca);
    // Esc closes the help window, from whichever of its parts has the keys.
    auto* esc = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(esc, &QShortcut::activated, this, &QWidget::close);
}

// A repeated call for the same folder returns at once, so pages changed on disk meanwhile are not
// read again. The pages must be read before the lists, which are built from pagine_.
void HTMLHelpViewer::ImpostaCartella(const QString& cartella) {
    if (cartella == cartella_) return;
    cartella_ = cartella;
    browser_->setSearchPaths({cartella_});
    leggiPagine();
    riempiElenchi();
}

// Takes only the pages directly in the folder, in name order, and skips those that cannot be
// opened. A page without a usable title goes by its file name.
void HTMLHelpViewer::leggiPagine() {
    pagine_.clear();
    QDir d(cartella_);
    const QStringList nomi = d.entryList({QStringLiteral("*.htm"), QStringLiteral("*.html")}, QDir::Files,
                                         QDir::Name | QDir::IgnoreCase);
    for (const QString& nome : nomi) {
        QFile f(d.filePath(nome));
        if (!f.open(QIODevice::ReadOnly)) continue;
        // Reads at most 4 MiB of a page, so a keyword or text beyond that point is not found.
        const QString html = QString::fromUtf8(f.read(4 * 1024 * 1024));
        HTMLHelpPagina p;
        p.file = nome;
        const auto m = QRegularExpression(QStringLiteral("<title>(.*?)</title>"),
                                          QRegularExpression::CaseInsensitiveOption |
                                              QRegularExpression::DotMatchesEverythingOption)
                           .match(html);
        p.titolo = m.hasMatch() ? senzaTag(m.captured(1)) : nome;
        if (p.titolo.isEmpty()) p.titolo = nome;
        p.parole = elenco(attributoMeta(html, QStringLiteral("keywords")));
        p.collegamenti = elenco(attributoMeta(html, QStringLiteral("alink")));
        // A missing or non-numeric value gives 0, which HHDisplayTopicID treats as no number.
        p.contesto = attributoMeta(html, QStringLiteral("context-id")).toLong();
        p.testo = senzaTag(html);
        pagine_ << p;
    }
}

void HTMLHelpViewer::riempiElenchi() {
    sommario_->clear();
    indice_->clear();
    // The contents: the index page, then the pages it links to in their order, then the
    // pages it does not name in alphabetical order.
    QStringList ordine;
    for (const auto& p : pagine_) {
        if (p.file.compare(QLatin1String("index.htm"), Qt::CaseInsensitive) != 0) continue;
        QFile f(QDir(cartella_).filePath(p.file));
        if (f.open(QIODevice::ReadOnly)) {
            const QString html = QString::fromUtf8(f.readAll());
            // The name stops before "#", so "fatture.htm#iva" counts as "fatture.htm". Links to
            // other sites or missing pages are collected as well, but match no page below and drop
            // out.
            auto it = QRegularExpression(QStringLiteral("href\\s*=\\s*[\"']([^\"'#]+)"),
                                         QRegularExpression::CaseInsensitiveOption)
                          .globalMatch(html);
            while (it.hasNext()) ordine << it.next().captured(1);
        }
    }
    // Holds positions in pagine_ in contents order. The contains tests keep a page that is linked
    // twice at its first place.
    QList<int> scelte;
    for (int i = 0; i < pagine_.size(); ++i)  // the index page itself heads the contents
        if (pagine_[i].file.compare(QLatin1String("index.htm"), Qt::CaseInsensitive) == 0) scelte << i;
    for (const QString& nome : ordine)
        for (int i = 0; i < pagine_.size(); ++i)
            if (pagine_[i].file.compare(nome, Qt::CaseInsensitive) == 0 && !scelte.contains(i)) scelte << i;
    for (int i = 0; i < pagine_.size(); ++i)
        if (!scelte.contains(i)) scelte << i;
    for (int i : scelte) {
        auto* v = new QTreeWidgetItem(sommario_, {pagine_[i].titolo});
        v->setData(0, Qt::UserRole, pagine_[i].file);
    }
    // The index: every title and keyword once (whatever its case), alphabetically; one that
    // several pages carry opens the first and lists the pages' titles under it.
    struct Voce {
        QString testo;
        QList<int> pagine;
    };
    QList<Voce> voci;
    // The first spelling met is the one shown. A page whose title is also one of its keywords is
    // listed once, not twice.
    auto aggiungi = [&voci](const QString& testo, int pagina) {
        for (Voce& v : voci)
            if (v.testo.compare(testo, Qt::CaseInsensitive) == 0) {
                if (!v.pagine.contains(pagina)) v.pagine << pagina;
                return;
            }
        voci << Voce{testo, {pagina}};
    };
    // Goes through the pages in contents order, so the first page of an entry is the one that
    // comes first in the contents.
    for (int i : scelte) {
        aggiungi(pagine_[i].titolo, i);
        for (const QString& k : pagine_[i].parole) aggiungi(k, i);
    }
    // Compares character codes and not the rules of a language, so accented initials come after
    // "z".
    std::stable_sort(voci.begin(), voci.end(), [](const Voce& a, const Voce& b) {
        return a.testo.compare(b.testo, Qt::CaseInsensitive) < 0;
    });
    for (const Voce& v : voci) {
        auto* voce = new QListWidgetItem(v.testo, indice_);
        // An entry is created with one page, so first() always exists. With two or more pages, the
        // line itself opens the first and each page, that one included, gets a sub-entry.
        voce->setData(Qt::UserRole, pagine_[v.pagine.first()].file);
        if (v.pagine.size() < 2) continue;
        for (int i : v.pagine) {
            auto* sotto = new QListWidgetItem(QStringLiteral("    ") + pagine_[i].titolo, indice_);
            sotto->setData(Qt::UserRole, pagine_[i].file);
            sotto->setData(kSottovoce, true);
        }
    }
}

// Takes a name relative to the folder, spelled as on disk; callers with other spellings go through
// TrovaFile first. A missing file returns false and leaves the view alone. A page in a subfolder
// can be shown, but it is not in pagine_ and the window keeps its previous title.
bool HTMLHelpViewer::MostraArgomento(const QString& file, const QString& ancora) {
    const QString percorso = QDir(cartella_).filePath(file);
    if (file.isEmpty() || !QFile::exists(percorso)) return false;
    QUrl url = QUrl::fromLocalFile(percorso);
    if (!ancora.isEmpty()) url.setFragment(ancora);
    browser_->setSource(url);
    corrente_ = file;
    for (const auto& p : pagine_)
        if (p.file == file) setWindowTitle(p.titolo);
    return true;
}

// Both texts are escaped because they may hold a topic name given by the caller. Filling them in
// with one arg call keeps a "%2" inside the title from being replaced. With corrente_ empty, the
// next contents or keyword call opens the first page.
void HTMLHelpViewer::MostraTesto(const QString& titolo, const QString& testo) {
    browser_->setHtml(QStringLiteral("<html><body><h3>%1</h3><p>%2</p></body></html>")
                          .arg(titolo.toHtmlEscaped(), testo.toHtmlEscaped()));
    corrente_.clear();
}

void HTMLHelpViewer::MostraSommario() {
    schede_->setCurrentIndex(0);
}

void HTMLHelpViewer::MostraIndice(const QString& parola) {
    schede_->setCurrentIndex(1);
    // Setting the text fires textChanged, which applies the filter; an empty word shows the whole
    // index.
    filtroIndice_->setText(parola);
}

void HTMLHelpViewer::MostraRicerca(const QString& testo) {
    schede_->setCurrentIndex(2);
    // Text already in the field is left alone, since setText would move the cursor while the user
    // is typing.
    if (testoRicerca_->text() != testo) testoRicerca_->setText(testo);
    risultati_->clear();
    if (testo.trimmed().isEmpty()) return;
    for (int i : Cerca(testo)) {
        auto* voce = new QListWidgetItem(pagine_[i].titolo, risultati_);
        voce->setData(Qt::UserRole, pagine_[i].file);
    }
}

// A page matches when it holds every word, as part of a longer word too: "iva" also finds
// "privato". The title is tested as well because it may be the file name, which need not occur in
// the text.
QList<int> HTMLHelpViewer::Cerca(const QString& testo) const {
    const QStringList parole = testo.simplified().split(u' ', Qt::SkipEmptyParts);
    QList<int> r;
    if (parole.isEmpty()) return r;
    for (int i = 0; i < pagine_.size(); ++i) {
        bool tutte = true;
        for (const QString& p : parole)
            if (!pagine_[i].testo.contains(p, Qt::CaseInsensitive) &&
                !pagine_[i].titolo.contains(p, Qt::CaseInsensitive))
                tutte = false;
        if (tutte) r << i;
    }
    return r;
}

// Web and mail links go to the desktop's program; anything else is resolved against the current
// page and must lie in the help folder.
void HTMLHelpViewer::collegamento(const QUrl& url) {
    const QString schema = url.scheme().toLower();
    if (schema == QLatin1String("http") || schema == QLatin1String("https") ||
        schema == QLatin1String("mailto")) {
        QDesktopServices::openUrl(url);
        return;
    }
    // Links between topics: only pages of the help folder itself.
    const QUrl risolto = browser_->source().resolved(url);
    if (!risolto.isLocalFile()) return;
    // cleanPath resolves ".." before the comparison, and the added slash keeps "/opt/app/help2"
    // from passing for "/opt/app/help". For "/opt/app/help/Fatture.htm" the base has 13
    // characters, so mid(14) leaves "Fatture.htm".
    const QString percorso = QDir::cleanPath(risolto.toLocalFile());
    const QString base = QDir::cleanPath(cartella_);
    if (!percorso.startsWith(base + u'/')) return;
    MostraArgomento(TrovaFile(cartella_, percorso.mid(base.size() + 1)), risolto.fragment());
}

// Finds a relative path one part at a time and returns it as spelled on disk, so "index.HTM" can
// give "index.htm" where file names are case-sensitive. An exact match wins over one that differs
// in case. An empty name or a part not found gives an empty string. ".." is not filtered here:
// callers clean the name beforehand.
QString HTMLHelpViewer::TrovaFile(const QString& cartella, const QString& relativo) {
    QDir d(cartella);
    QStringList trovati;
    const QStringList parti = relativo.split(u'/', Qt::SkipEmptyParts);
    for (int i = 0; i < parti.size(); ++i) {
        const bool ultima = i == parti.size() - 1;
        QString nome;
        if (d.exists(parti[i])) {
            nome = parti[i];
        } else {
            const QStringList voci = d.entryList(ultima ? QDir::Files : QDir::Dirs | QDir::NoDotAndDotDot);
            for (const QString& v : voci)
                if (v.compare(parti[i], Qt::CaseInsensitive) == 0) {
                    nome = v;
                    break;
                }
        }
        if (nome.isEmpty()) return {};
        trovati << nome;
        if (!ultima && !d.cd(nome)) return {};
    }
    return trovati.join(u'/');
}
