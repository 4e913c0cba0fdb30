#pragma once

#include <QColor>
#include <QFont>
#include <functional>
#include <optional>

class QWidget;

struct ChosenFont {
    QFont font;
    std::optional<QColor> colour; // only where the caller offers one
};

// The font dialog, modal and owned by `owner`, starting from `start`; when start has a colour it
// offers a colour button too. The chosen font (and colour), or nothing when the user cancels.
std::optional<ChosenFont> askFont(const ChosenFont& start, QWidget* owner = nullptr);

// A seam for tests: while a responder is installed no dialog is shown and the responder answers.
using FontDialogResponder = std::function<std::optional<ChosenFont>(const ChosenFont& start)>;
void setFontDialogResponder(FontDialogResponder responder);
