/*
 * Builds and runs the program's modal message box: the icon and word-wrapped plain text side by
 * side, an optional fixed-font details list below, and a row of buttons rebuilt on each
 * setMessage. A named instance keeps a resting Message; execute(Message) shows another one and
 * puts the resting one back when it returns. Under TALIRKA_UNATTENDED, execute prints the box to
 * stderr instead of showing it. The dialogs namespace supplies the Messages the main window and
 * the data module reuse.
 */
#include "ui/messagedialog.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QFontDatabase>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>
#include <algorithm>
#include <cstdio>

namespace ui {

// Any non-empty value turns unattended mode on; an unset or empty variable leaves it off.
bool unattended() { return !qEnvironmentVariableIsEmpty("TALIRKA_UNATTENDED"); }

namespace {

QStyle::StandardPixmap pixmapOf(Icon icon) {
    switch (icon) {
    case Icon::Information: return QStyle::SP_MessageBoxInformation;
    case Icon::Warning: return QStyle::SP_MessageBoxWarning;
    case Icon::Stop: return QStyle::SP_MessageBoxCritical;
    case Icon::Question: return QStyle::SP_MessageBoxQuestion;
    case Icon::Help: return QStyle::SP_DialogHelpButton;
    }
    // Reached only by a value outside the five enumerators, which falls back to the information
    // icon.
    return QStyle::SP_MessageBoxInformation;
}

} // namespace

MessageDialog::MessageDialog(QWidget* parent) : QDialog(parent) {
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    setModal(true);
    auto* outer = new QVBoxLayout(this);
    auto* body = new QHBoxLayout;
    iconLabel_ = new QLabel(this);
    iconLabel_->setObjectName("icon");
    iconLabel_->setAlignment(Qt::AlignTop);
    textLabel_ = new QLabel(this);
    textLabel_->setObjectName("text");
    textLabel_->setWordWrap(true);
    textLabel_->setTextFormat(Qt::PlainText);
    textLabel_->setMinimumWidth(260);
    body->addWidget(iconLabel_);
    body->addWidget(textLabel_, 1);
    outer->addLayout(body);
    details_ = new QPlainTextEdit(this);
    details_->setObjectName("details");
    details_->setReadOnly(true);
    details_->setLineWrapMode(QPlainTextEdit::NoWrap);
    details_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    details_->hide();
    outer->addWidget(details_, 1);
    buttonRow_ = new QHBoxLayout;
    buttonRow_->addStretch();
    outer->addLayout(buttonRow_);
    // Shows the default-constructed resting Message: an information icon and the single button
    // "OK".
    setMessage(resting_);
}

MessageDialog::MessageDialog(QWidget* parent, const QString& objectName, const Message& resting)
    : MessageDialog(parent) {
    setObjectName(objectName);
    // Stores the resting state and shows it at once, so the named instance starts in it.
    setResting(resting);
}

void MessageDialog::setMessage(const Message& m) {
    setCaption(m.caption);
    setText(m.text);
    setIcon(m.icon);
    setDetails(m.details);
    setButtons(m.buttons, m.defaultButton);
}

// Reads back what is shown. The text is the label's, so "\r" breaks come back as "\n".
Message MessageDialog::message() const { return {caption_, text(), icon_, buttonCaptions(), details(), defaultButton_}; }

void MessageDialog::setDetails(const QString& details) {
    details_->setPlainText(details);
    details_->setVisible(!details.isEmpty());
    if (details.isEmpty()) return;
    // Wide enough for the list's lines, within the screen.
    const QFontMetrics fm(details_->font());
    int width = 0;
    // The width is the widest line plus 40, capped at 1000. For example, 5 lines at a 15 px line
    // spacing give a height of 15*(4+2)+12 = 102 px, capped at 400.
    for (const QString& line : details.split('\n')) width = std::max(width, fm.horizontalAdvance(line));
    details_->setMinimumWidth(std::min(width + 40, 1000));
    details_->setMinimumHeight(std::min(fm.lineSpacing() * (int(details.count('\n')) + 2) + 12, 400));
}

QString MessageDialog::details() const { return details_->toPlainText(); }

QString shownCaption(const QString& caption) {
    // Some windows caption their warnings "Talirka " without the accent; the desktop adds the
    // program's name to every title that does not end with it, which showed the name twice.
    const QString bare = caption.trimmed();
    // Only the bare name is replaced, compared after trimming and ignoring case. "Talírka SQL" and
    // other captions pass through unchanged.
    if (bare.compare("Talirka", Qt::CaseInsensitive) == 0) return QStringLiteral("Talírka");
    return caption;
}

void MessageDialog::setCaption(const QString& caption) {
    caption_ = caption;
    setWindowTitle(shownCaption(caption));
}

void MessageDialog::setText(const QString& text) {
    // The program's messages break their lines with "\r" as well; a label breaks only at "\n".
    QString shown = text;
    // "\r\n" is replaced first so that it becomes one break, not two.
    shown.replace("\r\n", "\n").replace('\r', '\n');
    textLabel_->setText(shown);
}

QString MessageDialog::text() const { return textLabel_->text(); }

void MessageDialog::setIcon(Icon icon) {
    icon_ = icon;
    const int size = style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, this);
    iconLabel_->setPixmap(style()->standardIcon(pixmapOf(icon), nullptr, this).pixmap(size, size));
}

void MessageDialog::setButtons(const QStringList& captions, int defaultButton) {
    // Clamped into the button range, and 0 with no captions. For example, 3 captions and
    // defaultButton 5 give 2.
    defaultButton_ = std::clamp(defaultButton, 0, std::max(int(captions.size()) - 1, 0));
    // The previous message's buttons are removed and deleted, so only the new captions remain.
    for (auto* b : buttons_) {
        buttonRow_->removeWidget(b);
        delete b;
    }
    buttons_.clear();
    for (int i = 0; i < captions.size(); ++i) {
        auto* b = new QPushButton(captions[i], this);
        // Named Button1, Button2 and so on by one-based position.
        b->setObjectName(QString("Button%1").arg(i + 1));
        b->setAutoDefault(i == defaultButton_);
        b->setDefault(i == defaultButton_);
        // A click records its zero-based index and accepts. Any other way of closing leaves
        // chosen_ at -1.
        connect(b, &QPushButton::clicked, this, [this, i] { choose(i); });
        buttonRow_->addWidget(b);
        buttons_ << b;
    }
    if (!buttons_.isEmpty()) buttons_[defaultButton_]->setFocus();
}

QStringList MessageDialog::buttonCaptions() const {
    QStringList out;
    for (auto* b : buttons_) out << b->text();
    return out;
}

QPushButton* MessageDialog::button(int index) const { return buttons_.value(index); }

void MessageDialog::setResting(const Message& m) {
    resting_ = m;
    setMessage(m);
}

void MessageDialog::choose(int index) {
    chosen_ = index;
    accept();
}

int MessageDialog::execute() {
    // Cleared first, so a choice from an earlier run never shows through a run closed without one.
    chosen_ = -1;
    if (unattended()) {
        std::fprintf(stderr, "%s: %s [%s]\n", qUtf8Printable(windowTitle()), qUtf8Printable(text()),
                     qUtf8Printable(buttonCaptions().join(" / ")));
        // Only a one-button message counts as pressed; a question returns -1, as if closed.
        return buttons_.size() == 1 ? 0 : -1;
    }
    // Fits the window to the text and buttons just set before it opens.
    adjustSize();
    exec();
    return chosen_;
}

int MessageDialog::execute(const Message& m) {
    setMessage(m);
    // The destructor restores the resting state on every way out of this call.
    struct Back {
        MessageDialog* d;
        ~Back() { d->reset(); }
    } back{this};
    return execute();
}

namespace dialogs {

Message suiMessageDialog1() {
    return {"Talírka", "Opravdu vymazat zásobník přepočtených norem?", Icon::Help, {"smazat", "zpět"}};
}
Message suiMessageDialog2() { return {"Talírka SQL", {}, Icon::Information, {"OK"}}; }
Message prochybu() { return {"Talírka SQL", {}, Icon::Warning, {"OK"}}; }
Message zadne() { return {"Talírka", {}, Icon::Stop, {"ok"}}; }

} // namespace dialogs

} // namespace ui
