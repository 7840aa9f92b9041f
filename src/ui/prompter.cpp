/*
 * Implements the single path for one-button messages, which may wait in EditorClosing, and the
 * scripted prompter that tests use. ScriptedPrompter answers questions from a queue of button
 * captions and input boxes from a queue of optional values. It records each message with the
 * answer given and throws UnexpectedQuestion when the script holds nothing for a question.
 */
#include "ui/prompter.h"

#include "ui/editorclosing.h"

namespace ui {

Prompter::~Prompter() {
    // Drops any messages still waiting for this prompter.
    EditorClosing::forget(this);
}

void Prompter::notify(const Message& m) {
    // A message that waits for a closing editor is not shown now; it is shown later by
    // EditorClosing.
    if (EditorClosing::deferMessage(this, m)) return;
    EditorClosing::told(this, m);
    ask(m);
}

int ScriptedPrompter::ask(const Message& m) {
    // A message of at most one button takes no answer unless the next queued answer is one of its
    // captions. With buttons {"OK"}, a queue {"OK"} uses that answer, while a queue {"ano"} keeps
    // it for the next question.
    if (m.buttons.size() <= 1 && (answers_.empty() || !m.buttons.contains(answers_.front()))) {
        records_.push_back({m, m.buttons.value(0)});
        // Returns -1 for a message without buttons, otherwise its only button.
        return m.buttons.isEmpty() ? -1 : 0;
    }
    if (answers_.empty()) {
        records_.push_back({m, {}});
        throw UnexpectedQuestion(("unexpected question: " + m.text).toStdString());
    }
    const QString a = answers_.front();
    answers_.pop_front();
    records_.push_back({m, a});
    const int i = int(m.buttons.indexOf(a));
    if (i < 0)
        throw UnexpectedQuestion(
            QString("answer \"%1\" is not a button of: %2 (%3)").arg(a, m.text, m.buttons.join(" / ")).toStdString());
    return i;
}

std::optional<QString> ScriptedPrompter::input(const QString& caption, const QString& prompt, const QString& value) {
    return input(caption, prompt, value, "zpět");
}

std::optional<QString> ScriptedPrompter::input(const QString& caption, const QString& prompt, const QString& value,
                                               const QString& cancelCaption) {
    Message m{caption, prompt, Icon::Question, {"OK", cancelCaption}};
    if (inputs_.empty()) {
        records_.push_back({m, {}});
        throw UnexpectedQuestion(("unexpected input box: " + prompt).toStdString());
    }
    auto v = inputs_.front();
    inputs_.pop_front();
    // A cancelled box is recorded with an empty answer.
    records_.push_back({m, v.value_or(QString())});
    // The preset value is neither checked nor recorded; a queued empty optional stands for the
    // user cancelling.
    Q_UNUSED(value);
    return v;
}

QStringList ScriptedPrompter::texts() const {
    QStringList out;
    for (const auto& r : records_) out << r.message.text;
    return out;
}

} // namespace ui
