#pragma once

#include <functional>
#include <initializer_list>

class QWidget;

// Enter (Return or the keypad's Enter) in a window's widgets that are no TALEdit (lists, dates, check
// boxes), which the fields' own Enter handling (controls/ALEdit.h) does not reach.

// Enter in `widget` runs `action`; the key goes no further. The handling lives as long as the widget.
void onEnterKey(QWidget* widget, std::function<void()> action);

// Enter in each of `widgets` moves the focus on to the next field of the window, as Tab does
// (and as Enter does in its fields).
void enterMovesOn(std::initializer_list<QWidget*> widgets);
