#pragma once

#include <functional>
#include <initializer_list>

class QAction;
class QWidget;
class TXiButton;

// A command of a window: its button, its action (caption and key, from the window's .ui) and what
// the action runs.
struct ActionButton {
    TXiButton* button;
    QAction* action;
    std::function<void()> run;
};

// Each button shows and triggers its action, and the action runs its `run` (wrap it in guarded for
// the action guard).
void bindActionButtons(QWidget* window, std::initializer_list<ActionButton> commands);
