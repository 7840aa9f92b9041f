/*
 * Shows a frameless, always-on-top tool window with one centred line while long work keeps the
 * event loop busy. Tpracuji paints itself at once on each showMessage. WorkingWindow owns one for
 * its own lifetime and deletes it in its destructor. It can add a cancel button, which makes the
 * window application-modal; keepAlive polls that button.
 */
#include "ui/pracuji.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace ui {

Tpracuji::Tpracuji(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::Tool) {
    setObjectName("pracuji");
    // Shown without taking the focus, so the window the user works in keeps it.
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFixedSize(320, 80);
    auto* layout = new QVBoxLayout(this);
    Label1 = new QLabel(this);
    Label1->setObjectName("Label1");
    Label1->setWordWrap(true);
    Label1->setAlignment(Qt::AlignCenter);
    layout->addWidget(Label1);
    setStyleSheet("ui--Tpracuji { border: 1px solid palette(dark); }");
}

QPushButton* Tpracuji::addButton(const QString& caption) {
    auto* b = new QPushButton(caption, this);
    b->setObjectName("Button1");
    layout()->addWidget(b);
    layout()->setAlignment(b, Qt::AlignHCenter);
    // Made taller to fit the button, then centred again because its size changed.
    setFixedSize(320, 110);
    centreOnScreen();
    return b;
}

void Tpracuji::centreOnScreen() {
    QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen) return;
    QRect r = frameGeometry();
    r.moveCenter(screen->availableGeometry().center());
    move(r.topLeft());
}

void Tpracuji::showMessage(const QString& text) {
    Label1->setText(text);
    centreOnScreen();
    show();
    raise();
    // Paints now and handles pending events other than user input, so the line shows even when the
    // caller blocks right after. Keys and clicks stay queued.
    repaint();
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

WorkingWindow::WorkingWindow(const QString& text, QWidget* parent) : w_(new Tpracuji(parent)) {
    // This object deletes the window itself; w_ is a QPointer, so a window gone elsewhere is
    // skipped.
    w_->setAttribute(Qt::WA_DeleteOnClose, false);
    w_->showMessage(text);
}

WorkingWindow::~WorkingWindow() {
    if (!w_) return;
    w_->close();
    delete w_.data();
}

void WorkingWindow::setText(const QString& text) {
    if (w_) w_->showMessage(text);
}

void WorkingWindow::allowCancel(const QString& caption) {
    if (!w_) return;
    auto* b = new QPushButton(caption, w_);
    b->setObjectName("storno");
    w_->layout()->addWidget(b);
    w_->setFixedSize(320, 110);
    QObject::connect(b, &QPushButton::clicked, [this] { cancelled_ = true; });
    w_->hide();
    // Modality takes effect when a window is shown, so the window is hidden, made modal and shown
    // again with its current line.
    w_->setWindowModality(Qt::ApplicationModal);
    w_->showMessage(w_->Label1->text());
}

bool WorkingWindow::keepAlive() {
    // Unlike showMessage, this also handles user input, which is how the cancel click reaches
    // cancelled_.
    QApplication::processEvents();
    return !cancelled_;
}

} // namespace ui
