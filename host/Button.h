#pragma once

#include <QPushButton>

// The toolkit's push button. It is pressed by a finger (or a click), never by
// a key: many buttons act on the instrument, and a key that happens to land on
// one must not. Return on a default button goes to its dialog, which closes.
class Button : public QPushButton
{
    Q_OBJECT

public:
    Button(QWidget* parent, char const* name, bool bCheckable);
    ~Button() override = default;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
};
