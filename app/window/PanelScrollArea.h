#pragma once

#include <QScrollArea>

// Holds a dock's panel: the panel fills the dock, and scrolls only where the
// dock is smaller than the panel's minimum, so a dock never makes the window
// bigger than a small screen. A plain resizable scroll area would give a
// panel with wrapped text its preferred height and scroll long before that.
class PanelScrollArea : public QScrollArea
{
    Q_OBJECT

public:
    explicit PanelScrollArea(QWidget* panel, QWidget* parent = nullptr);
    ~PanelScrollArea() override;

    // Never shorter than the panel's minimum: it then scrolls only sideways.
    void setKeepsHeight(bool keeps);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void fitPanel();

    bool m_keepsHeight = false;
};
