#pragma once

class QWidget;

// Maximises the window when the screen is exactly 800 x 600 pixels (the smallest screen the
// windows are laid out for); on any other screen it keeps its designed size.
void maximiseOnSmallScreen(QWidget* window);
