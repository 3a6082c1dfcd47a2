#pragma once

#include <QWidget>

class LoggingCtrl;
class QPlainTextEdit;

// The service log as the module writes it, newest line last. The view follows
// new lines while the reader is at the newest one, whether or not the panel is
// shown when they come; scrolled back, it stays where the reader is until they
// scroll to the end again.
class ServiceLogPanel : public QWidget
{
    Q_OBJECT

public:
    static constexpr int MaxLines = 5000;

    explicit ServiceLogPanel(LoggingCtrl* logger, QWidget* parent = nullptr);
    ~ServiceLogPanel() override;

    QString text() const;

public slots:
    void addLine(QString const& text);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void scrollToNewest();

    QPlainTextEdit* m_view = nullptr;
    bool m_following = true;
};
