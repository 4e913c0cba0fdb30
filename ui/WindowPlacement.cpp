/*
 * Adds the maximised flag to a window's state, keeping its other flags.
 */
#include "ui/WindowPlacement.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

void maximiseOnSmallScreen(QWidget* window)
{
    const QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    // Sizes are device-independent: 1600 x 1200 at scale 2 also matches.
    if (screen && screen->geometry().size() == QSize(800, 600))
        window->setWindowState(window->windowState() | Qt::WindowMaximized);
}
