#pragma once

#include <functional>

#include "ISegment.h"

class QStringList;
class QToolButton;

// A button or toggle of the service menu strip.
class MenuSegment : public ISegment
{
    Q_OBJECT

public:
    // A toggle when onTitle is not empty.
    MenuSegment(QString const& offTitle, QString const& onTitle, QString const& iconPath, bool toggle,
                ToggleStates initial, QWidget* parent = nullptr);
    ~MenuSegment() override;

    QString title() const override;
    bool isToggle() const override { return m_toggle; }
    ToggleStates toggleState() const override { return m_state; }
    QString iconPath() const { return m_iconPath; }

    // Shows the state; emits stateChanged only when it differs.
    void setToggleState(ToggleStates state);
    // What a tap does: a button clicks, a toggle flips.
    void tap();
    // Asked before a person's tap takes effect (the host may ask first);
    // false holds the tap back. Code that calls tap() is not asked.
    void setTapGuard(std::function<bool()> guard) { m_tapGuard = std::move(guard); }

    // Wide enough for the title on one line; at the least as wide as its
    // longest word, the title then wrapped under the icon. Either title of a
    // toggle fits, so flipping it never moves the strip.
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void refresh();
    // The titles as the button shows them.
    QStringList titles() const;

    QString m_offTitle;
    QString m_onTitle;
    QString m_iconPath;
    bool m_toggle;
    ToggleStates m_state;
    QToolButton* m_button = nullptr;
    std::function<bool()> m_tapGuard;
};
