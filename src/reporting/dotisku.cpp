// "Náhled sestavy", TPrevForm: the preview of a reporting::Document.
#include "reporting/dotisku.h"

#include "reporting/printing.h"
#include "ui/widgets.h"

#include <QDir>
#include <QRegularExpression>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPrinter>
#include <QTimer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace reporting {

// The current page at the current zoom, painted from the layout whenever it is exposed.
class PageView : public QWidget {
public:
    // Only a reference: TPrevForm holds the shared_ptr that keeps the document alive for the view.
    explicit PageView(const Document& doc, QWidget* parent) : QWidget(parent), doc_(doc) {}

    // The widget takes the whole page's size at this zoom, so the scroll area scrolls over it; at
    // 100 percent and 96 dpi an A4 page is 794 pixels wide.
    void set(int page, int zoom) {
        page_ = page;
        zoom_ = zoom;
        const double px = pixelsPerMm();
        setFixedSize(qRound(doc_.page.width * px), qRound(doc_.page.height * px));
        update();
    }
    // Zoom percent times the screen's logical dpi per mm: 100 at 96 dpi gives 3.78 px per mm.
    double pixelsPerMm() const { return zoom_ / 100.0 * logicalDpiX() / 25.4; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        // Paints the whole page on every expose; a page kept in the temporary file comes through
        // the store's cache of recent pages.
        doc_.paintPage(p, page_, pixelsPerMm());
    }

private:
    const Document& doc_;
    int page_ = 0;
    int zoom_ = 100;
};

TPrevForm::TPrevForm(std::shared_ptr<const Document> doc, ui::Prompter& prompter, QWidget* parent)
    : QDialog(parent), doc_(std::move(doc)), prompter_(prompter) {
    setObjectName("TPrevForm");
    setWindowTitle("Náhled sestavy");
    setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint | Qt::WindowMinimizeButtonHint);

    auto* bar = new QHBoxLayout;
    auto* zl = new QLabel("zvětšení", this);
    zoomBox_ = new QSpinBox(this);
    zoomBox_->setObjectName("lblzoomsize");
    // 10 to 500 percent; zoomToFit never goes below the minimum.
    zoomBox_->setRange(10, 500);
    zoomBox_->setValue(100);
    zl->setBuddy(zoomBox_);
    auto pageButton = [&](const QString& name, QStyle::StandardPixmap icon, const QString& tip) {
        auto* b = new QToolButton(this);
        b->setObjectName(name);
        b->setIcon(style()->standardIcon(icon));
        b->setToolTip(tip);
        return b;
    };
    auto* fit = ui::button(this, "BBZoomToFilt", "podle okna");
    auto* first = pageButton("BBFirst", QStyle::SP_MediaSkipBackward, "první strana");
    auto* prior = pageButton("BBPrior", QStyle::SP_MediaSeekBackward, "předchozí strana");
    auto* next = pageButton("BBNext", QStyle::SP_MediaSeekForward, "další strana");
    auto* last = pageButton("BBLast", QStyle::SP_MediaSkipForward, "poslední strana");
    pageLabel_ = new QLabel(this);
    pageLabel_->setObjectName("lblpage");
    auto* print = ui::button(this, "suiButton1", "tisk");
    auto* setup = ui::button(this, "BBPrint", "nastav");
    auto* pdf = ui::button(this, "BBPdf", "PDF");
    auto* exit = ui::button(this, "BBExit", "zpět");
    for (QWidget* w : std::initializer_list<QWidget*>{zl, zoomBox_, fit, first, prior, next, last, pageLabel_})
        bar->addWidget(w);
    bar->addStretch();
    for (QWidget* w : std::initializer_list<QWidget*>{print, setup, pdf, exit}) bar->addWidget(w);

    area_ = new QScrollArea(this);
    area_->setObjectName("QRPreview1");
    area_->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    area_->setBackgroundRole(QPalette::Dark);
    view_ = new PageView(*doc_, area_);
    area_->setWidget(view_);

    auto* lay = new QVBoxLayout(this);
    lay->addLayout(bar);
    lay->addWidget(area_, 1);
    resize(900, 700);

    // Every zoom change, from the user or from zoomToFit, repaints the current page at the new
    // size.
    connect(zoomBox_, &QSpinBox::valueChanged, this, [this](int v) { view_->set(page_, v); });
    connect(fit, &QPushButton::clicked, this, &TPrevForm::zoomToFit);
    connect(first, &QToolButton::clicked, this, &TPrevForm::firstPage);
    connect(prior, &QToolButton::clicked, this, &TPrevForm::priorPage);
    connect(next, &QToolButton::clicked, this, &TPrevForm::nextPage);
    connect(last, &QToolButton::clicked, this, &TPrevForm::lastPage);
    connect(print, &QPushButton::clicked, this, &TPrevForm::printReport);
    connect(setup, &QPushButton::clicked, this, &TPrevForm::printerSetup);
    connect(pdf, &QPushButton::clicked, this, &TPrevForm::askPdf);
    connect(exit, &QPushButton::clicked, this, &QDialog::reject);
    view_->set(0, 100);
    // A zero-interval timer lays out the rest of the pages in slices whenever the event queue is
    // empty.
    if (!doc_->isComplete()) {
        layoutTimer_ = new QTimer(this);
        layoutTimer_->setInterval(0);
        connect(layoutTimer_, &QTimer::timeout, this, &TPrevForm::continueLayout);
        layoutTimer_->start();
    }
    updatePageLabel();
}

void TPrevForm::continueLayout() {
    // Slices short enough that the window keeps answering the user. A slice that fails (the rows
    // stopped coming) leaves the layout where it is: the error is told once, not at every tick.
    layoutTimer_->stop();
    // layoutMore returns true once the layout is complete; the timer then stays stopped and the
    // label shows the final count.
    if (!doc_->layoutMore(1000)) layoutTimer_->start();
    updatePageLabel();
}

// Blocks until every page is laid out, so the last page is the real last one.
void TPrevForm::lastPage() {
    doc_->completeLayout();
    showPage(doc_->pageCount() - 1);
}

TPrevForm::~TPrevForm() = default;

void TPrevForm::FormShow() {
    showPage(0);
    setWindowState(windowState() | Qt::WindowMaximized);
    zoomToFit();
    zoomBox_->setValue(100);
}

int TPrevForm::showModal() {
    // exec() shows the window, and showEvent runs FormShow once.
    return exec();
}

void TPrevForm::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    // FormShow runs on the first show only, not again when the window is restored.
    if (!shown_) {
        shown_ = true;
        FormShow();
    }
}

int TPrevForm::zoom() const { return zoomBox_->value(); }


// The largest zoom at which the whole page fits: a viewport of 800×600 at 96 dpi for A4 gives fx
// 1.008 and fy 0.534, so 53 percent.
void TPrevForm::zoomToFit() {
    const QSize room = area_->viewport()->size();
    const double mm = logicalDpiX() / 25.4;
    const double fx = room.width() / (doc_->page.width * mm);
    const double fy = room.height() / (doc_->page.height * mm);
    zoomBox_->setValue(std::max(zoomBox_->minimum(), int(std::min(fx, fy) * 100)));
}

void TPrevForm::showPage(int index) {
    // Lays out slices until the wanted page exists or layoutMore reports the layout complete; the
    // clamp below then keeps nextPage on the last page and priorPage on the first.
    while (index >= doc_->pageCount() && !doc_->layoutMore(1000)) {
    }
    // With no pages nothing is shown and page_ stays as it was.
    if (doc_->pageCount() == 0) return;
    page_ = std::clamp(index, 0, doc_->pageCount() - 1);
    view_->set(page_, zoom());
    // A newly shown page starts scrolled to its top.
    area_->verticalScrollBar()->setValue(0);
    updatePageLabel();
}

// For page 3 of an unfinished layout it shows "strana 3 z …"; an empty, complete document shows
// "strana 0 z 0".
void TPrevForm::updatePageLabel() {
    // The count shows once it is known.
    pageLabel_->setText(QString("strana %1 z %2")
                            .arg(doc_->pageCount() ? page_ + 1 : 0)
                            .arg(doc_->isComplete() ? QString::number(doc_->pageCount()) : QString("…")));
}

void TPrevForm::printReport() {
    if (QPrinter* p = currentPrinter(prompter_)) reporting::print(*doc_, *p);
}

void TPrevForm::printerSetup() { reporting::printerSetup(prompter_, this); }

QString TPrevForm::suggestedPdfPath() const {
    // The trimmed file title, or "sestava" when it is blank.
    QString name = doc_->fileTitle.trimmed().isEmpty() ? QString("sestava") : doc_->fileTitle.trimmed();
    // A document number may hold characters a file name cannot.
    name.replace(QRegularExpression(R"([/\\:*?"<>|])"), "-");
    return QDir::home().filePath(name + ".pdf");
}

void TPrevForm::askPdf() {
    const QString path = QFileDialog::getSaveFileName(this, "Uložit jako PDF", suggestedPdfPath(), "PDF (*.pdf)");
    if (path.isEmpty()) return;
    // savePdf lays out the whole report first; a failure is told to the user with a stop icon.
    if (!exportPdf(path)) prompter_.tell("Talírka", "Soubor " + path + " nelze uložit!", ui::Icon::Stop);
}

// PageUp and PageDown turn pages, Ctrl+Home and Ctrl+End jump to the ends; every other key, plain
// Home and End included, goes to QDialog, where Escape rejects.
void TPrevForm::keyPressEvent(QKeyEvent* e) {
    switch (e->key()) {
    case Qt::Key_PageDown: nextPage(); return;
    case Qt::Key_PageUp: priorPage(); return;
    case Qt::Key_Home:
        if (e->modifiers() & Qt::ControlModifier) { firstPage(); return; }
        break;
    case Qt::Key_End:
        if (e->modifiers() & Qt::ControlModifier) { lastPage(); return; }
        break;
    default: break;
    }
    QDialog::keyPressEvent(e);
}

} // namespace reporting
