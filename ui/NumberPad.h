#pragma once

class TALEdit;
class QWidget;

// The number pad over `owner`, for typing into `box` on a touch screen: on OK the pad's number
// replaces the box's text and the result is true; Cancel leaves the box as it was.
bool typeOnNumberPad(TALEdit* box, QWidget* owner);
