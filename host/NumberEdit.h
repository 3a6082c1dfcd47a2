#pragma once

#include <QHash>
#include <QWidget>

class QLabel;
class QLineEdit;

// A labelled numeric field of the touch screen. The number is a 64-bit integer
// in the field's own unit; digits and decimals only shape the text (2530 with
// one decimal shows "253.0"). numberChanged is emitted for a person's change
// only: showing a number from code emits nothing. A field whose range is 0..1
// and that substitutes its digits toggles on a tap. Keys never toggle or enter
// anything by themselves: a typed number is taken only with Enter, and leaving
// the editor any other way drops it.
class NumberEdit : public QWidget
{
    Q_OBJECT

public:
    NumberEdit(QWidget* parent, unsigned char digits, unsigned char decimals, unsigned int width, char const* name,
               bool flag);
    ~NumberEdit() override;

    // Shows `glyph` wherever the digit `digit` would be shown.
    void substitute(QChar digit, QChar glyph);
    // Whether the field shows a number (one was shown or entered).
    bool isShowNumber() const { return m_hasNumber; }

    virtual qint64 getNumber() const;
    virtual void showNumber(qint64 value);
    virtual void setRange(qint64 minimum, qint64 maximum);
    virtual qint64 getMinimum() const;
    virtual qint64 getMaximum() const;
    virtual void setLabelText(QString const& text, int labelWidth);
    virtual void setUnitText(QString const& text, int x);

    QString labelText() const;
    QString shownText() const;
    QString unitText() const;
    unsigned char digits() const { return m_digits; }
    unsigned char decimals() const { return m_decimals; }
    int fieldWidth() const { return m_fieldWidth; }
    bool isSwitch() const;

    // A person's entry: shown and announced when it changes the number. A number
    // outside the range is refused: the field keeps its number, says nothing and
    // flags the entry with its range until the next accepted one. A disabled
    // field ignores it. False when the entry was ignored or refused.
    bool enterNumber(qint64 value);
    // A person's typed entry ("253.5"), read with the field's decimals and then
    // entered as above. Text the field cannot show exactly (letters, a second
    // sign, more decimals than it has) is refused the same way, never rounded
    // or cut. Empty text changes nothing.
    bool enterText(QString const& text);
    bool isFlagged() const { return m_flagged; }
    // Why the last entry was refused, with what may be typed; empty after an accepted one.
    QString refusal() const;
    // The range as a person reads it ("0 to 9999").
    QString rangeText() const;
    // What may be typed: the range and the unit ("-12.8 to 12.7 kV"), shown in
    // the tooltip (a switch's has none) and beside an open editor; empty for a
    // field without a range of its own.
    QString hintText() const;

    // For a field whose number is a node's: after a person's change it is drawn
    // as not yet confirmed until code shows a number in it again, which is the
    // node's answer (the number taken, or the one the node kept).
    void setConfirmationAwaited(bool awaited);
    bool isUnconfirmed() const { return m_unconfirmed; }

    // Reads a typed number ("253.5") into the field's unit with `decimals` places;
    // false for text that is no number or has too many decimals.
    static bool parseNumber(QString const& text, unsigned char decimals, qint64* value);

signals:
    void numberChanged(NumberEdit* edit);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Shows the number; the confirmation mark is the caller's business.
    void display(qint64 value);
    QString format(qint64 value) const;
    QString plainText(qint64 value) const;
    // Width the number area needs, in `font`, for the widest number it may show.
    int neededFieldWidth(QFont const& font) const;
    // Whether `text` can be entered (*value gets the number); otherwise *reason
    // says why, or is empty when only the range refuses it.
    bool acceptsTyped(QString const& text, qint64* value, QString* reason) const;
    // A refusal as a person reads it: the reason, then what may be typed.
    QString refusalText(QString const& reason) const;
    void refuse(QString const& reason);
    void setFlagged(bool flagged);
    void setUnconfirmed(bool unconfirmed);
    void restyle();
    // A tap: a switch toggles, another field opens its editor.
    bool tap();
    // Whether a person may open the editor now.
    bool canEdit() const;
    void startEditing();
    void finishEditing();
    void cancelEditing();
    void closeEditor();
    void typedTextChanged();
    void relayout();
    void fitLabel(int available);
    QString displayableUnit(QString const& text) const;

    unsigned char m_digits;
    unsigned char m_decimals;
    int m_fieldWidth;
    bool m_flag;
    qint64 m_value = 0;
    bool m_hasNumber = false;
    qint64 m_minimum;
    qint64 m_maximum;
    int m_labelWidth = 0;
    QString m_labelText;
    QString m_unitText;
    int m_unitX = -1;
    bool m_flagged = false;
    // Why the flagged entry was refused; empty when only the range refused it.
    QString m_refusalReason;
    bool m_confirmationAwaited = false;
    bool m_unconfirmed = false;
    // Why what the open editor holds cannot be entered (whole and short).
    QString m_typedRefusal;
    QString m_typedReason;
    int m_shownFieldWidth = 0;
    QHash<QChar, QChar> m_substitutes;
    QLabel* m_label = nullptr;
    QLabel* m_number = nullptr;
    QLabel* m_unit = nullptr;
    QLineEdit* m_editor = nullptr;
};
