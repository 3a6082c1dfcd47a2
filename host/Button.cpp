/*
 * Keeps keys from pressing the button: Space, Select, Return and Enter are swallowed on press and
 * on release, and only other keys reach QPushButton's own handling.
 */
#include "Button.h"

#include <QKeyEvent>

namespace {

bool pressesButton(int key)
{
    return key == Qt::Key_Space || key == Qt::Key_Select || key == Qt::Key_Return || key == Qt::Key_Enter;
}

} // namespace

Button::Button(QWidget* parent, char const* name, bool bCheckable) : QPushButton(parent)
{
    if (name)
        setObjectName(QString::fromUtf8(name));
    setCheckable(bCheckable);
}

void Button::keyPressEvent(QKeyEvent* event)
{
    const int key = event->key();
    if (!pressesButton(key)) {
        QPushButton::keyPressEvent(event);
        return;
    }
    // Return or Enter on a default button is ignored, so it travels on to the dialog; every other
    // pressing key is accepted here and dropped, so the button never clicks.
    if ((key == Qt::Key_Return || key == Qt::Key_Enter) && isDefault())
        event->ignore();
    else
        event->accept();
}

void Button::keyReleaseEvent(QKeyEvent* event)
{
    if (pressesButton(event->key()))
        event->accept();
    else
        QPushButton::keyReleaseEvent(event);
}
