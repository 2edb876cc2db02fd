#pragma once
// Key strokes delivered as the window system delivers them: the shortcut override, the application's filters and
// the shortcut map see them before the focus widget does.
#include <QCoreApplication>
#include <QString>
#include <QWidget>
#include <QWindow>

QT_BEGIN_NAMESPACE
Q_GUI_EXPORT void qt_handleKeyEvent(QWindow* window, QEvent::Type type, int key, Qt::KeyboardModifiers modifiers,
                                    const QString& text, bool autorepeat, ushort count);
QT_END_NAMESPACE

namespace tesk::testing {

// A press and release of one key on the window of a shown widget; handled before it returns.
inline void strokeKey(QWidget* inWindow, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier,
                      const QString& text = QString())
{
    QWindow* window = inWindow->window()->windowHandle();
    qt_handleKeyEvent(window, QEvent::KeyPress, key, modifiers, text, false, 1);
    qt_handleKeyEvent(window, QEvent::KeyRelease, key, modifiers, text, false, 1);
    QCoreApplication::processEvents();
}

// A digit key with its text.
inline void strokeDigit(QWidget* inWindow, int digit)
{
    strokeKey(inWindow, Qt::Key_0 + digit, Qt::NoModifier, QString::number(digit));
}

}
