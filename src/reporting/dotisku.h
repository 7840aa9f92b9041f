// "Náhled sestavy", TPrevForm: the preview of a reporting::Document.
#pragma once

#include "reporting/document.h"
#include "ui/prompter.h"

#include <QDialog>
#include <memory>

class QLabel;
class QScrollArea;
class QSpinBox;
class QTimer;

namespace reporting {

class PageView;

// "Náhled sestavy": pages, zoom and printing of one laid-out report.
class TPrevForm : public QDialog {
    Q_OBJECT
public:
    TPrevForm(std::shared_ptr<const Document> doc, ui::Prompter& prompter, QWidget* parent = nullptr);
    ~TPrevForm() override;

    // Page 1, maximized, fitted to the window, then the zoom field set to 100.
    void FormShow();
    int showModal();

    const Document& document() const { return *doc_; }
    int currentPage() const { return page_; }   // 0-based
    int zoom() const;                           // percent
    void zoomToFit();                           // "podle okna"
    void showPage(int index);
    void firstPage() { showPage(0); }
    void priorPage() { showPage(page_ - 1); }
    void nextPage() { showPage(page_ + 1); }
    void lastPage();   // waits for the layout of all pages

    void printReport();    // "tisk": the current printer; without one the user is told and the preview stays
    void printerSetup();   // "nastav"
    bool exportPdf(const QString& path) const { return doc_->savePdf(path); }
    bool exportJpeg(const QString& path) const { return doc_->saveJpeg(path, page_); }
    void askPdf();         // "PDF": asks for the file and writes the whole report
    // The file "PDF" offers: the report's title in the home folder.
    QString suggestedPdfPath() const;

protected:
    void showEvent(QShowEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    void updatePageLabel();
    void continueLayout();

    std::shared_ptr<const Document> doc_;
    ui::Prompter& prompter_;
    QSpinBox* zoomBox_ = nullptr;
    QScrollArea* area_ = nullptr;
    PageView* view_ = nullptr;
    QLabel* pageLabel_ = nullptr;
    QTimer* layoutTimer_ = nullptr;   // lays out the pages after page 1 between the user's events
    int page_ = 0;
    bool shown_ = false;
};

} // namespace reporting
