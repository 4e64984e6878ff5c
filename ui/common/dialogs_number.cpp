/*
 * Runs the number dialogs. TFmNumber fills the TFmAsk frame with a bold prompt, an entry field
 * under a signed-whole or signed-money input rule, a blue calculator line and two buttons.
 * AskNumber or AskInteger show it modally and convert the entry's trimmed text once it is
 * accepted. formKeyPress moves text between the entry and the calculator, and evaluate works a
 * line out. confirm() is the one gate to accepting, for the button and for F2 alike.
 */
#include "ui/common/dialogs_number.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "ui/common/dialogs_frame.h"
#include "ui/common/input_rules.h"
#include "app/messages.h"
#include "util/expression.h"

namespace {

// Works the calculator line out through EvaluateExpression and keeps only its value, as a double.
double evaluate(const QString& text)
{
    return static_cast<double>(EvaluateExpression(text.toStdString()).value);
}

class TFmNumber : public TFmAsk {
public:
    TFmNumber(const QString& prompt, const QString& text, bool whole, QWidget* parent)
        : TFmAsk(QStringLiteral("FmNumber"), QStringLiteral("Укажите информацию"), parent), whole_(whole)
    {
        auto* label = new QLabel(prompt);
        label->setObjectName(QStringLiteral("LPrompt"));
        QFont bold = label->font();
        bold.setBold(true);
        label->setFont(bold);
        body()->addWidget(label);

        number = new QLineEdit(text);
        number->setObjectName(QStringLiteral("EdNumber"));
        number->setStatusTip(QStringLiteral("Укажите информацию и нажмите Enter Esc - Выход F2-Калькулятор"));
        InputRules::Attach(number, whole ? InputRules::Rule::SignedWhole : InputRules::Rule::SignedMoney);
        body()->addWidget(number);

        calc = new QLineEdit;
        calc->setObjectName(QStringLiteral("EdCalc"));
        calc->setStatusTip(QStringLiteral("Калькулятор F2-Подтвердить"));
        calc->setFont(bold);
        QPalette p = calc->palette();
        p.setColor(QPalette::Base, Qt::blue);
        p.setColor(QPalette::Text, Qt::white);
        calc->setPalette(p);
        setHighlight(calc, false);
        body()->addWidget(calc);

        auto* ok = new QPushButton(QStringLiteral("Подтвердить"));
        ok->setObjectName(QStringLiteral("BtnOk"));
        auto* cancel = new QPushButton(QStringLiteral("Отказаться"));
        cancel->setObjectName(QStringLiteral("BtnCancel"));
        for (QPushButton* b : {ok, cancel}) {
            // With auto-default off, no button becomes the default one, so Enter in an edit is
            // left to the form's key handling.
            b->setAutoDefault(false);
            buttonRow()->addWidget(b);
        }
        // The button goes through confirm() too, so clicking cannot accept an empty entry.
        connect(ok, &QPushButton::clicked, this, [this] { confirm(); });
        connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
        setEnterOrder({number});
        resize(360, sizeHint().height());
    }

    QLineEdit* number;
    QLineEdit* calc;

private:
    // The calculator's result as the entry field takes it. A whole-number
    // entry gets a whole result without its ".00", so that it converts; a
    // fractional result stays as it is and is refused on conversion.
    QString resultText(double v) const
    {
        // Example: 12 trims to "12.00" and becomes "12"; 12.5 stays "12.50".
        QString t = NumberEntryText(v).trimmed();
        if (whole_ && t.endsWith(QLatin1String(".00")))
            t.chop(3);
        return t;
    }

    bool whole_;

protected:
    void confirm() override
    {
        if (!number->text().trimmed().isEmpty())
            accept();
    }

    bool formKeyPress(QWidget* target, QKeyEvent* e) override
    {
        // Any modifier but the keypad one leaves the key to the default handling, so Shift+F2 does
        // nothing here.
        if (e->modifiers() & ~Qt::KeypadModifier)
            return false;
        const int key = e->key();
        if (target == number && key == Qt::Key_F2) {
            // The entry's text goes over as it is, with its padding when the preset was a decimal.
            calc->setText(number->text());
            calc->setFocus(Qt::OtherFocusReason);
            return true;
        }
        if (target != calc)
            return false;
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // The expression is replaced in place by its value, written padded to 15 characters.
            calc->setText(NumberEntryText(evaluate(calc->text())));
            return true;
        }
        if (key == Qt::Key_Escape) {
            calc->clear();
            return true;
        }
        if (key == Qt::Key_F2) {
            // An empty calculator line is ignored, but F2 is still consumed.
            if (!calc->text().trimmed().isEmpty()) {
                number->setText(resultText(evaluate(calc->text())));
                confirm();
            }
            return true;
        }
        return false;
    }
};

} // namespace

QString NumberEntryText(double value)
{
    // Field width 15 is a minimum: 3.14159 gives eleven blanks and "3.14", and a longer number is
    // not cut.
    return QStringLiteral("%1").arg(value, 15, 'f', 2);
}

bool AskNumber(double& value, const QString& prompt, QWidget* parent)
{
    TFmNumber dlg(prompt, NumberEntryText(value), false, parent);
    if (dlg.exec() != QDialog::Accepted)
        return false;
    bool ok = false;
    const double v = dlg.number->text().trimmed().toDouble(&ok);
    if (!ok) {
        Messages::Show(QStringLiteral("Не верно указана информация "), parent);
        return false;
    }
    value = v;
    return true;
}

bool AskInteger(int& value, const QString& prompt, QWidget* parent)
{
    TFmNumber dlg(prompt, QString::number(value), true, parent);
    if (dlg.exec() != QDialog::Accepted)
        return false;
    bool ok = false;
    // A fractional text such as "12.50" fails here and shows the message.
    const int v = dlg.number->text().trimmed().toInt(&ok);
    if (!ok) {
        Messages::Show(QStringLiteral("Не верно указана информация "), parent);
        return false;
    }
    value = v;
    return true;
}
