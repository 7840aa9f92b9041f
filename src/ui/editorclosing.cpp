#include "ui/editorclosing.h"

#include <QTimer>
#include <vector>

namespace ui {

namespace {

struct Waiting {
    Prompter* prompter = nullptr; // a message, or
    Message message;
    std::function<void()> run; // something to do after the messages before it
};

struct State {
    int depth = 0;
    bool scheduled = false;
    std::vector<Waiting> queue;
};

// The grids live in the GUI thread; workstations of the stress tests run on threads of their own.
State& state() {
    thread_local State s;
    return s;
}

bool sameMessage(const Message& a, const Message& b) {
    return a.caption == b.caption && a.text == b.text && a.icon == b.icon && a.buttons == b.buttons;
}

void schedule() {
    State& s = state();
    if (s.scheduled || s.queue.empty()) return;
    s.scheduled = true;
    QTimer::singleShot(0, [] {
        state().scheduled = false;
        EditorClosing::flush();
    });
}

} // namespace

EditorClosing::EditorClosing() {
    ++state().depth;
}

EditorClosing::~EditorClosing() {
    State& s = state();
    if (--s.depth == 0) schedule();
}

bool EditorClosing::active() {
    return state().depth > 0;
}

void EditorClosing::afterwards(std::function<void()> fn) {
    State& s = state();
    s.queue.push_back({nullptr, {}, std::move(fn)});
    if (s.depth == 0) schedule();
}

bool EditorClosing::deferMessage(Prompter* p, const Message& m) {
    State& s = state();
    if (s.depth == 0 || m.buttons.size() > 1) return false;
    for (const Waiting& w : s.queue)
        if (w.prompter == p && sameMessage(w.message, m)) return true;
    s.queue.push_back({p, m, {}});
    return true;
}

void EditorClosing::told(Prompter* p, const Message& m) {
    auto& q = state().queue;
    std::erase_if(q, [&](const Waiting& w) { return w.prompter == p && sameMessage(w.message, m); });
}

void EditorClosing::forget(Prompter* p) {
    auto& q = state().queue;
    std::erase_if(q, [&](const Waiting& w) { return w.prompter == p; });
}

void EditorClosing::flush() {
    State& s = state();
    // A box of a question asked inside a closing editor turns the event loop: not yet.
    if (s.depth > 0) return;
    while (!s.queue.empty()) {
        Waiting w = std::move(s.queue.front());
        s.queue.erase(s.queue.begin());
        if (w.prompter)
            w.prompter->ask(w.message);
        else if (w.run)
            w.run();
    }
}

} // namespace ui
